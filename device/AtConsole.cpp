/*
 * Turns a line typed by the engineer into the bytes to send and sends it through the common AT
 * exchange. consoleCommandBytes refuses an empty text, a control character or text with no GBK
 * form, and adds CR LF; sendConsoleCommand masks the secrets in the command shown, hands them to
 * the port's log, waits for "OK" or "ERROR" and builds a diagnosis when the exchange fails.
 */
#include "AtConsole.h"

#include "Diagnosis.h"
#include "Gbk.h"
#include "SecretMask.h"
#include "TrafficLog.h"

#include <QCoreApplication>

namespace {

// The texts of this file are translated under the context "AtConsole".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(AtConsole)
};

} // namespace

std::optional<QByteArray> consoleCommandBytes(const QString &typed, QString *problem)
{
    auto refuse = [problem](const QString &why) -> std::optional<QByteArray> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (typed.trimmed().isEmpty())
        return refuse(Tr::tr("请输入要发送的命令。"));
    // Every code below 0x20 (tab, CR and LF included) and DEL is refused; the CR LF the device
    // needs is added only after this check.
    for (const QChar ch : typed)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return refuse(Tr::tr("命令中含有控制字符，不能发送。"));
    bool ok = false;
    const QByteArray bytes = gbk::encode(typed, &ok);
    if (!ok)
        return refuse(Tr::tr("命令中含有不能用GBK编码的字符，不能发送。"));
    // For example "AT+CSQ?" becomes its seven GBK bytes followed by "\r\n", nine bytes in all.
    return bytes + "\r\n";
}

ConsoleAnswer sendConsoleCommand(SerialIo &io, Waiter &wait, const QByteArray &command,
                                 const QList<QByteArray> &secrets)
{
    // A typed command has no known place for a secret: every occurrence is masked.
    const QByteArray shown = maskSecretTexts(command, secrets, SecretMaskText, false);
    // The port's log gets the secrets before the exchange, which logs every byte it receives.
    if (TrafficLog *log = io.trafficLog())
        log->setSecrets(secrets);
    AtExchangeResult result;
    ConsoleAnswer answer;
    // shown goes in as the command the log may show, so the log holds the masked form; no owed
    // count is passed, so only this call's attempts are tracked.
    answer.ok = SendAtCommand(io, wait, command, at::OkMarker, at::ErrorMarker, &result, nullptr, shown);
    answer.reply = result.lastReply;
    if (!answer.ok) {
        FailedExchange f;
        f.kind = ExchangeKind::Query;
        f.shownCommand = shown;
        f.result = result;
        f.secrets = secrets;
        // refused is set when the last attempt ended with the error marker; otherwise no "OK" came
        // at all. The headline comes first, then the description of the failed exchange.
        answer.diagnosis = (result.refused ? Tr::tr("设备拒绝了命令！") : Tr::tr("命令没有得到“OK”应答！")) +
                           QLatin1Char('\n') + describeFailedExchange(f);
    }
    return answer;
}
