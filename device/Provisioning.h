#pragma once
// Provisioning one gateway on an open port: configuration mode when asked, the configuration download,
// the restart when asked. This is the only place the sequence is written; the window's download, a
// cloudcfg-cli download and every row of the batch download run it, and take what they show from its
// outcome. A caller learns how a run ended in one place, ProvisioningRunOptions::finished.
#include "DownloadPlan.h"
#include "StopToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

enum class ProvisioningStage { EnterConfig, Download, Restart };

// What to do on one port.
struct ProvisioningJob {
    QString port;             // the port's name as the user gave it, for the report
    DownloadPlan plan;        // exactly what is downloaded; must be ok()
    bool enterConfig = false; // "+++++" first; nothing is downloaded when the device does not confirm
    bool restart = false;     // "AT+REBOOT" after a successful download
    StopToken stop;           // the caller's stop for this run, looked at before each command
    // When set, what is downloaded is chosen only once the device has answered the identity question (a
    // production station picks the unit's row by it): the plan to send, or nothing with *refusal, which ends
    // the run before the download with that message. plan then serves only to mask the answer's secrets.
    std::function<std::optional<DownloadPlan>(const std::optional<QString> &device, QString *refusal)> planForDevice;
};

struct ProvisioningOutcome {
    bool ok = false;
    bool stopped = false; // stopped on request (ok is false then)
    // Where the run ended: the stage that failed or was stopped; Restart (or the last stage run) on success.
    ProvisioningStage stage = ProvisioningStage::Download;
    AtExchangeResult enterConfig; // the "+++++" exchange, when it was sent
    DownloadOutcome download;     // the download, when it began
    QByteArray restartReply;      // the answer to the restart, when it was sent
    // Who the device said it is when asked "AT+MINFO" just before the download (secrets masked); nothing
    // when it gave no answer or the run ended before.
    std::optional<QString> device;
    QByteArray failedCommand; // the command that failed as sent, CR LF included; empty unless one failed
    QByteArray lastReply;     // the device's last answer to it
    // The closing message in the program's words: "下载成功！"; what failed, its sends, the last answer and
    // the likely cause; or how far a stopped run got. Secrets masked unless the run revealed them.
    QString message;
    bool refused = false; // the job's planForDevice gave no plan: nothing was downloaded
};

// What a caller learns once a run has ended, whatever its result.
struct ProvisioningReport {
    QString port;
    QDateTime started; // when the first command was about to be sent (UTC)
    qint64 elapsedMs = 0;
    // Every command sent to the device, in order, each once as it went over the line (CR LF included, the
    // secrets real): the configuration-mode command, the identity query, the download's commands up to the
    // last one sent, the restart.
    QByteArray sent;
    ProvisioningOutcome outcome;
};

struct ProvisioningRunOptions {
    // The download bar's new position every time a step of the download is added.
    std::function<void(int position)> progress;
    // Called as each command is first sent: 1 for the first, up to provisioningSteps(job).
    std::function<void(int step)> stepBegun;
    // Called as a stage begins (the download begins only once configuration mode was confirmed).
    std::function<void(ProvisioningStage stage)> stageBegun;
    // Looked at before each command: once true, the command in flight is the last one sent.
    std::function<bool()> stopRequested;
    // Messages show the secrets as they are instead of masked.
    bool revealSecrets = false;
    // Called once when the run ends, on the thread that ran it.
    std::function<void(const ProvisioningReport &report)> finished;
};

// The commands a run sends when nothing fails: configuration mode, the download's, the restart.
int provisioningSteps(const ProvisioningJob &job);

// Runs the job on io, which must be open. The secrets of the plan are masked in the port's traffic log.
ProvisioningOutcome provision(SerialIo &io, Waiter &wait, const ProvisioningJob &job,
                              const ProvisioningRunOptions &options = {});
