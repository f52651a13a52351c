#pragma once
// The device side of the window: the port strip over the tab row (port box, open/close button), the four
// device commands with the reply box, and the download with its bar and stop button. The work is the
// GatewayController's (the port, the commands, the download and its record, off the GUI thread); the panel
// turns clicks into its calls and shows what its signals say. One command runs at a time: another one asked
// for meanwhile is refused with a note.
#include "GatewayController.h"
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
class TrafficLogWindow;

class DevicePanel : public QWidget {
    Q_OBJECT
public:
    // Lies on the settings page below its groups and drives gateway, which works on the project document as
    // it stands (the settings page keeps it up to date).
    DevicePanel(GatewayController &gateway, QWidget *parent);
    ~DevicePanel() override;

    // The port strip (label, port box, open/close button); the window shows it beside the tab row.
    QWidget *portStrip() const;
    // The download strip (stop button and bar, shown while a download runs); the window lays it out below
    // its pages, so it stays in sight whichever page is shown.
    QWidget *downloadStrip() const { return m_downloadStrip; }
    // True while a device command or the download talks to the device.
    bool isBusy() const;
    // True while the download runs.
    bool isDownloading() const;
    // True while the port is open.
    bool isPortOpen() const;
    // The line the port was last opened with.
    const SerialLine &openedLine() const;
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
    TrafficLog &trafficLog();

signals:
    // A port was opened; port is the name it was opened by.
    void portOpened(const QString &port);
    // "批量下载…" was clicked: the window opens the batch download on the project as it stands.
    void batchDownloadRequested();
    // The command that was running has ended and no other runs.
    void idle();

private:
    void buildPortStrip();
    void buildCommands();
    QLayout *buildReplyColumn();
    void buildDownloadStrip();
    void connectCommands();
    void connectGateway();
    // Asks the gateway for a device command.
    void runQuery(DeviceQuery query, const QByteArray &command = {});
    QString chosenPort() const;

    void onPortListDropDown();
    void onPortChanged();
    void onOpenClicked();
    void showOpenState();
    void onDownloadClicked();
    void showDownloadStrip(bool shown);
    void onAnswered(const DeviceAnswer &answer);
    void answerConsole(bool handled);
    void clearLastAnswer();
    void onTrafficLogClicked();
    void onConsoleCommand(const QString &typed);
    // Shows a note under the reply box (wrapped to its width); an empty text clears it.
    void showReplyNote(const QString &text);

    GatewayController &m_gateway;
    bool m_consoleWaiting = false; // the AT console's command is the one running
    bool m_silentEnd = false;      // the window closes once the command in flight has ended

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
