/*
 * Finds where records live and talks to that database through Qt SQL. RecordLocation::parse reads
 * a SQLite path or a postgresql URL; RecordStore opens its own named connection, brings the schema
 * to SchemaVersion inside a locked transaction, then adds records in one transaction and lists or
 * counts them through one shared filter condition. Columns fixes the column order that add binds
 * and recordFromRow reads by index. open must succeed before add, list or count run on the same
 * store.
 */
#include "RecordStore.h"

#include "DataFolder.h"
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <limits>

namespace {

// The texts of this file are translated under the context "RecordStore".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(RecordStore)
};

// The program setting holding the configured location text; configuredRecordLocation falls back to
// the default SQLite file when it is blank.
const char *const LocationKey = "Record/Database";

// The schema's steps: step k (from 0) brings version k to k + 1. The id column is the only text that
// differs between the two databases.
QStringList upgradeStep(int from, bool postgres)
{
    // Step 0 makes the downloads table; record_id is UNIQUE, which add relies on to skip a record
    // written twice.
    if (from == 0) {
        const QString id = postgres ? QStringLiteral("id BIGSERIAL PRIMARY KEY")
                                    : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
        return {QStringLiteral("CREATE TABLE downloads (%1, record_id TEXT NOT NULL UNIQUE, time_utc TEXT NOT NULL, "
                               "time_local TEXT NOT NULL, port TEXT NOT NULL, device TEXT, project TEXT NOT NULL, "
                               "sha256 TEXT NOT NULL, batch_values TEXT NOT NULL, result TEXT NOT NULL, "
                               "failed_command TEXT, answer TEXT, operator TEXT NOT NULL, version TEXT NOT NULL)")
                    .arg(id)};
    }
    if (from == 1) {
        // Listing newest first and by port reads these.
        return {QStringLiteral("CREATE INDEX downloads_time ON downloads (time_utc)"),
                QStringLiteral("CREATE INDEX downloads_port ON downloads (port)")};
    }
    if (from == 2) // the salted proof of the bytes sent; older records keep their sha256
        return {QStringLiteral("ALTER TABLE downloads ADD COLUMN proof TEXT")};
    // Past the last known step there is nothing to run.
    return {};
}

// The order matters: add binds its values in this order and recordFromRow reads columns 0 to 13 by
// it.
const QString Columns = QStringLiteral("record_id, time_utc, time_local, port, device, project, sha256, batch_values, "
                                       "result, failed_command, answer, operator, version, proof");

