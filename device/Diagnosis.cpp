/*
 * Turns a failed AT exchange into lines a person on site can act on. describeFailedExchange writes
 * four lines: the command with its line end stripped, escaped and followed by its source; the
 * number of sends; the last reply with the secrets masked; and the cause chosen by likelyCause.
 * describeQueryAnswer builds a FailedExchange from a query's single send and reuses that
 * description.
 */
#include "Diagnosis.h"

#include "SecretMask.h"
#include "TrafficLog.h"

#include <QCoreApplication>

namespace {

// The texts of this file are translated under the context "Diagnosis".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(Diagnosis)
};

QByteArray withoutLineEnd(QByteArray command)
{
    while (command.endsWith('\n') || command.endsWith('\r'))
        command.chop(1);
    return command;
}

// The checks run in order and the first that holds decides, so a lost port outranks a refusal and
// a late answer outranks silence.
QString likelyCause(const FailedExchange &f)
{
    const AtExchangeResult &r = f.result;
    if (r.portLost)
        return Tr::tr("串口已断开（转换器被拔出或设备断电），请检查连接后重新打开串口。");
    if (r.refused) {
        if (f.source.isEmpty())
            return Tr::tr("设备拒绝了这条命令。");
        return Tr::tr("设备拒绝了这个值，请检查%1。").arg(f.source);
    }
    if (r.lateAnswerSeen)
        return Tr::tr("设备应答太慢：应答在约2秒的等待之后才到，只能算作前一次发送的应答。");
    if (r.lastReply.isEmpty()) {
        // Silence on the first command, or on a query or the config-mode entry, means the device
        // never answered; silence on a later download step means it stopped.
        if (f.firstCommand || f.kind != ExchangeKind::DownloadStep)
            return Tr::tr("设备没有应答：可能设备没有进入配置模式，或串口、波特率选择错误，或连接线没有接好。");
        return Tr::tr("设备在前面的命令之后停止了应答：可能设备断电、重启或退出了配置模式。");
    }
    if (f.kind == ExchangeKind::EnterConfig && r.lastReply.contains(at::OkMarker))
        return Tr::tr("设备只回答了“OK”：设备可能已经在配置模式中，可以直接下载配置。");
    return Tr::tr("设备的应答中没有“OK”：可能串口参数（波特率、校验位）与设备不一致，或设备不认识这条命令。");
}

} // namespace

QString describeFailedExchange(const FailedExchange &f)
{
    QString command = escapedTrafficText(withoutLineEnd(f.shownCommand));
    if (!f.source.isEmpty())
        command += Tr::tr("（%1）").arg(f.source);
    // The last argument is true when the reply reached at::ReplyBytes, so it may have been cut
    // inside a secret.
    const QByteArray reply =
        maskSecretTexts(f.result.lastReply, f.secrets, SecretMaskText, f.result.lastReply.size() >= at::ReplyBytes);
    QStringList lines;
    lines << Tr::tr("失败的命令：%1").arg(command);
    lines << Tr::tr("发送次数：%1").arg(f.result.writes);
    lines << (reply.isEmpty() ? Tr::tr("设备最后的应答：没有应答")
                              : Tr::tr("设备最后的应答：%1").arg(escapedTrafficText(reply)));
    lines << Tr::tr("可能的原因：%1").arg(likelyCause(f));
    return lines.join(QLatin1Char('\n'));
}

QString describeQueryAnswer(const QByteArray &command, const QByteArray &answer)
{
    // A non-empty answer without the error marker counts as answered, and the empty string means
    // nothing to report.
    if (!answer.isEmpty() && !answer.contains(at::ErrorMarker))
        return {};
    FailedExchange f;
    f.kind = ExchangeKind::Query;
    f.shownCommand = command;
    f.result.writes = 1;
    f.result.lastReply = answer;
    // Only a non-empty answer, which here holds the error marker, is a refusal; an empty one is
    // reported as silence.
    f.result.refused = !answer.isEmpty();
    const QString headline = answer.isEmpty() ? Tr::tr("设备没有应答！") : Tr::tr("设备拒绝了命令！");
    return headline + QLatin1Char('\n') + describeFailedExchange(f);
}
