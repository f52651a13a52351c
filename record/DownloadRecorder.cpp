#include "DownloadRecorder.h"

#include "RecordQueue.h"
#include "RecordStore.h"
#include "SettingsFields.h"

#include <QCoreApplication>

namespace {

// The texts of this file are translated under the context "DownloadRecorder".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DownloadRecorder)
};

QString locationOrConfigured(const QString &text)
{
    return text.trimmed().isEmpty() ? configuredRecordLocation() : text;
}

QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

DownloadFacts downloadFacts(const DownloadPlan &plan, const DownloadOutcome &outcome)
{
    DownloadFacts facts;
    const qsizetype sent =
        outcome.ok ? plan.commands.size()
                   : std::min<qsizetype>(plan.commands.size(), outcome.commandsSucceeded + (outcome.stopped ? 0 : 1));
    for (qsizetype i = 0; i < sent; ++i)
        facts.bytesSent += plan.commands.at(i).bytes;
    facts.result = outcome.ok        ? RecordResult::Succeeded
                   : outcome.stopped ? RecordResult::Stopped
                                     : RecordResult::Failed;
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
    facts.failedCommand = withoutLineEnd(at::EnterConfigCommand);
    facts.lastAnswer = lastAnswer;
    return facts;
}

DownloadFacts provisioningFacts(const DownloadPlan &plan, const ProvisioningOutcome &outcome)
{
    const bool beforePlan = outcome.stage == ProvisioningStage::EnterConfig;
    DownloadFacts facts =
        beforePlan ? enterConfigFailedFacts(outcome.lastReply) : downloadFacts(plan, outcome.download);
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
    if (!result.provisioning)
        return std::nullopt;
    DownloadFacts facts = provisioningFacts(target.plan, *result.provisioning);
    facts.port = target.port;
    facts.projectPath = projectPath;
    for (const SettingAssignment &v : target.values) {
        const SettingsField *field = settingsFieldByName(v.key);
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
    if (store.open(&error) && recordqueue::flush(store, &error) >= 0 && store.add({record}, &error)) {
        outcome.written = true;
        return outcome;
    }
    QString queueError;
    outcome.kept = recordqueue::append(store.location().shown(), record, &queueError);
    outcome.message =
        outcome.kept
            ? Tr::tr("下载记录未能写入：%1。记录已保存在本地队列，稍后写入。").arg(error)
            : Tr::tr("下载记录未能写入：%1。也无法保存到本地队列：%2，这条记录丢失了。").arg(error, queueError);
    return outcome;
}

QString writeKeptRecords(const QString &locationText)
{
    RecordStore store(locationOrConfigured(locationText));
    QString error;
    if (store.open(&error) && recordqueue::flush(store, &error) >= 0)
        return {};
    return error;
}
