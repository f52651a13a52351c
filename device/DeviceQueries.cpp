/*
 * Runs the device commands given by hand over an open port. Entering configuration mode goes
 * through the command exchange and waits for its confirmation marker. The other commands are plain
 * queries whose reply is read, described and, for the signal query, interpreted. Every reply is
 * masked before it is returned, and only configuration mode also keeps the unmasked exchange.
 */
#include "DeviceQueries.h"

#include "Diagnosis.h"
#include "SecretMask.h"
#include "SignalReading.h"

#include <QCoreApplication>

// Labels the exchange as the configuration-entry command, so the description names it, and puts
// the translated headline above it.
QString enterConfigFailureText(const AtExchangeResult &result)
{
    FailedExchange f;
    f.kind = ExchangeKind::EnterConfig;
    f.shownCommand = at::EnterConfigCommand;
    f.result = result;
    return QCoreApplication::translate("AtExchange", at::EnterConfigFailedText) + QLatin1Char('\n') +
           describeFailedExchange(f);
}

DeviceAnswer runDeviceQuery(SerialIo &io, Waiter &wait, DeviceQuery which, const QList<QByteArray> &secrets)
{
    DeviceAnswer answer;
    answer.query = which;
    // A closed port or a console request returns at once with sent still false, so nothing goes
    // out.
    if (!io.isOpen() || which == DeviceQuery::Console)
        return answer;
    answer.sent = true;
    const auto masked = [&secrets](const QByteArray &reply) {
        return maskSecretTexts(reply, secrets, SecretMaskText, reply.size() >= at::ReplyBytes);
    };
    if (which == DeviceQuery::EnterConfig) {
        answer.ok = SendAtCommand(io, wait, at::EnterConfigCommand, at::EnterConfigMarker, {}, &answer.exchange);
        answer.reply = masked(answer.exchange.lastReply);
        answer.message = answer.ok ? QCoreApplication::translate("AtExchange", at::EnteredConfigText)
                                   : enterConfigFailureText(answer.exchange);
        return answer;
    }
    // Restart waits for RebootWaitMs, and the version and signal queries wait for QueryWaitMs.
    const QByteArray sent = which == DeviceQuery::Restart    ? at::RebootCommand
                            : which == DeviceQuery::ReadInfo ? at::InfoCommand
                                                             : at::SignalCommand;
    const QByteArray reply =
        SendAtQuery(io, wait, sent, which == DeviceQuery::Restart ? at::RebootWaitMs : at::QueryWaitMs);
    answer.reply = masked(reply);
    // The raw answer is shown as it came; what it means, or why nothing came, goes under it.
    answer.note = describeQueryAnswer(sent, reply);
    // An empty note means describeQueryAnswer found nothing wrong. Only then does a signal reply
    // get its reading in place of the note.
    answer.ok = answer.note.isEmpty();
    if (answer.ok && which == DeviceQuery::ReadSignal)
        answer.note = signalText(reply);
    return answer;
}
