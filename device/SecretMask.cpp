#include "SecretMask.h"

#include "SettingsFields.h"

#include <algorithm>

QByteArray maskSecretTexts(QByteArray text, const QList<QByteArray> &secrets, const QByteArray &mask, bool cut)
{
    for (const QByteArray &secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, mask);
    if (!cut)
        return text;
    for (const QByteArray &secret : secrets) {
        for (qsizetype length = std::min(secret.size() - 1, text.size()); length > 0; --length) {
            if (text.endsWith(secret.left(length))) {
                text.replace(text.size() - length, length, mask);
                return text;
            }
        }
    }
    return text;
}

QList<QByteArray> settingsSecrets(const TProjectSettings &settings)
{
    // The stored bytes themselves, as the download sends them (a round trip through text could change them).
    QList<QByteArray> secrets;
    for (const QByteArray &text : {settings.MqttBlock.Psw.text(), settings.CloudBlock.Psw.text()})
        if (!text.isEmpty() && !secrets.contains(text))
            secrets.append(text);
    return secrets;
}
