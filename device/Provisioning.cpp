// The provisioning sequence: configuration mode, download, restart.
#include "Provisioning.h"

#include "DeviceQueries.h"

#include "DeviceIdentity.h"
#include "Diagnosis.h"
#include "TrafficLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// The texts of this file are translated under the context "Provisioning".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Provisioning)
};

// The plan whose messages show the commands as sent.
DownloadPlan revealed(DownloadPlan plan)
{
    // The copy is taken by value, so m_plan keeps its secrets and its masked shown texts. The copy
    // loses the secrets list and shows each command's real bytes, so the message built from it is
    // unmasked.
    plan.secrets.clear();
    for (DownloadCommand &command : plan.commands)
        command.shown = command.bytes;
    return plan;
}

// One run: its state as the stages go, and the report it ends with.
class Run {
public:
    Run(SerialIo &io, Waiter &wait, const ProvisioningJob &job, const ProvisioningRunOptions &options)
        : m_io(io), m_wait(wait), m_job(job), m_options(options), m_plan(job.plan)
    {
        // started and the clock are both set when the Run is built, before any command. elapsedMs
        // therefore covers the whole run.
        m_report.port = job.port;
        m_report.started = QDateTime::currentDateTimeUtc();
        m_clock.start();
    }

    ProvisioningOutcome run()
    {
        // When configuration mode is not confirmed, nothing else is sent: no identity query, no
        // download and no restart.
        if (m_job.enterConfig && !enterConfig())
            return finish();
        // The identity answer never ends the run. A silent device only leaves device empty, and
        // choosePlan then receives nothing.
        askIdentity();
        // When choosePlan stops or is refused, the download is skipped. When the download fails or
        // is stopped, the restart is skipped.
        if (!choosePlan() || !download())
            return finish();
        if (m_job.restart)
            restart();
        else
            m_outcome.ok = true;
        return finish();
    }

private:
    bool stopRequested() const
    {
        // Either the job's token or the caller's callback can stop the run.
        return m_job.stop.stopRequested() || (m_options.stopRequested && m_options.stopRequested());
    }

    void begin(ProvisioningStage stage)
    {
        // The stage is recorded before the stop check in each stage, so a stopped run's
        // outcome.stage names the stage it was stopped in.
        m_outcome.stage = stage;
        if (m_options.stageBegun)
            m_options.stageBegun(stage);
    }

    void send(const QByteArray &command)
    {
        // Every counted command is appended here in the order sent. m_step rises by one per send,
        // so stepBegun sees 1, 2, and so on.
        m_report.sent += command;
        if (m_options.stepBegun)
            m_options.stepBegun(++m_step);
    }

    void fail(const QByteArray &command, const QByteArray &reply, const QString &message)
    {
        m_outcome.failedCommand = command;
        m_outcome.lastReply = reply;
        m_outcome.message = message;
    }

    bool enterConfig()
    {
        begin(ProvisioningStage::EnterConfig);
        if (stopRequested()) {
            // A stop before the first command marks the download as stopped too, so
            // downloadOutcomeText reports that nothing was downloaded.
            m_outcome.stopped = m_outcome.download.stopped = true;
            m_outcome.message = downloadOutcomeText(m_job.plan, m_outcome.download);
            return false;
        }
        send(at::EnterConfigCommand);
        const DeviceAnswer answer = runDeviceQuery(m_io, m_wait, DeviceQuery::EnterConfig);
        m_outcome.enterConfig = answer.exchange;
        if (answer.ok)
            return true;
        fail(at::EnterConfigCommand, answer.exchange.lastReply, answer.message);
        return false;
    }

    // Who is being provisioned, for the record; a device that does not answer costs the query's usual wait.
    void askIdentity()
    {
        if (stopRequested())
            return;
        // The identity query goes into the report but not through send(), so it is not a step and
        // provisioningSteps does not count it.
        m_report.sent += at::InfoCommand;
        const DeviceIdentity identity = askDeviceIdentity(m_io, m_wait, m_job.plan.secrets);
        m_outcome.device = identity.text;
        m_strayAnswerTag = identity.strayAnswerTag;
    }

