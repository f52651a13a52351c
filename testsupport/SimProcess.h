#pragma once
// Runs cloudcfg-sim for an end-to-end test or a benchmark: starts it with a byte log in a temporary folder,
// reads the device path from its first line, and stops it (SIGTERM) when done.
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class SimProcess {
public:
    explicit SimProcess(QStringList extraArgs = {}) : m_extraArgs(std::move(extraArgs)) {}
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    static QString program();

    // Starts the simulator and waits (up to 5 s) for its device path. False with *error on failure.
    bool start(QString *error = nullptr);

    QString devicePath() const { return m_devicePath; }
    QString logPath() const { return m_dir.filePath(QStringLiteral("received.bin")); }
    bool running() const { return m_process.state() == QProcess::Running; }

    // Every byte the simulator has received so far, exactly.
    QByteArray log() const;

    // SIGTERM, then waits for the end; a simulator that does not end is killed.
    void stop();

    // Ends the simulator at once, as a device that disappears.
    void kill();

    // What the simulator wrote on standard error so far (taken once), waiting up to waitMs for something.
    QByteArray takeStandardError(int waitMs = 300)
    {
        m_process.setReadChannel(QProcess::StandardError);
        if (m_process.bytesAvailable() == 0)
            m_process.waitForReadyRead(waitMs);
        m_process.setReadChannel(QProcess::StandardOutput);
        return m_process.readAllStandardError();
    }

    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_devicePath;
};
