#pragma once
// The configuration download: the exact bytes of every command, in order, with the progress steps that go
// with them, and the runner that sends them through the AT exchange. Widget-free: the main window hands
// over the project as its controls show it, the command-line tool an opened project file.
#include "AtExchange.h"
#include "Model.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <functional>

namespace download {
inline const char *const Succeeded = QT_TRANSLATE_NOOP("DownloadPlan", "下载成功！");
inline const char *const Failed = QT_TRANSLATE_NOOP("DownloadPlan", "下载失败！");
constexpr int Scale = 10; // the bar's position is the accumulator / Scale
} // namespace download

struct DownloadCommand {
    QByteArray bytes;    // the whole command as sent, CR LF included
    int stepsBefore = 0; // progress steps added just before it is sent
    int stepsAfter = 0;  // progress steps added once it has succeeded
    QByteArray shown;    // the command as logs and messages show it: the secrets it carries masked
    QString source;      // the entry or the settings its values come from, for messages (translated)
};

struct DownloadPlan {
    // Why the project cannot be downloaded (nothing may be sent then); empty when it can.
    QString refusal;
    int step = 0; // 1000 / (count + 5)
    QList<DownloadCommand> commands;
    QList<QByteArray> secrets; // the MQTT password and the device key as sent, for masking what comes back

    bool ok() const { return refusal.isEmpty(); }
    // Every command, concatenated: the byte stream the device receives from a successful download.
    QByteArray bytes() const;
};

// Builds the commands from the project: the serial line as the boxes show SerialWord (their item texts and
// the parity's item index), the reply wait, the command interval and the upload period in plain decimal,
// the texts of the selected protocol as stored (GBK, up to their first zero byte). A CloudProtocol outside
// 0..2 or an entry whose RegisterType is outside 0..3 has no command form, and a text the settings table
// says would change the command (a control character, a comma between fields) is refused: the plan is then
// refused. The plan's secrets are those of the selected protocol.
DownloadPlan buildDownloadPlan(const TProjectSettings &settings, const VariableTable &table);

// The command of one entry ("AT+SET0X@…" to "AT+SET4X@…"), empty for a RegisterType outside 0..3.
QByteArray variableCommand(const TVariableRecord &entry);

struct DownloadOutcome {
    bool ok = false;
    bool stopped = false; // stopped on request before all commands were sent (ok is false then)
    int commandsSucceeded = 0;
    int failedIndex = -1; // index into the plan's commands of the one that failed
    QByteArray failedCommand;
    QByteArray lastReply;     // what the device last answered to it (may be empty)
    AtExchangeResult failure; // the failed command's exchange: attempts, refusal, a lost port
};

// How a download runs beyond its plan; the window, cloudcfg-cli and the batch download fill what they use.
struct DownloadRunOptions {
    // Called with the bar's new position every time a step is added.
    std::function<void(int position)> progress;
    // Called just before the command at index is first sent.
    std::function<void(int index)> sending;
    // Looked at before each command: once it is set (or stopRequested() is true), the command in flight is
    // the last one sent.
    const std::atomic<bool> *stop = nullptr;
    std::function<bool()> stopRequested;
    // Answers that begin with it are passed over: they answer a query made before the plan (the identity
    // query, when the device did not answer it in time).
    QByteArray strayAnswerTag;
};

// Sends the plan's commands in order, each with success marker "OK" and error marker "ERROR", and stops at
// the first that fails. The plan must be ok(). A port with a traffic log gets the plan's secrets masked in
// it and every command shown as the plan shows it.
DownloadOutcome sendDownloadPlan(SerialIo &io, Waiter &wait, const DownloadPlan &plan,
                                 const DownloadRunOptions &options);
DownloadOutcome sendDownloadPlan(SerialIo &io, Waiter &wait, const DownloadPlan &plan,
                                 const std::function<void(int position)> &progress = {});

// The message that closes a download, in the program's words: "下载成功！"; "下载失败！" followed by the
// failed step, the device's last answer and the likely cause; or how far a stopped download got.
QString downloadOutcomeText(const DownloadPlan &plan, const DownloadOutcome &outcome);

// The command that failed and the device's last answer with the secrets masked: the command as the plan
// built from masked settings has it, and in the answer (a device may echo the command) the real command line
// replaced by the masked one, then every secret of secrets (and, in a reply cut at its cap, a beginning of one
// at its end). Both without a closing CR LF.
struct MaskedFailure {
    QByteArray command;
    QByteArray reply;
};
MaskedFailure maskFailure(const DownloadOutcome &outcome, const DownloadPlan &maskedPlan,
                          const QList<QByteArray> &secrets);
