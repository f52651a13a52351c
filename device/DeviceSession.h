#pragma once
// The window's device session: the open port, the AT exchange on it and its traffic log, on a thread of
// their own. The session lives on the worker thread DeviceSessionThread gives it; the window talks to it
// only through queued signals and slots (open, close, a device command, a provisioning run with its
// progress), so the window keeps repainting and taking input while the device answers. Stop is the one
// slot meant for a direct connection: it only sets a flag the running sequence looks at before each
// command. The session runs one command at a time; the caller refuses a second while one runs.
#include "DeviceQueries.h"
#include "Provisioning.h"
#include "SerialLine.h"
#include "TrafficLog.h"
#include "WorkerThread.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>

class SerialPortDevice;

class DeviceSession : public QObject {
    Q_OBJECT
public:
    explicit DeviceSession(QObject *parent = nullptr);
    ~DeviceSession() override;

    // The port's traffic log; its records and sink may be used from any thread.
    TrafficLog &trafficLog() { return m_trafficLog; }

public slots:
    // Opens the port of line (an open port is closed first); answers with opened() or openFailed().
    void open(const SerialLine &line);
    void close();
    // One device command. command is used by Console only: the bytes to send, CR LF included. secrets are
    // masked in the log and in what comes back. Answers with answered().
    void ask(DeviceQuery query, const QByteArray &command, const QList<QByteArray> &secrets);
    // Runs the provisioning sequence; progress() as it goes, provisioned() at its end. The caller stops it
    // through the job's StopToken (kept when it queued the job, so a stop asked at once holds).
    void provision(const ProvisioningJob &job);
    // The session is going away: the running sequence ends after the command in flight, and any queued
    // after it sends nothing. Safe from any thread (a direct call).
    void closeDown();

signals:
    // line as the port was opened (its parity as the port used it).
    void opened(const SerialLine &line);
    void openFailed(const QString &error);
    // The port closed: on request, or because it went away (reason says why then).
    void closed(const QString &reason);
    void answered(const DeviceAnswer &answer);
    void progress(int position);
    void provisioned(const ProvisioningReport &report);

private:
    DeviceAnswer query(DeviceQuery query, const QByteArray &command, const QList<QByteArray> &secrets);
    void noticeLostPort();

    TrafficLog m_trafficLog;
    SerialPortDevice *m_device = nullptr;
    std::atomic<bool> m_closingDown{false};
    bool m_wasOpen = false;
};

// The thread a session lives on, for as long as this object lives.
class DeviceSessionThread {
public:
    DeviceSessionThread();
    // Ends the thread once the command in flight has ended; the session is deleted with it.
    ~DeviceSessionThread();
    DeviceSessionThread(const DeviceSessionThread &) = delete;
    DeviceSessionThread &operator=(const DeviceSessionThread &) = delete;

    DeviceSession *session() const { return m_session; }

private:
    WorkerThread m_thread{QStringLiteral("DeviceSession")};
    DeviceSession *m_session;
};
