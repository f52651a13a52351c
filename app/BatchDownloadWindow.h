#pragma once
// "批量下载": the project downloaded into the gateways on many ports at once, by the batch engine of the core.
// The ports present are listed with check boxes (a typed path can be added), a devices sheet may give each
// port its own identity, and each port has a row with its progress and its result. The rows run on threads
// of their own, so the main window stays responsive; "停止" stops every port after its command in flight.
#include "BatchDownload.h"

#include <QDialog>

#include <QMutex>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class BatchDownloadWindow : public QDialog {
    Q_OBJECT
public:
    // settings and table: the project as the settings page (every panel) and the variable list hold it when
    // the window is opened; a run downloads exactly that.
    BatchDownloadWindow(const TProjectSettings &settings, const VariableTable &table, QWidget *parent = nullptr);
    ~BatchDownloadWindow() override;

    // How to close the port the main window holds for the gateway: a run that needs that port offers to
    // close it there instead of failing on a port in use.
    void setGatewayPortRelease(std::function<void()> releasePort);

    // Lists the ports present again (checked ports stay checked).
    void refreshPorts();
    bool running() const { return m_batch != nullptr; }
    // The project file the downloads are recorded with.
    void setProjectPath(const QString &path) { m_projectPath = path; }

signals:
    // Every row has ended; the results are in the table.
    void finished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void addTypedPort();
    void chooseDevicesSheet();
    void start();
    bool releaseHeldPort(const QList<BatchTarget> &targets);
    void stop();
    QStringList checkedPorts() const;
    void showRows(const QList<BatchTarget> &targets);
    void updateRow(int row, const BatchRowStatus &status);
    void showResults();
    void showEndOfRow(int row, const BatchResult &result);

    TProjectSettings m_settings;
    QString m_projectPath;
    QStringList m_recordProblems; // one per row whose record could not be written; guarded by m_recordMutex
    QMutex m_recordMutex;
    std::unique_ptr<VariableTable> m_table;
    QListWidget *m_ports = nullptr;
    QLineEdit *m_typedPort = nullptr;
    QLineEdit *m_devices = nullptr;
    QCheckBox *m_enterConfig = nullptr;
    QCheckBox *m_reboot = nullptr;
    QTableWidget *m_rows = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    std::unique_ptr<BatchDownload> m_batch;
    std::function<void()> m_releasePort;
    int m_rowsEnded = 0;
    int m_extraSteps = 0; // steps of a row beyond the download's commands: entering configuration, restart
    bool m_closeWhenDone = false;
};
