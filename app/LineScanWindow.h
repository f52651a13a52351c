#pragma once
// "搜索PLC": finds the serial line and the stations of the PLC on a port (the one used last to begin with), through
// the PlcController's search (on its worker thread: the window stays responsive). Each line and station that answers
// becomes a row; "停止" ends the scan after the try in flight; "应用到设置" hands the chosen row's line to the
// settings page.
#include "LineScan.h"

class PlcController;

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class LineScanWindow : public QDialog {
    Q_OBJECT
public:
    // plc searches with the stations of its document's table first (all of 1 to 247 when the table has none
    // or the box says so). port: the port the window offers first.
    LineScanWindow(const QString &port, PlcController &plc, QWidget *parent = nullptr);
    ~LineScanWindow() override;

    bool running() const { return m_running; }
    // Starts the scan, as "开始搜索" does.
    void start();

signals:
    // The user chose to apply line to the settings page.
    void applied(const ScanFound &found);
    void finished(const ScanResult &result);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void onFound(const ScanFound &found);
    void onFinished(const ScanResult &result);
    void apply();
    void showState();

    QString m_port;
    PlcController &m_plc;
    QLineEdit *m_portEdit = nullptr;
    QCheckBox *m_allStations = nullptr;
    QPushButton *m_startButton = nullptr;
    QPushButton *m_applyButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QTreeWidget *m_found = nullptr;
    QList<ScanFound> m_hits;
    bool m_running = false; // this window's search runs
};
