/*
 * Sends the info query with polling, then keeps the device's answer, GBK-decoded, trimmed and with
 * secrets masked, as its identity text.
 */
#include "DeviceIdentity.h"

#include "Gbk.h"
#include "SecretMask.h"

DeviceIdentity askDeviceIdentity(SerialIo &io, Waiter &wait, const QList<QByteArray> &secrets)
{
    const PolledAnswer answer = SendAtQueryPolled(io, wait, at::InfoCommand, at::QueryWaitMs, at::IdentityTailMs);
    DeviceIdentity identity;
    // When no answer came in time, one may still arrive, so its tag is handed on for the next
    // exchange to pass over.
    if (!answer.answered)
        identity.strayAnswerTag = at::InfoAnswerTag;
    if (!answer.ok)
        return identity;
    const QString text = gbk::decode(maskSecretTexts(answer.reply, secrets, SecretMaskText, false)).trimmed();
    if (!text.isEmpty())
        identity.text = text;
    return identity;
}
