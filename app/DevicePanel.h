#pragma once
// The device side of the window: the port strip over the tab row (port box, open/close button), the four
// device commands with the reply box, and the download with its bar and stop button. The port, the AT
// exchange and the traffic log belong to a DeviceSession on its own thread; the panel asks it through
// queued signals and shows what it answers, so the window stays responsive while the device talks. One
// command runs at a time: another one asked for meanwhile is refused with a note.
#include "DeviceSession.h"
#include "Model.h"

#include <QByteArray>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTextEdit;
class DropDownComboBox;
class ProjectDocument;
class SettingsPage;
class TrafficLogWindow;

class DevicePanel : public QWidget {
    Q_OBJECT
public:
    // Lies on the settings page below its groups; reads the serial line and the download's values from
    // settings and stores them into state before it uses them.
    DevicePanel(ProjectDocument &document, SettingsPage &settings, QWidget *parent);
    ~DevicePanel() override;

    // The port strip (label, port box, open/close button); the window shows it beside the tab row.
    QWidget *portStrip() const;
    // The download strip (stop button and bar, shown while a download runs); the window lays it out below
    // its pages, so it stays in sight whichever page is shown.
    QWidget *downloadStrip() const { return m_downloadStrip; }
    // True while a device command or the download talks to the device.
    bool isBusy() const { return m_running != Running::Nothing; }
    // True while the download runs.
    bool isDownloading() const { return m_running == Running::Download; }
    // True while the port is open.
    bool isPortOpen() const { return m_portOpen; }
    // The line the port was last opened with.
    const SerialLine &openedLine() const { return m_openedLine; }
    // The download stops after the command in flight (the stop button and Esc do this).
    void stopDownload();
    // The window is closing: the download stops after the command in flight, and the command ends without
    // a message box (the window closes at idle(); a download is still recorded).
    void endSilently();
    // Puts a port name into the port box, as if typed (the port used last time, at start).
    void setPortName(const QString &port);
    // The port this panel holds open, as it was opened; empty while it is closed.
    QString openPortName() const;
    // Closes the port, unless a command is running on it.
    void closePort();
    // Starts the download, as its button does.
    void startDownload();

    // The port the port box names (the PLC read opens it itself).
    QString portName() const { return chosenPort(); }

    // The traffic log of the port, shown by the window "通讯日志".
    TrafficLog &trafficLog() { return m_session->trafficLog(); }

signals:
    // A port was opened; port is the name it was opened by.
    void portOpened(const QString &port);
    // "批量下载…" was clicked: the window opens the batch download on the project as it stands.
    void batchDownloadRequested();
    // The command that was running has ended and no other runs.
    void idle();
    // A download has ended; report says how (the place a record of every download is taken from).
    void downloadEnded(const ProvisioningReport &report);

    // To the session (queued: it lives on its own thread).
    void openRequested(const SerialLine &line);
    void closeRequested();
    void queryRequested(DeviceQuery query, const QByteArray &command, const QList<QByteArray> &secrets);
    void provisionRequested(const ProvisioningJob &job);

private:
    enum class Running { Nothing, Open, Query, Console, Download };

    void buildPortStrip();
    void buildCommands();
    QLayout *buildReplyColumn();
    void buildDownloadStrip();
    void connectCommands();
    void connectSession();
    void storeSettings();
    // Marks the panel running what; false, with a note, when something runs already.
    bool begin(Running what);
    void end();
    // True when the port is open; else tells the user to open it first.
    bool portIsOpen();
    // Asks the session for a device command.
    void runQuery(DeviceQuery query, const QByteArray &command = {});
    QString chosenPort() const;

    void onPortListDropDown();
    void onPortChanged();
    void onOpenClicked();
    void onOpened(const SerialLine &line);
    void onOpenFailed(const QString &error);
    void onClosed(const QString &reason);
    void showOpenState();
    void onDownloadClicked();
    void showDownloadStrip(bool shown);
    void onAnswered(const DeviceAnswer &answer);
    void onProvisioned(const ProvisioningReport &report);
    void onTrafficLogClicked();
    void onConsoleCommand(const QString &typed);
    // Shows a note under the reply box (wrapped to its width); an empty text clears it.
    void showReplyNote(const QString &text);

    ProjectDocument &m_document;
    DownloadPlan m_provisionedPlan; // what the download in progress sends, for its record
    SettingsPage &m_settings;
    std::unique_ptr<DeviceSessionThread> m_sessionThread;
    DeviceSession *m_session = nullptr;
    Running m_running = Running::Nothing;
    bool m_silentEnd = false; // the window closes once the command in flight has ended
    bool m_portOpen = false;
    SerialLine m_openedLine; // the port as it was opened, with its line

    QWidget *m_portStrip = nullptr;
    DropDownComboBox *m_portBox = nullptr;
    QPushButton *m_openButton = nullptr;

    QPushButton *m_readInfoButton = nullptr;
    QPushButton *m_readSignalButton = nullptr;
    QPushButton *m_enterConfigButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_restartButton = nullptr;
    QPushButton *m_batchDownloadButton = nullptr;
    QTextEdit *m_replyBox = nullptr;
    QWidget *m_downloadStrip = nullptr;
    QProgressBar *m_downloadBar = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_trafficLogButton = nullptr;
    QLabel *m_replyNote = nullptr;

    TrafficLogWindow *m_trafficLogWindow = nullptr;
};
