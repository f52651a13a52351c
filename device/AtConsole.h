#pragma once
// The AT console: a command typed by the engineer goes through the same exchange as every other command
// (CR LF added, the same polling and resends), and its answer is judged the same way.
#include "AtExchange.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The typed text as sent: GBK with CR LF added. Nothing, with the reason in *problem, for an empty text,
// one with a control character (it would end the command early and start another) or one with no GBK form.
std::optional<QByteArray> consoleCommandBytes(const QString &typed, QString *problem = nullptr);

struct ConsoleAnswer {
    bool ok = false;   // the device answered "OK"
    QByteArray reply;  // what it answered to the last send
    QString diagnosis; // when not ok: what failed and the likely cause (headline first)
};

// Sends command (from consoleCommandBytes) with success marker "OK" and error marker "ERROR". Secrets are
// masked in the log and in the diagnosis.
ConsoleAnswer sendConsoleCommand(SerialIo &io, Waiter &wait, const QByteArray &command,
                                 const QList<QByteArray> &secrets = {});