// A text for a NOT NULL column: Qt SQL binds a null QString as NULL, an unsaved project's empty path included.
QVariant text(const QString &value)
{
    // Example: the null QString of an unsaved project becomes '' and the insert succeeds; a
    // non-null empty string is bound as it is.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant nullableText(const std::optional<QString> &value)
{
    // A missing value binds NULL for the nullable columns; a present one goes through text, so a
    // null string inside still becomes ''.
    return value ? text(*value) : QVariant(QMetaType::fromType<QString>());
}

// Keeps the batch values in order as an array of key and value pairs, e.g. [["SN","7"]].
QString valuesJson(const QList<QPair<QString, QString>> &values)
{
    QJsonArray array;
    for (const auto &[key, value] : values)
        array.append(QJsonArray{key, value});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Text that is not such an array gives an empty list; a pair with missing parts gives empty
// strings.
QList<QPair<QString, QString>> valuesFromJson(const QString &text)
{
    QList<QPair<QString, QString>> values;
    for (const QJsonValue &pair : QJsonDocument::fromJson(text.toUtf8()).array())
        values.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    return values;
}

std::optional<QString> optionalColumn(const QSqlQuery &q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// Reads the columns in Columns order; the time is parsed as ISO with milliseconds and kept in UTC,
// and a result name that recordResultFromName does not know reads as Failed.
DownloadRecord recordFromRow(const QSqlQuery &q)
{
    DownloadRecord r;
    r.id = q.value(0).toString();
    r.time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs).toUTC();
    r.localTime = q.value(2).toString();
    r.port = q.value(3).toString();
    r.device = optionalColumn(q, 4);
    r.project = q.value(5).toString();
    r.sha256 = q.value(6).toString();
    r.batchValues = valuesFromJson(q.value(7).toString());
    r.result = recordResultFromName(q.value(8).toString()).value_or(RecordResult::Failed);
    r.failedCommand = optionalColumn(q, 9);
    r.answer = optionalColumn(q, 10);
    r.operatorName = q.value(11).toString();
    r.version = q.value(12).toString();
    r.proof = q.value(13).toString();
    return r;
}

// The pattern of a LIKE that finds text anywhere, its own % and _ taken literally ('!' escapes).
QString containsPattern(const QString &text)
{
    // Lower-cased because the filter compares LOWER of the columns. Example: a_b% becomes
    // %a!_b!%%; '!' is doubled first so the escapes added after it are not escaped again.
    QString escaped = text.toLower();
    escaped.replace(QLatin1Char('!'), QStringLiteral("!!"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("!%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

RecordLocation parsePostgres(const QString &text)
{
    RecordLocation l;
    l.driver = QStringLiteral("QPSQL");
    const QUrl url(text, QUrl::StrictMode);
    const QUrlQuery query(url);
    // The path's leading slash is dropped, so /records gives records; a further slash makes the
    // location invalid.
    l.database = url.path().mid(1);
    // A host query item wins over the URL's host, and a port query item over the URL's port; the
    // port stays -1 when neither gives one.
    l.host = query.hasQueryItem(QStringLiteral("host"))
                 ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                 : url.host();
    l.port = url.port();
    if (query.hasQueryItem(QStringLiteral("port")))
        l.port = query.queryItemValue(QStringLiteral("port")).toInt();
    l.user = url.userName(QUrl::FullyDecoded);
    l.password = url.password(QUrl::FullyDecoded);
    // The error text is built with shown(), which leaves the password out.
    if (!url.isValid() || l.database.isEmpty() || l.database.contains(QLatin1Char('/')))
        l.error = Tr::tr("数据库地址“%1”无效，应为 postgresql://用户@主机:端口/数据库").arg(l.shown());
    return l;
}

} // namespace

RecordLocation RecordLocation::parse(const QString &text)
{
    // Any text not starting with a postgres scheme is a SQLite file: an optional sqlite: prefix is
    // cut, and a relative path is made absolute against the current directory.
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://")))
        return parsePostgres(t);
    RecordLocation l;
    l.driver = QStringLiteral("QSQLITE");
    QString path = t.startsWith(QLatin1String("sqlite:")) ? t.mid(7) : t;
    if (path.isEmpty())
        l.error = Tr::tr("没有指定下载记录数据库");
    else
        l.database = QFileInfo(path).absoluteFilePath();
    return l;
}

QString RecordLocation::shown() const
{
    if (driver != QLatin1String("QPSQL"))
        return database;
    QString where = host;
    if (port >= 0)
        where += QLatin1Char(':') + QString::number(port);
    return QStringLiteral("postgresql://%1@%2/%3").arg(user, where, database);
}

QString recordDataFolder()
{
    return programDataFolder();
}

QString defaultRecordLocation()
{
    return QDir(recordDataFolder()).filePath(QStringLiteral("records.sqlite"));
}

QString configuredRecordLocation()
{
    // A blank or absent setting means the default file in the data folder.
    const QString set = ProgramSettings().value(QLatin1String(LocationKey)).toString().trimmed();
    return set.isEmpty() ? defaultRecordLocation() : set;
}

void setConfiguredRecordLocation(const QString &location)
{
    ProgramSettings settings;
    // Saving a blank location removes the setting, so the default applies again.
    if (location.trimmed().isEmpty())
        settings.remove(QLatin1String(LocationKey));
    else
        settings.setValue(QLatin1String(LocationKey), location.trimmed());
}

RecordStore::RecordStore(const QString &locationText) : m_location(RecordLocation::parse(locationText))
{
    // Each store gets its own connection name from a counter shared by all threads, so no two
    // stores share a named connection.
    static std::atomic<int> made{0};
    m_connection = QStringLiteral("cloudcfg-record-%1").arg(++made);
}

RecordStore::~RecordStore()
{
    // The handle from database() is a temporary, gone before removeDatabase runs.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QString RecordStore::failure(const QString &what, const QString &detail) const
{
    return Tr::tr("下载记录数据库 %1 %2：%3").arg(m_location.shown(), what, detail.trimmed());
}

bool RecordStore::open(QString *error)
{
    // An unparsable location reports the parse error as it is.
    if (!m_location.ok()) {
        *error = m_location.error;
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(m_location.driver)) {
        *error = failure(Tr::tr("无法使用"), Tr::tr("缺少 Qt SQL 驱动 %1").arg(m_location.driver));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(m_location.driver, m_connection);
    db.setDatabaseName(m_location.database);
    if (m_location.driver == QLatin1String("QSQLITE")) {
        // The folder is made first so the SQLite file can be made inside it; the busy timeout of
        // 5000 ms lets a locked database be waited on instead of failing at once.
        if (!QDir().mkpath(QFileInfo(m_location.database).absolutePath())) {
            *error = failure(Tr::tr("无法打开"), Tr::tr("无法创建文件夹"));
            return false;
        }
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db.setHostName(m_location.host);
        // With no port in the location the driver's default is left; connecting gives up after 5
        // seconds.
        if (m_location.port >= 0)
            db.setPort(m_location.port);
        db.setUserName(m_location.user);
        db.setPassword(m_location.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db.open()) {
        *error = failure(Tr::tr("无法打开"), db.lastError().text());
        return false;
    }
    // An open database is upgraded before use; a failed upgrade makes open fail too.
    return upgrade(error);
}

// 0 for an open database without the version table, -1 when the connection is closed or the
// version cannot be read.
int RecordStore::schemaVersion()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.tables().contains(QStringLiteral("schema_version")))
        return db.isOpen() ? 0 : -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

bool RecordStore::upgrade(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Checked here without a lock and again once the lock is held.
    if (schemaVersion() == SchemaVersion)
        return true; // the usual case: nothing to change, no lock taken
    const bool postgres = m_location.driver == QLatin1String("QPSQL");
    QSqlQuery q(db);
    // Programs (threads, stations) that open a new database at once upgrade it one after the other: SQLite
    // takes the write lock at the start, PostgreSQL a lock of the program's own until the commit.
    const bool begun = postgres ? db.transaction() && q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(20260326)"))
                                : q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // The PostgreSQL transaction is rolled back when the lock query failed; a failed BEGIN
    // IMMEDIATE leaves no transaction open.
    if (!begun) {
        *error = failure(Tr::tr("无法写入"), q.lastError().text() + db.lastError().text());
        if (postgres)
            db.rollback();
        return false;
    }
    auto fail = [&](const QString &detail) {
        db.rollback();
        *error = failure(Tr::tr("无法建立或升级"), detail);
        return false;
    };
    int version = schemaVersion(); // again: another program may have upgraded it meanwhile
    if (version < 0)
        return fail(Tr::tr("无法读取结构版本"));
    // A database with a newer schema is left untouched.
    if (version > SchemaVersion)
        return fail(
            Tr::tr("它由较新的程序建立（结构版本 %1，本程序为 %2），请升级本程序").arg(version).arg(SchemaVersion));
    // A new database gets the version table with a row of 0, then runs every step.
    if (version == 0 && !q.exec(QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")))
        return fail(q.lastError().text());
    if (version == 0 && !q.exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (0)")))
        return fail(q.lastError().text());
    // Each step's statements and then the new version number, all in the one transaction: a
    // database at version 1 runs step 1 and records 2, then step 2 and records 3, up to
    // SchemaVersion; any failure rolls back to the version it had.
    for (; version < SchemaVersion; ++version) {
        for (const QString &statement : upgradeStep(version, postgres))
            if (!q.exec(statement))
                return fail(q.lastError().text());
        q.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
        q.addBindValue(version + 1);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

// All records go in one transaction, so one failed insert rolls them all back. A record whose
// record_id is already stored is skipped by ON CONFLICT, so writing a queued record again adds
// nothing.
bool RecordStore::add(const QList<DownloadRecord> &records, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen() || !db.transaction()) {
        *error = failure(Tr::tr("无法写入"), db.lastError().text());
        return false;
    }
    QSqlQuery q(db);
    for (const DownloadRecord &r : records) {
        q.prepare(QStringLiteral("INSERT INTO downloads (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (record_id) DO NOTHING")
                      .arg(Columns));
        // Time is stored as UTC ISO text with milliseconds, so text order matches time order for
        // ORDER BY and the since filter; an empty proof is stored as NULL.
        for (const QVariant &v :
             {text(r.id), text(r.time.toUTC().toString(Qt::ISODateWithMs)), text(r.localTime), text(r.port),
              nullableText(r.device), text(r.project), text(r.sha256), text(valuesJson(r.batchValues)),
              text(recordResultName(r.result)), nullableText(r.failedCommand), nullableText(r.answer),
              text(r.operatorName), text(r.version),
              nullableText(r.proof.isEmpty() ? std::nullopt : std::optional(r.proof))})
            q.addBindValue(v);
        if (!q.exec()) {
            const QString detail = q.lastError().text();
            db.rollback();
            *error = failure(Tr::tr("无法写入"), detail);
            return false;
        }
    }
    if (!db.commit()) {
        const QString detail = db.lastError().text();
        db.rollback();
        *error = failure(Tr::tr("无法写入"), detail);
        return false;
    }
    return true;
}

namespace {

// One condition for every filter: a filter left empty passes every row.
const QString FilterCondition = QStringLiteral(
    "(? = '' OR time_utc >= ?) AND (? = '' OR port = ?) AND (? = '' OR LOWER(COALESCE(device, '')) LIKE ? ESCAPE '!' "
    "OR LOWER(batch_values) LIKE ? ESCAPE '!') AND (? = '' OR project = ?)");

// Nine values in the order of the condition's placeholders: each filter once for its emptiness
// test and once for its comparison, the device pattern twice for device and batch_values. A null
// string is bound as '' so that filter's "? = ''" holds.
void bindFilter(QSqlQuery &q, const RecordFilter &filter)
{
    const QString since = filter.since.isValid() ? filter.since.toUTC().toString(Qt::ISODateWithMs) : QString();
    const QString pattern = containsPattern(filter.device);
    for (const QString &v :
         {since, since, filter.port, filter.port, filter.device, pattern, pattern, filter.project, filter.project})
        q.addBindValue(v.isNull() ? QStringLiteral("") : v);
}

} // namespace

// Newest first by time, then by id for rows with the same time.
std::optional<QList<DownloadRecord>> RecordStore::list(const RecordFilter &filter, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM downloads WHERE %2 ORDER BY time_utc DESC, id DESC LIMIT ?")
                  .arg(Columns, FilterCondition));
    bindFilter(q, filter);
    // A limit of 0 or less means no limit.
    q.addBindValue(filter.limit > 0 ? filter.limit : std::numeric_limits<int>::max());
    if (!q.exec()) {
        *error = failure(Tr::tr("无法读取"), q.lastError().text());
        return std::nullopt;
    }
    QList<DownloadRecord> records;
    while (q.next())
        records.append(recordFromRow(q));
    return records;
}

// The same condition and bindings as list, without order or limit, so every row passing the filter
// is counted.
std::optional<int> RecordStore::count(const RecordFilter &filter, QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE %1").arg(FilterCondition));
    bindFilter(q, filter);
    if (!q.exec() || !q.next()) {
        *error = failure(Tr::tr("无法读取"), q.lastError().text());
        return std::nullopt;
    }
    return q.value(0).toInt();
}
