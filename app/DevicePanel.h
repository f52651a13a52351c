#pragma once
// The device side of the window: the port strip over the tab row (port box, open/close button and the timer
// that keeps its caption), the four device commands with the reply box, and the download with its bar.
// While a command talks to the device the panel is busy: no second command starts and the window stays open.
#include "Model.h"
#include "TrafficLog.h"

#include <QByteArray>
#include <QWidget>

#include <atomic>

class QComboBox;
class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTimer;
class DropDownComboBox;
class SettingsPage;
class SerialPortDevice;
class TrafficLogWindow;
class Waiter;

class DevicePanel : public QWidget {
    Q_OBJECT
public:
    // Lies on the settings page below its groups; reads the serial line and the download's values from
    // settings and stores them into state before it uses them.
    DevicePanel(ProjectState &state, SettingsPage &settings, QWidget *parent);
    ~DevicePanel() override;

    // The port strip (label, port box, open/close button); the window shows it beside the tab row.
    QWidget *portStrip() const;
    // True while a device command or the download talks to the device.
    bool isBusy() const { return m_busy; }
    // Puts a port name into the port box, as if typed (the port used last time, at start).
    void setPortName(const QString &port);
    // The port this panel holds open, as it was opened; empty while it is closed.
    QString openPortName() const;
    // Closes the port, unless a command is running on it.
    void closePort();
    // Starts the download, as its button does.
    void startDownload();

    // The traffic log of the port, shown by the window "通讯日志".
    TrafficLog &trafficLog() { return m_trafficLog; }

signals:
    // A port was opened; port is the name it was opened by.
    void portOpened(const QString &port);
    // "批量下载…" was clicked: the window opens the batch download on the project as it stands.
    void batchDownloadRequested();

private:
    void buildPortStrip();
    void buildCommands();
    QLayout *buildReplyColumn();
    void connectCommands();
    void storeSettings();
    // True when the port is open; else tells the user to open it first.
    bool portIsOpen();
    // Sends a query, waits and shows whatever came back in the reply box (nothing: emptied).
    void runQuery(const QByteArray &command, int waitMs, Waiter &wait);
    QString chosenPort() const;

    void onPortListDropDown();
    void onPortChanged();
    void onOpenClicked();
    void refreshOpenButton();
    void onEnterConfigClicked();
    void onRestartClicked();
    void onReadInfoClicked();
    void onReadSignalClicked();
    void onDownloadClicked();
    void onTrafficLogClicked();
    void onConsoleCommand(const QString &typed);
    // The secrets of the project as it stands, for the log to mask.
    void updateLogSecrets();
    // Shows a note under the reply box (wrapped to its width); an empty text clears it.
    void showReplyNote(const QString &text);

    ProjectState &m_state;
    SettingsPage &m_settings;
    SerialPortDevice *m_device = nullptr;
    bool m_busy = false;
    QString m_openedPort; // the port as it was opened

    QWidget *m_portStrip = nullptr;
    DropDownComboBox *m_portBox = nullptr;
    QPushButton *m_openButton = nullptr;
    QTimer *m_openButtonTimer = nullptr;

    QPushButton *m_readInfoButton = nullptr;
    QPushButton *m_readSignalButton = nullptr;
    QPushButton *m_enterConfigButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_restartButton = nullptr;
    QPushButton *m_batchDownloadButton = nullptr;
    QTextEdit *m_replyBox = nullptr;
    QProgressBar *m_downloadBar = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_trafficLogButton = nullptr;
    QLabel *m_replyNote = nullptr;

    TrafficLog m_trafficLog;
    TrafficLogWindow *m_trafficLogWindow = nullptr;
    std::atomic<bool> m_stopRequested{false};
};
