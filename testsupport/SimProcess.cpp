/*
 * Runs the simulator as a child process, passes it a log path inside its own temporary folder, and
 * takes the device path from the first line it prints on standard output. start() must succeed
 * before devicePath() means anything. log() reads the log file directly, so it still works after
 * the process has ended. stop() and kill() both return at once when nothing runs.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>

QString SimProcess::program()
{
    return QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-sim");
}

bool SimProcess::start(QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    QStringList args{QStringLiteral("--log"), logPath()};
    args += m_extraArgs;
    m_process.setProgram(program());
    m_process.setArguments(args);
    // The channels stay apart: the device path is read as a line of standard output, while error
    // text is kept for the failure message and for takeStandardError().
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return fail(QStringLiteral("cannot start %1: %2").arg(program(), m_process.errorString()));
    QDeadlineTimer deadline(5000);
    // The loop waits for a whole line. A simulator that exits before printing one fails at once,
    // with its error output, rather than after the full 5 s.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() != QProcess::Running)
            return fail(QStringLiteral("no device path from the simulator: %1")
                            .arg(QString::fromLocal8Bit(m_process.readAllStandardError())));
        // remainingTime() is 0 once the deadline has expired and -1 for a deadline that never
        // expires, and waitForReadyRead(-1) waits forever. The floor of 1 ms keeps every wait
        // bounded.
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
    m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    // A blank first line is also a failure.
    return !m_devicePath.isEmpty() || fail(QStringLiteral("empty device path"));
}

QByteArray SimProcess::log() const
{
    QFile file(logPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void SimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The simulator gets 3 s to end on its own. Only then is it killed, with another 3 s to reap
    // it.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void SimProcess::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(3000);
}
