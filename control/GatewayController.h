#pragma once
// The gateway side of the application without widgets: the port held for the gateway, the device commands,
// the download of the project (plan, the question before it, provisioning, the record) and the port's
// traffic log. The port, the AT exchange and the log live in a DeviceSession on a worker thread; the record
// is written on a thread of its own, so a slow database never holds the window. The window drives it through
// its slots and shows what its signals say; one command runs at a time and a second is refused with busy().
#include "DeviceSession.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ProjectDocument;
class QThread;

class GatewayController : public QObject {
    Q_OBJECT
public:
    enum class Running { Nothing, Open, Query, Console, Download, Recording };

    explicit GatewayController(ProjectDocument &document, QObject *parent = nullptr);
    ~GatewayController() override;

    // Asked before a download whose table has problems; true lets it go on. Unset: it goes on.
    void setDownloadQuestion(std::function<bool(const VariableTable &)> ask) { m_askBeforeDownload = std::move(ask); }

    Running running() const { return m_running; }
    bool isBusy() const { return m_running != Running::Nothing; }
    bool isDownloading() const { return m_running == Running::Download; }
    bool isPortOpen() const { return m_portOpen; }
    // The line the port was last opened with; its port is empty while none is open.
    const SerialLine &openedLine() const { return m_openedLine; }
    QString openPortName() const { return m_portOpen ? m_openedLine.port : QString(); }
    // The port's traffic log; its records may be read from any thread.
    TrafficLog &trafficLog() { return m_session->trafficLog(); }

public slots:
    // Opens port with the project's PLC serial line (the gateway's port speaks it too).
    void openPort(const QString &port);
    // Closes the port; nothing while a command runs.
    void closePort();
    // Closes the port before this returns (the caller opens it itself right after); nothing while busy.
    void releasePort();
    // A device command; command is for Console only (CR LF included).
    void ask(DeviceQuery query, const QByteArray &command = {});
    // Downloads the project as the document holds it through the open port, port naming it in the report.
    void download(const QString &port);
    // The download ends after the command in flight.
    void stopDownload();

signals:
    // Nothing was started: a command runs already (busy) or a message says why not (refused).
    void busy();
    void refused(const QString &message);
    void opened(const SerialLine &line);
    void openFailed(const QString &error);
    // The port closed: on request, or because it went away (reason says why then).
    void closed(const QString &reason);
    void answered(const DeviceAnswer &answer);
    void downloadStarted();
    void progress(int position);
    // The download has ended (its record may still be written); report says how.
    void provisioned(const ProvisioningReport &report);
    // The download's closing message, the record's trouble after it when it could not be written.
    void downloadEnded(const QString &message);
    // The command that was running has ended and no other runs.
    void idle();

private:
    bool begin(Running what);
    void end();
    void onProvisioned(const ProvisioningReport &report);
    void record(const ProvisioningReport &report);

    ProjectDocument &m_document;
    std::unique_ptr<DeviceSessionThread> m_sessionThread;
    DeviceSession *m_session = nullptr;
    std::function<bool(const VariableTable &)> m_askBeforeDownload;
    Running m_running = Running::Nothing;
    bool m_portOpen = false;
    SerialLine m_openedLine;
    DownloadPlan m_provisionedPlan; // what the download in progress sends, for its record
    StopToken m_downloadStop;       // the stop of the download in progress
    QThread *m_recorder = nullptr;  // writes the record of the download that ended
};
