#pragma once
// Downloading one project into many gateways at once, each on its own port with its own identity. The
// command-line tool and the window share it.
//
// prepareBatch() turns the project and the ports (and a devices sheet) into one target per port, checking
// everything before any port is touched. BatchDownload then runs every target on a thread of its own, with
// its own serial port and the same synchronous exchange as a single download: the same bytes, the same
// polling, the same handling of a failure, which ends only that port's row.
#include "DevicesSheet.h"
#include "DownloadPlan.h"
#include "Provisioning.h"
#include "SerialLine.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

struct BatchTarget {
    QString port;                    // as the user named it
    QString identity;                // the ID the gateway is given (deviceIdentity)
    SerialLine line;                 // the PLC-side serial line of its settings
    DownloadPlan plan;               // exactly what it is sent
    DownloadPlan maskedPlan;         // the same with the secrets masked, for messages
    QList<QByteArray> secrets;       // what the masking hides in the device's answers
    QList<SettingAssignment> values; // the devices sheet row's values for this port, as given
};

// The ID a download gives the gateway: the MQTT client ID, the cloud device ID, for TCP the registration
// packet when it is enabled (empty otherwise).
QString deviceIdentity(const TProjectSettings &settings);

// One target per port: the project's settings (as the window holds them, see openedSettings) with the port's
// row of the sheet (if any) applied. With a sheet the ports are the sheet's, and each of ports must be one of them.
// Every problem goes to *problems (a port named twice, a port not present, a plan the project cannot make,
// a serial line that cannot be used); the targets are only usable when there is none.
QList<BatchTarget> prepareBatch(const TProjectSettings &settings, const VariableTable &table, const QStringList &ports,
                                const DevicesSheet *sheet, QStringList *problems,
                                const std::function<bool(const QString &)> &isPresent = {});

enum class BatchState { Waiting, Running, Succeeded, Failed, Stopped };

// Where a port's row stands: step k of n, the commands begun so far (configuration mode, the download's
// commands, the restart).
struct BatchRowStatus {
    BatchState state = BatchState::Waiting;
    int step = 0;
    int steps = 0;
};

struct BatchResult {
    QString port;
    QString identity;
    BatchState state = BatchState::Waiting;
    qint64 elapsedMs = 0;
    QString message; // what happened, in the program's words ("下载成功！", "下载失败！", the port's error)
    QByteArray command;   // the command that failed (masked unless secrets are revealed), without CR LF
    QByteArray reply;     // the device's last answer to it, masked likewise
    int commandsSent = 0; // configuration commands the device confirmed
    // How the provisioning run ended, as a single download reports it (the record is made from it the same
    // way); nothing when the port never opened, so nothing was sent.
    std::optional<ProvisioningOutcome> provisioning;
};

struct BatchOptions {
    bool enterConfig = false;   // "+++++" first, as "进入配置" does
    bool reboot = false;        // "AT+REBOOT" after a successful download
    bool revealSecrets = false; // failed commands and answers as they were, not masked
    // Called on the row's thread once its result is final, before its last report.
    std::function<void(int row, const BatchResult &result)> rowEnded;
};

class BatchDownload {
public:
    // Called from the rows' threads whenever a row moves on, and once at its end.
    using Listener = std::function<void(int row, const BatchRowStatus &status)>;

    BatchDownload(QList<BatchTarget> targets, BatchOptions options, Listener listener = {});
    ~BatchDownload(); // stops and waits
    BatchDownload(const BatchDownload &) = delete;
    BatchDownload &operator=(const BatchDownload &) = delete;

    // Starts every row at once.
    void start();
    // Every row stops after its command in flight; rows not yet at the device send nothing.
    void stop();
    bool stopRequested() const { return m_stop.load(); }
    // Waits for every row to end.
    void wait();
    bool finished() const { return m_running.load() == 0 && m_started; }

    const QList<BatchTarget> &targets() const { return m_targets; }
    BatchRowStatus status(int row) const;
    // The rows' results, in target order; complete once finished().
    QList<BatchResult> results() const;
    // True when every row succeeded.
    bool allSucceeded() const;

private:
    void runRow(int row);
    ProvisioningJob job(const BatchTarget &target) const;
    // The failed command and the answer of the row, masked unless secrets are revealed.
    void fillFailure(BatchResult &result, const BatchTarget &target, const ProvisioningOutcome &outcome) const;
    // What the row's message column says.
    static QString rowMessage(const ProvisioningOutcome &outcome, bool portLost);
    void report(int row, BatchState state, int step);

    QList<BatchTarget> m_targets;
    BatchOptions m_options;
    Listener m_listener;
    QList<BatchResult> m_results; // each row writes its own entry only
    QList<BatchRowStatus> m_status;
    mutable QMutex m_mutex; // guards m_status and m_results
    std::vector<std::unique_ptr<QThread>> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_running{0};
    bool m_started = false;
};

// A state as a word for the user ("成功", "失败", "已停止", ...).
QString batchStateText(BatchState state);
