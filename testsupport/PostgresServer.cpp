/*
 * Runs a throwaway PostgreSQL server for tests inside a temporary folder, reached only through a
 * socket in that folder. The first start creates the cluster with initdb, starts it with pg_ctl
 * and creates the records database. Later starts only start the existing data again. stop shuts
 * the server down at once, and the destructor calls stop. When run as root, every tool goes
 * through runuser as the postgres user, after the folder has been handed to that user.
 */
#include "PostgresServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

constexpr int Port = 5432; // names the socket file in the private folder only; no TCP is opened
const QString User = QStringLiteral("cloudcfg");
const QString Owner = QStringLiteral("postgres"); // the Debian package's user, for a test run as root

bool asRoot()
{
    // Uses the effective user id, so a test started through sudo also counts as root.
    return ::geteuid() == 0;
}

} // namespace

PostgresServer::PostgresServer()
{
    // A short path: the socket's path must fit in about 100 bytes.
    m_dir.setAutoRemove(true);
}

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::binFolder()
{
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorts the version folders numerically, highest first, so for example 16 is tried before 9.
    // The first version that has both tools wins, and an empty result means none was found.
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : found) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

bool PostgresServer::run(const QString &program, const QStringList &args, QString *error)
{
    QProcess process;
    // Merged channels, so a failure message carries whatever the tool wrote to either stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice()); // CI gives no standard input
    const QString path = binFolder() + QLatin1Char('/') + program;
    if (asRoot())
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), Owner, QStringLiteral("--"), path} + args);
    else
        process.start(path, args);
    // A timeout after 120 s, a crash and a nonzero exit all count as failure, with the tool's
    // output put into error.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool PostgresServer::start(QString *error)
{
    // Writes through error without a check, so start needs a non-null pointer, unlike run.
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString data = m_dir.filePath(QStringLiteral("data"));
    if (!m_made) {
        if (asRoot()) {
            QProcess chown;
            // Without this the postgres user could not write the cluster into a folder owned by
            // root.
            chown.start(QStringLiteral("chown"), {Owner, m_dir.path()});
            if (!chown.waitForFinished(10000) || chown.exitCode() != 0) {
                *error = QStringLiteral("cannot give %1 to %2").arg(m_dir.path(), Owner);
                return false;
            }
        }
        // Trust authentication for the named user, UTF8 and C locale. -N skips waiting for the
        // disk, which is enough for throwaway data.
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), User, QStringLiteral("--auth=trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("-N")},
                 error))
            return false;
        // Set before starting, so a later failure of the start or of createdb makes the next call
        // only restart, instead of running initdb over a data folder that is already filled.
        m_made = true;
        if (!restart(error))
            return false;
        return run(QStringLiteral("createdb"),
                   {QStringLiteral("-h"), m_dir.path(), QStringLiteral("-p"), QString::number(Port),
                    QStringLiteral("-U"), User, QStringLiteral("records")},
                   error);
    }
    return restart(error);
}

bool PostgresServer::restart(QString *error)
{
    // -k puts the socket in the temporary folder. Empty listen_addresses opens no TCP port, and
    // fsync=off speeds up writes. -w makes pg_ctl return only once the server has started.
    const QString options =
        QStringLiteral("-k %1 -p %2 -c listen_addresses='' -c fsync=off").arg(m_dir.path()).arg(Port);
    m_running = run(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-o"), options,
                     QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
                     QStringLiteral("start")},
                    error);
    return m_running;
}

bool PostgresServer::stop(QString *error)
{
    if (!m_running)
        return true;
    // Immediate mode ends the server without a clean shutdown. If pg_ctl fails, m_running stays
    // true and the call returns false.
    m_running = !run(QStringLiteral("pg_ctl"),
                     {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                      QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                     error);
    return !m_running;
}

QString PostgresServer::url() const
{
    // The host part is the socket folder, not a network host. The user is in the URL, and the
    // database is records, as created in start.
    return QStringLiteral("postgresql://%1@/records?host=%2&port=%3").arg(User, m_dir.path()).arg(Port);
}
