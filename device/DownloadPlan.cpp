// The configuration download's command stream and its runner.
#include "DownloadPlan.h"

#include "Diagnosis.h"
#include "Gbk.h"
#include "OpenedSettings.h"
#include "SecretMask.h"
#include "SettingsFields.h"
#include "TableCheck.h"
#include "TrafficLog.h"

#include <QCoreApplication>

namespace {

QByteArray dec(qint64 value)
{
    return QByteArray::number(value);
}

const QByteArray CrLf = QByteArrayLiteral("\r\n");

// Fixed fields of the commands. The gateway's command set fixes them: they are no settings of the project,
// and the device expects them exactly as written here.
namespace wire {
// The two closing fields of the MQTT form of AT+DSCADDRV2 (the configuration cloud uses that form too).
constexpr const char *MqttTail = ",2,100";
// The closing field of the TCP form.
constexpr const char *TcpTail = ",2";
// The configuration cloud's heartbeat interval in seconds: the cloud fixes it, so no control sets it.
constexpr const char *CloudHeartbeat = "20";
// The topics of the configuration cloud: its prefix, then the device ID and one of the three endings.
constexpr const char *CloudTopicPrefix = "sys/device/";
// Fields 6 and 7 of AT+UARTCFG (1024 and 0), between the reply wait and the command interval.
constexpr const char *UartFixedFields = ",1024,0,";
// The Modbus function code that reads each register type: coils (0X), discrete inputs (1X), input
// registers (3X), holding registers (4X).
constexpr const char *ReadCoils = "1";
constexpr const char *ReadDiscreteInputs = "2";
constexpr const char *ReadInputRegisters = "4";
constexpr const char *ReadHoldingRegisters = "3";
// Every variable reads one item.
constexpr const char *OneItem = "1";
// A bit variable's type code; a word variable sends its DataType - 1 there.
constexpr const char *BitTypeCode = "0";
} // namespace wire

QByteArray serverCommand(const TProjectSettings &s)
{
    QByteArray c = QByteArrayLiteral("AT+DSCADDRV2@");
    switch (s.CloudProtocol) {
    case ProtocolMqtt: {
        const TMqttBlock &m = s.MqttBlock;
        c += "mqtt," + m.Addr.text() + ',' + m.Port.text() + ',' + m.User.text() + ',' + m.Psw.text() + ',' +
             m.HartStep.text() + ',' + m.GetMes.text() + ',' + m.SendMes.text() + ',' + m.GetMesReq.text() +
             wire::MqttTail;
        break;
    }
    case ProtocolTcp: {
        const TTcpBlock &t = s.TcpBlock;
        c += "tcp," + t.Addr.text() + ',' + t.Port.text() + ',' + t.REGPag.text() + ',' + t.Hart.text() + ',' +
             t.HartStep.text() + wire::TcpTail;
        break;
    }
    case ProtocolCloud: {
        const TCloudBlock &z = s.CloudBlock;
        const QByteArray topic = wire::CloudTopicPrefix + z.DeviceID.text();
        c += "mqtt," + z.Addr.text() + ',' + z.Port.text() + ',' + z.DeviceID.text() + ',' + z.Psw.text() + ',' +
             wire::CloudHeartbeat + ',' + topic + "/write_variant," + topic + "/variant_data," + topic +
             "/write_variant_reply" + wire::MqttTail;
        break;
    }
    }
    return c + CrLf;
}

QByteArray deviceIdCommand(const TProjectSettings &s)
{
    const QByteArray id = s.CloudProtocol == ProtocolCloud ? s.CloudBlock.DeviceID.text() : s.MqttBlock.ClientID.text();
    return "AT+DTUID@" + id + CrLf;
}

// The PLC serial line as its boxes show the stored word, then the reply wait and the command interval.
QByteArray serialCommand(const TProjectSettings &s)
{
    const quint16 w = s.SerialWord;
    return "AT+UARTCFG@" + serialword::baudText(w).toLatin1() + ',' + serialword::dataBitsText(w).toLatin1() + ',' +
           dec(serialword::parityItem(w)) + ',' + serialword::stopBitsText(w).toLatin1() + ',' + dec(s.ReplyWait) +
           wire::UartFixedFields + dec(s.CommandInterval) + CrLf;
}

// The texts of this file are translated under the context "DownloadPlan".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DownloadPlan)
};