    // The plan for this device, when the job chooses it by the device's answer.
    bool choosePlan()
    {
        if (!m_job.planForDevice)
            return true;
        begin(ProvisioningStage::Download);
        if (stopRequested()) { // a stopped run takes nothing for the device
            m_outcome.stopped = m_outcome.download.stopped = true;
            m_outcome.message = downloadOutcomeText(m_plan, m_outcome.download);
            return false;
        }
        QString refusal;
        // The device text passed here is the identity answer with its secrets masked, or nothing.
        if (std::optional<DownloadPlan> plan = m_job.planForDevice(m_outcome.device, &refusal)) {
            m_plan = std::move(*plan);
            return true;
        }
        m_outcome.refused = true;
        m_outcome.message = refusal;
        return false;
    }

    bool download()
    {
        begin(ProvisioningStage::Download);
        DownloadRunOptions run;
        run.progress = m_options.progress;
        // Each command the download sends is looked up by its index in m_plan, which may be the
        // plan chosen for the device. It goes through send() so the report and the step count
        // follow it.
        run.sending = [this](int index) { send(m_plan.commands.at(index).bytes); };
        run.stopRequested = [this] { return stopRequested(); };
        run.strayAnswerTag = m_strayAnswerTag;
        // This is a reference, so the download's result lands directly in m_outcome.download.
        DownloadOutcome &outcome = m_outcome.download;
        outcome = sendDownloadPlan(m_io, m_wait, m_plan, run);
        const QString message = downloadOutcomeText(m_options.revealSecrets ? revealed(m_plan) : m_plan, outcome);
        m_outcome.stopped = outcome.stopped;
        // A stopped download is not a failure, so failedCommand and lastReply stay empty for it.
        if (!outcome.ok && !outcome.stopped)
            fail(outcome.failedCommand, outcome.lastReply, message);
        else
            m_outcome.message = message;
        return outcome.ok;
    }

    void restart()
    {
        begin(ProvisioningStage::Restart);
        if (stopRequested()) {
            m_outcome.stopped = true;
            // The stop note is appended to the download's message rather than replacing it.
            m_outcome.message += QLatin1Char('\n') + Tr::tr("已停止，没有重启设备。");
            return;
        }
        send(at::RebootCommand);
        const DeviceAnswer answer = runDeviceQuery(m_io, m_wait, DeviceQuery::Restart);
        m_outcome.restartReply = answer.reply;
        if (!answer.ok) {
            // The failure message keeps the download's success text and adds the restart's note
            // below it.
            fail(at::RebootCommand, answer.reply, m_outcome.message + QLatin1Char('\n') + answer.note);
            return;
        }
        m_outcome.ok = true;
    }

    ProvisioningOutcome finish()
    {
        m_report.elapsedMs = m_clock.elapsed();
        m_report.outcome = m_outcome;
        // Every return path in run() passes through finish(), so finished is called once per run.
        if (m_options.finished)
            m_options.finished(m_report);
        return m_outcome;
    }

    SerialIo &m_io;
    Waiter &m_wait;
    const ProvisioningJob &m_job;
    const ProvisioningRunOptions &m_options;
    ProvisioningOutcome m_outcome;
    ProvisioningReport m_report;
    QElapsedTimer m_clock;
    int m_step = 0;
    DownloadPlan m_plan;         // the job's, or the one chosen for the device
    QByteArray m_strayAnswerTag; // a late answer to the identity query that the download must pass over
};

} // namespace

int provisioningSteps(const ProvisioningJob &job)
{
    // For example, a plan of 10 commands with both enterConfig and restart set gives 12 steps. The
    // identity query is never counted.
    return int(job.plan.commands.size()) + (job.enterConfig ? 1 : 0) + (job.restart ? 1 : 0);
}

ProvisioningOutcome provision(SerialIo &io, Waiter &wait, const ProvisioningJob &job,
                              const ProvisioningRunOptions &options)
{
    // The Run is a temporary that holds references to io, wait, job and options. These stay alive
    // for this call only, and no callback outlives it.
    return Run(io, wait, job, options).run();
}
