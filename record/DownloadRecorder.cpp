/*
 * Turns the outcome of a download, a provisioning run or one batch row into DownloadFacts, then
 * writes the resulting record. It also checks a stored record against the bytes a project would
 * send now. The facts functions decide how many of the plan's commands count as sent and take the
 * failed command and answer in masked form. recordDownload tries the record store first and falls
 * back to the local queue. checkRecordProof rebuilds the plan from the project's settings plus the
 * record's batch values. It then compares that plan's first commands with the record's proof or
 * with an older record's SHA-256.
 */
#include "DownloadRecorder.h"

#include "RecordProof.h"
#include "RecordQueue.h"
#include "RecordStore.h"
#include "SettingAssignments.h"
#include "SettingsFields.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// The texts of this file are translated under the context "DownloadRecorder".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DownloadRecorder)
};

QString locationOrConfigured(const QString &text)
{
    // Blank or whitespace-only text means the configured location; any other text is used
    // untrimmed.
    return text.trimmed().isEmpty() ? configuredRecordLocation() : text;
}

QByteArray withoutLineEnd(QByteArray line)
{
    // Removes every trailing CR and LF: "AT+X\r\n" becomes "AT+X".
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

DownloadFacts downloadFacts(const DownloadPlan &plan, const DownloadOutcome &outcome)
{
    DownloadFacts facts;
    // All commands count on success; otherwise the succeeded ones plus the failing one, unless the
    // run was stopped. With 10 commands and 3 succeeded, a failure gives 4 and a stop gives 3; min
    // keeps the count within the plan.
    const qsizetype sent =
        outcome.ok ? plan.commands.size()
                   : std::min<qsizetype>(plan.commands.size(), outcome.commandsSucceeded + (outcome.stopped ? 0 : 1));
    for (qsizetype i = 0; i < sent; ++i)
        facts.bytesSent += plan.commands.at(i).bytes;
    facts.commandsSent = int(sent);
    facts.result = outcome.ok        ? RecordResult::Succeeded
                   : outcome.stopped ? RecordResult::Stopped
                                     : RecordResult::Failed;
    // Only a failed run, not a stopped one, reports a command and an answer. They are taken from a
    // copy of the plan in which each command carries its shown text where it has one, and the
    // plan's secrets go along.
    if (!outcome.ok && !outcome.stopped) {
        DownloadPlan masked = plan;
        for (DownloadCommand &command : masked.commands)
            command.bytes = command.shown.isEmpty() ? command.bytes : command.shown;
        const MaskedFailure failure = maskFailure(outcome, masked, plan.secrets);
        facts.failedCommand = failure.command;
        facts.lastAnswer = failure.reply;
    }
    return facts;
}

DownloadFacts enterConfigFailedFacts(const QByteArray &lastAnswer)
{
    DownloadFacts facts;
    facts.result = RecordResult::Failed;
    // The failure came before the plan started, so nothing counts as sent: bytesSent stays empty
    // and commandsSent stays 0.
    facts.failedCommand = withoutLineEnd(at::EnterConfigCommand);
    facts.lastAnswer = lastAnswer;
    return facts;
}

DownloadFacts provisioningFacts(const DownloadPlan &plan, const ProvisioningOutcome &outcome)
{
    const bool beforePlan = outcome.stage == ProvisioningStage::EnterConfig;
    DownloadFacts facts =
        beforePlan ? enterConfigFailedFacts(outcome.lastReply) : downloadFacts(plan, outcome.download);
    // Stopped while entering config: the result is Stopped with no failed command or answer, as
    // downloadFacts reports a stopped run. The device is then set for every stage.
    if (beforePlan && outcome.stopped) {
        facts.result = RecordResult::Stopped;
        facts.failedCommand.clear();
        facts.lastAnswer.clear();
    }
    facts.device = outcome.device;
    return facts;
}

std::optional<DownloadFacts> batchRowFacts(const BatchTarget &target, const BatchResult &result,
                                           const QString &projectPath)
{
    // A batch row without a provisioning outcome gives no facts, and so no record.
    if (!result.provisioning)
        return std::nullopt;
    DownloadFacts facts = provisioningFacts(target.plan, *result.provisioning);
    facts.port = target.port;
    facts.projectPath = projectPath;
    for (const SettingAssignment &v : target.values) {
        const SettingsField *field = settingsFieldByName(v.key);
        // A secret field's value is recorded as the masked text; a key with no known field is kept
        // with its value.
        facts.batchValues.append({v.key, field && field->secret ? QString::fromLatin1(MaskedSecretText) : v.value});
    }
    return facts;
}

RecordingOutcome recordDownload(const DownloadFacts &facts, const QString &locationText)
{
    const DownloadRecord record = makeDownloadRecord(facts);
    RecordStore store(locationOrConfigured(locationText));
    RecordingOutcome outcome;
    QString error;
    // Straight into the database: the local queue (a file of the data folder, which may be full or
    // read-only) is touched only when kept records wait there or the database cannot take this one.
    if (store.open(&error) && store.add({record}, &error)) {
        outcome.written = true;
        QString queueError;
        recordqueue::flush(store, &queueError); // what stays kept is written with a later record
        return outcome;
    }
    QString queueError;
    // The record is queued beside the store's shown location; written stays false. The message
    // names the port and the store's error, and also the queue's error when the record is lost.
    outcome.kept = recordqueue::append(store.location().shown(), record, &queueError);
    outcome.message =
        outcome.kept
            ? Tr::tr("下载记录未能写入（串口 %1）：%2。记录已保存在本地队列，稍后写入。").arg(facts.port, error)
            : Tr::tr("下载记录未能写入（串口 %1）：%2。也无法保存到本地队列：%3，这条记录丢失了。")
                  .arg(facts.port, error, queueError);
    return outcome;
}

QString writeKeptRecords(const QString &locationText)
{
    RecordStore store(locationOrConfigured(locationText));
    QString error;
    // An empty text means success; a failed open or a negative flush count gives the error.
    if (store.open(&error) && recordqueue::flush(store, &error) >= 0)
        return {};
    return error;
}

namespace {

// The settings a record's download sent: the project's, with the row's devices sheet values (a masked
// secret stays the project's own, so such a row can only match when the project's secret was sent).
TProjectSettings recordSettings(const DownloadRecord &record, TProjectSettings settings)
{
    QList<SettingAssignment> values;
    for (const auto &[key, value] : record.batchValues)
        if (value != QLatin1String(MaskedSecretText))
            values.append({key, value});
    if (!values.isEmpty() && !applyAssignments(settings, values).isEmpty())
        return {}; // values this program cannot set: the bytes cannot be told
    return settings;
}

QByteArray firstCommands(const DownloadPlan &plan, qsizetype count)
{
    QByteArray bytes;
    // Joins the first count commands, stopping early at the end of the plan.
    for (qsizetype i = 0; i < count && i < plan.commands.size(); ++i)
        bytes += plan.commands.at(i).bytes;
    return bytes;
}

} // namespace

ProofCheck checkRecordProof(const DownloadRecord &record, const TProjectSettings &settings, const VariableTable &table)
{
    // The plan is rebuilt from today's project and table, so the check answers whether that
    // project would send the same first bytes.
    const DownloadPlan plan = buildDownloadPlan(recordSettings(record, settings), table);
    if (!plan.ok())
        return ProofCheck::NothingToCheck;
    if (!record.proof.isEmpty()) {
        const std::optional<recordproof::Proof> proof = recordproof::parse(record.proof);
        if (!proof)
            return ProofCheck::NothingToCheck;
        // A proof covering more commands than the plan now has cannot match. Otherwise, a proof of
        // 4 commands is compared with the rebuilt plan's first 4.
        if (proof->commands > plan.commands.size())
            return ProofCheck::Differs;
        return recordproof::matches(*proof, firstCommands(plan, proof->commands)) ? ProofCheck::Matches
                                                                                  : ProofCheck::Differs;
    }
    if (record.sha256.isEmpty())
        return ProofCheck::NothingToCheck;
    // An older record's plain hash does not say how many commands it covers: every count is tried (cheap).
    for (qsizetype count = 0; count <= plan.commands.size(); ++count)
        if (QString::fromLatin1(
                QCryptographicHash::hash(firstCommands(plan, count), QCryptographicHash::Sha256).toHex()) ==
            record.sha256)
            return ProofCheck::Matches;
    return ProofCheck::Differs;
}

QString proofCheckText(ProofCheck check)
{
    switch (check) {
    case ProofCheck::Matches:
        return Tr::tr("一致");
    case ProofCheck::Differs:
        return Tr::tr("不一致");
    case ProofCheck::NothingToCheck:
        return Tr::tr("无法核对");
    }
    return {};
}