// Why bytes cannot be sent as one field (a control character would end the command early and start another,
// a comma would shift every field after it), empty when they can. GBK trail bytes are never below 0x40.
QString fieldProblem(const QByteArray &bytes, bool commaSeparated)
{
    for (const char ch : bytes) {
        const auto b = quint8(ch);
        if (b < 0x20 || b == 0x7F)
            return Tr::tr("含有控制字符");
        if (commaSeparated && ch == ',')
            return Tr::tr("含有逗号（逗号是命令中字段的分隔符）");
    }
    return {};
}

// text with its control characters shown as "?", so a message cannot be broken by them.
QString printable(QString text)
{
    for (QChar &ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            ch = QLatin1Char('?');
    return text;
}

// The first sent text that would change what the device receives, as a refusal; empty when there is none.
// The texts sent are the selected protocol's rows of the settings table (the serial line and the numbers go
// as their box items and decimals, which hold neither).
QString textRefusal(const TProjectSettings &s, const VariableTable &table)
{
    for (const SettingsField &f : settingsFields()) {
        if (f.kind != SettingKind::Text || f.protocol != int(s.CloudProtocol))
            continue;
        const QByteArray bytes = fixedText(reinterpret_cast<const char *>(&s) + f.offset, f.width);
        if (const QString problem = fieldProblem(bytes, !f.commaAllowed); !problem.isEmpty())
            return Tr::tr("“%1”%2，请修改后再下载配置！").arg(f.shownMessageLabel(), problem);
    }
    for (int i = 0; i < table.Count; ++i) {
        const QByteArray name = table.Entries[size_t(i)].VarName.text();
        if (const QString problem = fieldProblem(name, true); !problem.isEmpty())
            return Tr::tr("第%1个变量“%2”的名称%3，请修改后再下载配置！")
                .arg(i + 1)
                .arg(printable(gbk::decode(name)))
                .arg(problem);
    }
    return {};
}

// The secrets the download sends: the selected protocol's (the MQTT password or the device key).
QList<QByteArray> protocolSecrets(const TProjectSettings &s)
{
    QList<QByteArray> secrets;
    for (const SettingsField &f : settingsFields()) {
        if (!f.secret || f.protocol != int(s.CloudProtocol))
            continue;
        const QByteArray text = fixedText(reinterpret_cast<const char *>(&s) + f.offset, f.width);
        if (!text.isEmpty())
            secrets << text;
    }
    return secrets;
}

// The settings the server command carries, for naming them when the device refuses it.
QString serverSource(const TProjectSettings &s)
{
    switch (s.CloudProtocol) {
    case ProtocolMqtt:
        return Tr::tr("MQTT参数（域名、端口号、用户名、密码、心跳间隔、三个消息主题）");
    case ProtocolTcp:
        return Tr::tr("TCP参数（域名、端口号、注册包、心跳包、心跳间隔）");
    default:
        return Tr::tr("组态云参数（域名、端口号、设备ID、设备密钥）");
    }
}

} // namespace

