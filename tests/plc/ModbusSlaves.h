/*
 * Runs a Modbus RTU slave for a test, either the project's simulator or a pymodbus script, serving
 * a register map written as JSON into a temporary directory. pymodbusMissing lets a test find out
 * first whether Python, pymodbus, serial_asyncio and socat are present, so it can skip.
 * ModbusSlaveProcess::start writes the map, launches the chosen slave and records the device path
 * that a master then opens through port(). The destructor stops the Python process before the
 * temporary directory goes.
 */
#pragma once
// The two Modbus RTU slaves the reads are tested against: cloudcfg-sim --modbus, and pymodbus (a slave
// nobody here wrote) on a socat pseudo-terminal pair. Both serve a map in the simulator's format.
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

enum class SlaveKind { Simulator, Pymodbus };

// Gives the printable name used in parameterised test names.
inline const char *slaveName(SlaveKind kind)
{
    return kind == SlaveKind::Simulator ? "simulator" : "pymodbus";
}

// Why pymodbus cannot be run here, or empty when it can.
inline QString pymodbusMissing()
{
    // A failed import ends the probe with a nonzero code other than 3, which keeps 3 free to mean
    // that socat is not on PATH.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import pymodbus.server, serial_asyncio, shutil, sys; "
                                                      "sys.exit(0 if shutil.which('socat') else 3)")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("/usr/bin/python3 did not run");
    if (probe.exitCode() == 3)
        return QStringLiteral("socat is not installed (scripts/setup.sh installs it)");
    if (probe.exitCode() != 0)
        return QStringLiteral("python3-pymodbus (with python3-serial-asyncio) is not installed "
                              "(scripts/setup.sh installs it)");
    return {};
}

// Owns one slave. Members are destroyed in reverse order, so m_dir and the map inside it outlive
// both processes.
class ModbusSlaveProcess {
public:
    // Starts a slave serving map; corruptAnswers: that many first answers get a wrong CRC.
    bool start(SlaveKind kind, const QJsonObject &map, QString *error, int corruptAnswers = 0,
               const QStringList &simArgs = {})
    {
        const QString mapPath = m_dir.filePath(QStringLiteral("map.json"));
        QFile file(mapPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(map).toJson()) < 0) {
            *error = QStringLiteral("cannot write the map");
            return false;
        }
        file.close();
        // The corruption count is always passed, even when it is 0, so both kinds of slave receive
        // the same option.
        const QStringList corrupt{QStringLiteral("--corrupt-answers"), QString::number(corruptAnswers)};
        if (kind == SlaveKind::Simulator) {
            m_sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--modbus"), mapPath} + corrupt + simArgs);
            if (!m_sim->start(error))
                return false;
            m_port = m_sim->devicePath();
            return true;
        }
        // The pymodbus script is given the map and this path inside the temporary directory, and
        // the master opens this same path.
        m_port = m_dir.filePath(QStringLiteral("pymodbus-link"));
        // Separate channels keep stderr out of the stdout lines, so the first line read can be
        // compared with "ready" and stderr can still be quoted in the error.
        m_python.setProcessChannelMode(QProcess::SeparateChannels);
        m_python.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral(CLOUDCFG_TEST_DATA "/../plc/pymodbus_slave.py"), mapPath, m_port} +
                           corrupt);
        QDeadlineTimer deadline(20000);
        // Polls in 200 ms steps until a line arrives, the script exits or 20 s pass. A script that
        // exits early or stays silent leaves no "ready" line, and start fails.
        while (!m_python.canReadLine() && m_python.state() != QProcess::NotRunning && !deadline.hasExpired())
            m_python.waitForReadyRead(200);
        if (m_python.readLine().trimmed() != "ready") {
            *error = QStringLiteral("pymodbus did not start: ") + QString::fromUtf8(m_python.readAllStandardError());
            return false;
        }
        return true;
    }

    ~ModbusSlaveProcess()
    {
        // Asks the process to terminate, kills it if it has not ended after 3 s, then waits again
        // so it is reaped before the members are destroyed.
        if (m_python.state() != QProcess::NotRunning) {
            m_python.terminate();
            if (!m_python.waitForFinished(3000))
                m_python.kill();
            m_python.waitForFinished(3000);
        }
    }

    QString port() const { return m_port; }
    // Null for a pymodbus slave, which never creates a SimProcess.
    SimProcess *sim() { return m_sim.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SimProcess> m_sim;
    QProcess m_python;
    QString m_port;
};
