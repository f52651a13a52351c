#pragma once
// Who a gateway says it is, asked with "AT+MINFO" just before a download so the provisioning record can
// name the device. A device that does not answer costs no more than the query's usual wait; one still
// answering when that wait is up (a slow line) is waited for until its answer ends, within a bound, so the
// download's first command does not go out into the tail of that answer.
#include "AtExchange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct DeviceIdentity {
    // The device's answer as it gave it (GBK decoded, the surrounding blank lines and spaces trimmed, any
    // secret masked); nothing when it stayed silent, answered "ERROR" or gave no "OK".
    std::optional<QString> text;
    // What the download that follows must pass over: the tag of an answer that may still come (the device
    // gave none in time), else empty.
    QByteArray strayAnswerTag;
};
DeviceIdentity askDeviceIdentity(SerialIo &io, Waiter &wait, const QList<QByteArray> &secrets = {});
