#pragma once
// The device commands given by hand (configuration mode, restart, version, signal) in one place: what is
// sent, how long the answer is waited for and what the answer means. The window's session, the provisioning
// sequence and cloudcfg-cli all send them through here; no other code writes these commands.
#include "AtExchange.h"
#include "SerialIo.h"
#include "Waiters.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The commands of the device buttons and the AT console.
enum class DeviceQuery { EnterConfig, Restart, ReadInfo, ReadSignal, Console };

struct DeviceAnswer {
    DeviceQuery query = DeviceQuery::ReadInfo;
    bool sent = false;         // false: the port was closed, nothing was sent
    bool ok = false;           // the device answered as the command expects
    QByteArray reply;          // what it answered, the secrets masked
    QString message;           // EnterConfig: the message that closes it ("成功进入配置模式！" or why not)
    QString note;              // one line under the answer: its reading, or what failed and why (headline first)
    AtExchangeResult exchange; // EnterConfig: the exchange as it went, unmasked
};

// Sends which (any but Console) over io and reads its answer; secrets are masked in the reply.
DeviceAnswer runDeviceQuery(SerialIo &io, Waiter &wait, DeviceQuery which, const QList<QByteArray> &secrets = {});

// What closes a "+++++" the device did not confirm: the headline, then what the exchange shows.
QString enterConfigFailureText(const AtExchangeResult &result);