QByteArray variableCommand(const TVariableRecord &e)
{
    const QByteArray station = dec(e.StationAddress());
    const QByteArray address = dec(e.RegisterAddress());
    const QByteArray name = e.VarName.text();
    // The data type code the device expects is one less than the stored code.
    const QByteArray registerTail =
        dec(qint64(e.DataType()) - 1) + ',' + name + ',' + dec(e.WordOrder()) + ',' + dec(e.DecimalPlaces());
    switch (e.RegisterType()) {
    case Reg0X:
        return "AT+SET0X@" + station + ',' + wire::ReadCoils + ',' + address + ',' + wire::OneItem + ',' +
               wire::BitTypeCode + ',' + name + CrLf;
    case Reg1X:
        return "AT+SET1X@" + station + ',' + wire::ReadDiscreteInputs + ',' + address + ',' + wire::OneItem + ',' +
               wire::BitTypeCode + ',' + name + CrLf;
    case Reg3X:
        return "AT+SET3X@" + station + ',' + wire::ReadInputRegisters + ',' + address + ',' + wire::OneItem + ',' +
               registerTail + CrLf;
    case Reg4X:
        return "AT+SET4X@" + station + ',' + wire::ReadHoldingRegisters + ',' + address + ',' + wire::OneItem + ',' +
               registerTail + CrLf;
    default:
        return {};
    }
}

QByteArray DownloadPlan::bytes() const
{
    QByteArray all;
    for (const DownloadCommand &c : commands)
        all += c.bytes;
    return all;
}

DownloadPlan buildDownloadPlan(const TProjectSettings &settings, const VariableTable &table)
{
    DownloadPlan plan;
    const int count = table.Count;
    plan.step = 1000 / (count + 5);

    // A command that could never succeed would leave the device half-configured: refuse before sending.
    if (settings.CloudProtocol > ProtocolCloud) {
        plan.refusal = Tr::tr("云平台协议无效（%1），请先选择协议，再下载配置！").arg(settings.CloudProtocol);
        return plan;
    }
    if (const std::optional<TableProblem> limit = variableLimitProblem(table)) {
        plan.refusal = limit->text;
        return plan;
    }
    for (int i = 0; i < count; ++i) {
        const unsigned type = table.Entries[size_t(i)].RegisterType();
        if (type > Reg4X) {
            plan.refusal = Tr::tr("第%1个变量“%2”的寄存器类型无效（%3），请修改后再下载配置！")
                               .arg(i + 1)
                               .arg(gbk::decode(table.Entries[size_t(i)].VarName.text()))
                               .arg(type);
            return plan;
        }
    }

    plan.refusal = textRefusal(settings, table);
    if (!plan.ok())
        return plan;

    // The secrets travel in the server command only; its shown form is the same command built from the
    // settings with the secrets masked.
    const TProjectSettings masked = withSecretsMasked(settings);
    const bool tcp = settings.CloudProtocol == ProtocolTcp;
    plan.secrets = protocolSecrets(settings);
    plan.commands.append({QByteArrayLiteral("AT+CLRVAR?\r\n"), 0, 1, {}, Tr::tr("清除设备中的变量")});
    // No device ID for TCP; its step is still added.
    plan.commands.append({serverCommand(settings), 0, tcp ? 2 : 1, serverCommand(masked), serverSource(settings)});
    if (!tcp)
        plan.commands.append({deviceIdCommand(settings),
                              0,
                              1,
                              {},
                              settings.CloudProtocol == ProtocolCloud ? Tr::tr("“设备ID”") : Tr::tr("“客户ID”")});
    plan.commands.append({serialCommand(settings),
                          0,
                          1,
                          {},
                          Tr::tr("“PLC端参数设置”（波特率、数据位、校验位、停止位、串口回复等待时间、指令间隔时间）")});
    plan.commands.append({"AT+HEARTIME@" + dec(settings.UploadPeriod) + CrLf, 0, 0, {}, Tr::tr("“设备定时上传时间”")});
    for (int i = 0; i < count; ++i) {
        const TVariableRecord &entry = table.Entries[size_t(i)];
        plan.commands.append({variableCommand(entry),
                              1,
                              0,
                              {},
                              Tr::tr("第%1个变量“%2”").arg(i + 1).arg(printable(gbk::decode(entry.VarName.text())))});
    }
    for (DownloadCommand &c : plan.commands)
        if (c.shown.isEmpty())
            c.shown = c.bytes;
    return plan;
}

