/*
 * Prepares one download target per port from the project settings, the variable table and the
 * ports or a devices sheet, collecting each problem once. BatchDownload then runs every target on
 * its own thread with its own port, through the common provisioning sequence. The threads share a
 * stop flag, a running count and the rows' status and results; the last two are guarded by one
 * mutex. Construct, start once, stop at any time, then wait; the destructor stops and waits
 * itself. Progress goes out through the listener and rowEnded, both called on the row's thread.
 */
#include "BatchDownload.h"

#include "AtExchange.h"
#include "DeviceIdentity.h"
#include "Gbk.h"
#include "PortList.h"
#include "Provisioning.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SettingsFields.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMutexLocker>
#include <QThread>

namespace {

// The texts of this file are translated under the context "BatchDownload".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(BatchDownload)
};

// Keeps problems free of repeats, so a fault found for many ports is listed once.
void addOnce(QStringList *problems, const QString &problem)
{
    if (!problems->contains(problem))
        problems->append(problem);
}

// Strips any number of trailing CR and LF: "AT+X\r\n" becomes "AT+X".
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The ports to run: the sheet's when there is one (every port given must be in it), else those given.
QStringList batchPorts(const QStringList &ports, const DevicesSheet *sheet, QStringList *problems)
{
    // Without a sheet the ports given are run exactly as given.
    if (!sheet)
        return ports;
    QStringList names;
    for (const DeviceRow &d : sheet->devices)
        names << d.port;
    // A port given but missing from the sheet is only reported; the run list stays the sheet's
    // whole list.
    for (const QString &port : ports)
        if (!sheet->find(port))
            addOnce(problems, Tr::tr("串口“%1”不在设备表中").arg(port));
    return names;
}

} // namespace

// The identity depends on the cloud protocol: the MQTT client ID, the cloud device ID, or the TCP
// registration packet only when registration is enabled; empty for every other protocol. The text
// is decoded from GBK.
QString deviceIdentity(const TProjectSettings &s)
{
    switch (s.CloudProtocol) {
    case ProtocolMqtt:
        return gbk::decode(s.MqttBlock.ClientID.text());
    case ProtocolCloud:
        return gbk::decode(s.CloudBlock.DeviceID.text());
    case ProtocolTcp:
        return s.TcpBlock.RegEnabled ? gbk::decode(s.TcpBlock.REGPag.text()) : QString();
    default:
        return {};
    }
}

QList<BatchTarget> prepareBatch(const TProjectSettings &settings, const VariableTable &table, const QStringList &ports,
                                const DevicesSheet *sheet, QStringList *problems,
                                const std::function<bool(const QString &)> &isPresent)
{
    const QStringList names = batchPorts(ports, sheet, problems);
    // An empty port list is reported and gives an empty target list.
    if (names.isEmpty())
        addOnce(problems, Tr::tr("没有指定串口"));

    QList<BatchTarget> targets;
    // Ports are compared by portIdentity, so two spellings of one port are caught; the first name
    // is kept and each later one is skipped.
    QHash<QString, QString> seen; // port identity -> the name it was first given as
    for (const QString &name : names) {
        const QString identity = portIdentity(name);
        if (name.trimmed().isEmpty()) {
            addOnce(problems, Tr::tr("串口名称为空"));
            continue;
        }
        if (seen.contains(identity)) {
            const QString first = seen.value(identity);
            addOnce(problems, first == name ? Tr::tr("串口“%1”被指定了不止一次").arg(name)
                                            : Tr::tr("“%1”和“%2”是同一个串口").arg(first, name));
            continue;
        }
        seen.insert(identity, name);
        // A sheet's ports were looked for when the sheet was checked.
        if (!sheet && !(isPresent ? isPresent(name) : portPresent(name)))
            addOnce(problems, Tr::tr("找不到串口“%1”").arg(name));

        // Each target gets its own copy of the settings, with its sheet row's assignments applied;
        // each assignment problem is prefixed with the port name.
        TProjectSettings own = settings;
        if (const DeviceRow *row = sheet ? sheet->find(name) : nullptr)
            for (const QString &problem : applyAssignments(own, row->values))
                addOnce(problems, Tr::tr("%1：%2").arg(name, problem));

        BatchTarget target;
        target.port = name;
        if (const DeviceRow *row = sheet ? sheet->find(name) : nullptr)
            target.values = row->values;
        target.identity = deviceIdentity(own);
        // The real plan is what gets sent; the one built from masked settings is used by
        // fillFailure to show a failed command without its secrets.
        target.plan = buildDownloadPlan(own, table);
        target.maskedPlan = buildDownloadPlan(withSecretsMasked(own), table);
        target.secrets = target.plan.secrets;
        if (!target.plan.ok())
            addOnce(problems, target.plan.refusal);
        QString error;
        if (const std::optional<SerialLine> line = plcSerialLine(name, own.SerialWord, &error))
            target.line = *line;
        else
            addOnce(problems, error);
        // A target is appended even when a problem was found for it (its line then stays default);
        // problems tells the caller not to run.
        targets.append(target);
    }
    return targets;
}

