#pragma once
// cloudcfg-cli station as a child process of a test: its JSON events as they come, Ctrl+C, a hard kill.
#include "Interrupt.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <functional>
#include <signal.h>

inline QString stationCliProgram()
{
    return QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-cli");
}

class StationProcess {
public:
    ~StationProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(const QStringList &args)
    {
        m_process.start(stationCliProgram(),
                        QStringList{QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("station")} + args);
        return m_process.waitForStarted(10000);
    }

    // Waits up to ms for cond, reading the events meanwhile.
    bool waitFor(const std::function<bool()> &cond, int ms = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            pump(50);
            if (cond())
                return true;
            if (clock.elapsed() > ms || m_process.state() == QProcess::NotRunning)
                return cond();
        }
    }

    QList<QJsonObject> events(const QString &kind = {}) const
    {
        QList<QJsonObject> chosen;
        for (const QJsonObject &e : m_events)
            if (kind.isEmpty() || e.value(QStringLiteral("event")).toString() == kind)
                chosen.append(e);
        return chosen;
    }
    int count(const QString &kind) const { return int(events(kind).size()); }

    // False when the station has already ended.
    bool interrupt() { return interruptProcess(m_process); }
    // Ends the station at once, as a power cut does.
    void killHard()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // Waits for the end; the exit status, -1 when it did not end by itself.
    int finish(int ms = 60000)
    {
        const bool ended = m_process.waitForFinished(ms);
        pump(0);
        return ended && m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QByteArray out() const { return m_out; }
    QByteArray err() { return m_err += m_process.readAllStandardError(); }

private:
    void pump(int waitMs)
    {
        if (waitMs > 0)
            m_process.waitForReadyRead(waitMs);
        const QByteArray more = m_process.readAllStandardOutput();
        m_out += more;
        m_pending += more;
        m_err += m_process.readAllStandardError();
        for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0;) {
            m_events.append(QJsonDocument::fromJson(m_pending.left(end)).object());
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
};
