#include "SecretMask.h"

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
