#pragma once
// Runs cloudcfg-sim for an end-to-end test: starts it with a byte log in a temporary folder, reads the
// device path from its first line, and stops it (SIGTERM) when the test is done.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess {
public:
    explicit SimProcess(QStringList extraArgs = {}) : m_extraArgs(std::move(extraArgs)) {}
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    static QString program() { return QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-sim"); }

    // Starts the simulator and waits (up to 5 s) for its device path. False with *error on failure.
    bool start(QString *error = nullptr) {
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
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return fail(QStringLiteral("cannot start %1: %2").arg(program(), m_process.errorString()));
        QDeadlineTimer deadline(5000);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() != QProcess::Running)
                return fail(QStringLiteral("no device path from the simulator: %1")
                                .arg(QString::fromLocal8Bit(m_process.readAllStandardError())));
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        m_devicePath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        return !m_devicePath.isEmpty() || fail(QStringLiteral("empty device path"));
    }

    QString devicePath() const { return m_devicePath; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("received.bin")); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Every byte the simulator has received so far, exactly.
    QByteArray log() const {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // SIGTERM, then waits for the end; a simulator that does not end is killed.
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // Ends the simulator at once, as a device that disappears.
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(3000);
    }

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
};