DownloadOutcome sendDownloadPlan(SerialIo &io, Waiter &wait, const DownloadPlan &plan,
                                 const DownloadRunOptions &options)
{
    DownloadOutcome outcome;
    if (!plan.ok())
        return outcome;
    if (TrafficLog *log = io.trafficLog())
        log->setSecrets(plan.secrets);
    int accumulator = 0;
    int unanswered = 0; // answers the device still owes to sends that timed out
    auto addSteps = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            accumulator += plan.step;
            if (options.progress)
                options.progress(accumulator / download::Scale);
        }
    };
    for (int i = 0; i < plan.commands.size(); ++i) {
        if ((options.stop && options.stop->load()) || (options.stopRequested && options.stopRequested())) {
            outcome.stopped = true;
            return outcome;
        }
        const DownloadCommand &command = plan.commands.at(i);
        addSteps(command.stepsBefore);
        if (options.sending)
            options.sending(i);
        AtExchangeResult result;
        if (!SendAtCommand(io, wait, command.bytes, at::OkMarker, at::ErrorMarker, &result, &unanswered, command.shown,
                           options.strayAnswerTag)) {
            outcome.failedIndex = i;
            outcome.failedCommand = command.bytes;
            outcome.lastReply = result.lastReply;
            outcome.failure = result;
            return outcome;
        }
        ++outcome.commandsSucceeded;
        addSteps(command.stepsAfter);
    }
    outcome.ok = true;
    return outcome;
}

namespace {

QByteArray withoutCrLf(QByteArray line)
{
    if (line.endsWith("\r\n"))
        line.chop(2);
    return line;
}

} // namespace

MaskedFailure maskFailure(const DownloadOutcome &outcome, const DownloadPlan &maskedPlan,
                          const QList<QByteArray> &secrets)
{
    const QByteArray realLine = withoutCrLf(outcome.failedCommand);
    const QByteArray maskedLine = withoutCrLf(maskedPlan.commands.value(outcome.failedIndex).bytes);
    MaskedFailure masked{maskedLine, outcome.lastReply};
    if (!realLine.isEmpty() && realLine != maskedLine)
        masked.reply.replace(realLine, maskedLine);
    // An echo cut mid-line (the reply is capped) escapes the line above: mask the secrets themselves.
    masked.reply = maskSecretTexts(masked.reply, secrets, MaskedSecretText, masked.reply.size() >= at::ReplyBytes);
    return masked;
}

DownloadOutcome sendDownloadPlan(SerialIo &io, Waiter &wait, const DownloadPlan &plan,
                                 const std::function<void(int)> &progress)
{
    DownloadRunOptions options;
    options.progress = progress;
    return sendDownloadPlan(io, wait, plan, options);
}

QString downloadOutcomeText(const DownloadPlan &plan, const DownloadOutcome &outcome)
{
    if (outcome.ok)
        return Tr::tr(download::Succeeded);
    if (outcome.stopped)
        return Tr::tr("下载已停止：设备收到了前%1条命令（共%2条），现在保存的是不完整的配置，请重新下载配置！")
            .arg(outcome.commandsSucceeded)
            .arg(plan.commands.size());
    QString text = Tr::tr(download::Failed);
    if (outcome.failedIndex < 0 || outcome.failedIndex >= plan.commands.size())
        return text;
    const DownloadCommand &command = plan.commands.at(outcome.failedIndex);
    FailedExchange f;
    f.kind = ExchangeKind::DownloadStep;
    f.shownCommand = command.shown;
    f.source = command.source;
    f.result = outcome.failure;
    f.firstCommand = outcome.commandsSucceeded == 0;
    f.secrets = plan.secrets;
    return text + QLatin1Char('\n') + describeFailedExchange(f);
}