QString batchStateText(BatchState state)
{
    switch (state) {
    case BatchState::Waiting:
        return Tr::tr("等待");
    case BatchState::Running:
        return Tr::tr("下载中");
    case BatchState::Succeeded:
        return Tr::tr("成功");
    case BatchState::Failed:
        return Tr::tr("失败");
    case BatchState::Stopped:
        return Tr::tr("已停止");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

BatchDownload::BatchDownload(QList<BatchTarget> targets, BatchOptions options, Listener listener)
    : m_targets(std::move(targets)), m_options(options), m_listener(std::move(listener))
{
    // Each row's step total counts its commands plus one for entering configuration and one for
    // the reboot, when chosen: 12 commands with both gives 14.
    const int extra = (m_options.enterConfig ? 1 : 0) + (m_options.reboot ? 1 : 0);
    for (const BatchTarget &t : m_targets) {
        BatchResult r;
        r.port = t.port;
        r.identity = t.identity;
        m_results.append(r);
        m_status.append({BatchState::Waiting, 0, int(t.plan.commands.size()) + extra});
    }
}

BatchDownload::~BatchDownload()
{
    // Stopping before waiting keeps the wait short, and waiting keeps every thread from outliving
    // the object it calls through this.
    stop();
    wait();
}

void BatchDownload::start()
{
    // A second start does nothing.
    if (m_started)
        return;
    m_started = true;
    // The running count is set before any thread starts; each row's finish lowers it by one.
    m_running = int(m_targets.size());
    for (int i = 0; i < m_targets.size(); ++i) {
        // Every row is started at once, one thread each.
        m_threads.emplace_back(QThread::create([this, i] { runRow(i); }));
        m_threads.back()->start();
    }
}

void BatchDownload::stop()
{
    // Only sets the flag: a row checks it before opening its port, and provisioning asks for it
    // through stopRequested.
    m_stop = true;
}

void BatchDownload::wait()
{
    // Blocks until every started thread has ended; before start there are none.
    for (const std::unique_ptr<QThread> &thread : m_threads)
        thread->wait();
}

BatchRowStatus BatchDownload::status(int row) const
{
    QMutexLocker lock(&m_mutex);
    // A row out of range gives a default status.
    return m_status.value(row);
}

QList<BatchResult> BatchDownload::results() const
{
    QMutexLocker lock(&m_mutex);
    return m_results;
}

bool BatchDownload::allSucceeded() const
{
    const QList<BatchResult> all = results();
    // An empty batch counts as all succeeded, since all_of over no results is true.
    return std::all_of(all.begin(), all.end(), [](const BatchResult &r) { return r.state == BatchState::Succeeded; });
}

void BatchDownload::report(int row, BatchState state, int step)
{
    BatchRowStatus status;
    {
        // The status is copied under the lock and the listener is called after it is released, so
        // a listener that calls status() does not block on the same mutex.
        QMutexLocker lock(&m_mutex);
        m_status[row].state = state;
        m_status[row].step = step;
        status = m_status[row];
    }
    if (m_listener)
        m_listener(row, status);
}

void BatchDownload::runRow(int row)
{
    QElapsedTimer clock;
    clock.start();
    const BatchTarget &target = m_targets.at(row);
    BatchResult result;
    result.port = target.port;
    result.identity = target.identity;
    int step = 0;

    // Each row has its own port, opened and closed on its own thread, and waits with plain sleeps as the
    // command-line download does: the sequence is the same, only the rows run side by side.
    auto finish = [&](BatchState state, const QString &message) {
        // Stores the result under the lock, tells rowEnded, reports the final state with the step
        // last begun, and only then lowers the running count.
        result.state = state;
        result.message = message;
        result.elapsedMs = clock.elapsed();
        {
            QMutexLocker lock(&m_mutex);
            m_results[row] = result;
        }
        if (m_options.rowEnded)
            m_options.rowEnded(row, result);
        report(row, state, step);
        --m_running;
    };
    // A stop asked before the row began ends it as stopped without opening the port.
    if (m_stop) {
        finish(BatchState::Stopped, Tr::tr("已停止，没有发送任何命令"));
        return;
    }
    report(row, BatchState::Running, 0);

    SerialPortDevice device;
    device.setUse(PortUse::Batch);
    PlainWaiter wait;
    QString error;
    // A port that cannot be opened fails the row with the device's error, at step 0.
    if (!device.open(target.line, &error)) {
        finish(BatchState::Failed, error);
        return;
    }
    ProvisioningRunOptions options;
    // Each step begun is kept in step, so finish reports where the row was.
    options.stepBegun = [&](int begun) { report(row, BatchState::Running, step = begun); };
    options.stopRequested = [this] { return m_stop.load(); };
    options.revealSecrets = m_options.revealSecrets;
    const ProvisioningOutcome outcome = provision(device, wait, job(target), options);
    result.provisioning = outcome;
    // Read before close, since after close the port is never open.
    const bool portLost = !device.isOpen();
    device.close();
    result.commandsSent = outcome.download.commandsSucceeded;
    fillFailure(result, target, outcome);
    // Success wins over stopped, and stopped over failed.
    finish(outcome.ok        ? BatchState::Succeeded
           : outcome.stopped ? BatchState::Stopped
                             : BatchState::Failed,
           rowMessage(outcome, portLost));
}

ProvisioningJob BatchDownload::job(const BatchTarget &target) const
{
    ProvisioningJob job;
    job.port = target.port;
    job.plan = target.plan;
    job.enterConfig = m_options.enterConfig;
    job.restart = m_options.reboot;
    return job;
}

void BatchDownload::fillFailure(BatchResult &result, const BatchTarget &target,
                                const ProvisioningOutcome &outcome) const
{
    // With no failed command there is nothing to show.
    if (outcome.failedCommand.isEmpty())
        return;
    // Outside the download stage, or when secrets are to be shown, the raw command without its
    // line end and the reply are used; otherwise both come masked through the masked plan.
    if (outcome.stage != ProvisioningStage::Download || m_options.revealSecrets) {
        result.command = withoutLineEnd(outcome.failedCommand);
        result.reply = outcome.lastReply;
        return;
    }
    const MaskedFailure masked = maskFailure(outcome.download, target.maskedPlan, target.secrets);
    result.command = masked.command;
    result.reply = masked.reply;
}

QString BatchDownload::rowMessage(const ProvisioningOutcome &outcome, bool portLost)
{
    const QString succeeded = QCoreApplication::translate("DownloadPlan", download::Succeeded);
    const QString failed = QCoreApplication::translate("DownloadPlan", download::Failed);
    if (outcome.ok)
        return succeeded;
    switch (outcome.stage) {
    case ProvisioningStage::EnterConfig:
        if (outcome.stopped)
            return Tr::tr("已停止，没有发送任何命令");
        return QCoreApplication::translate("AtExchange", at::EnterConfigFailedText);
    case ProvisioningStage::Download:
        // A stop during the download tells how many configuration commands the device got, since
        // its configuration is then incomplete.
        if (outcome.stopped)
            return Tr::tr("已停止：设备已收到 %1 条配置命令，配置不完整，请重新下载配置")
                .arg(outcome.download.commandsSucceeded);
        return portLost ? failed + Tr::tr("（串口已断开）") : failed;
    case ProvisioningStage::Restart:
        if (outcome.stopped)
            return succeeded + Tr::tr("已停止，没有重启设备");
        // The restart stage's text begins with the success text; an empty restart reply means the
        // device did not answer, any other means it refused.
        return succeeded +
               (outcome.restartReply.isEmpty() ? Tr::tr("设备没有回答重启命令") : Tr::tr("设备拒绝了重启命令"));
    }
    // Reached only for a stage outside the switch.
    return failed;
}
