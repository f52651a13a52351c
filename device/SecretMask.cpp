#include "SecretMask.h"

#include "SettingsFields.h"

#include <algorithm>

namespace {

// Bytes a display drops (a zero byte ends a C string) or shows as an escape: they may stand between a
// secret's characters without hiding it.
bool isSeeThrough(char c)
{
    const auto b = quint8(c);
    return b < 0x20 || b == 0x7F;
}

// Reads secret from text at from on, passing over see-through bytes between its characters: where it ends
// in text, or -1 when text differs from it. *partial tells that text ended inside it.
qsizetype matchEnd(const QByteArray &text, qsizetype from, const QByteArray &secret, bool *partial)
{
    *partial = false;
    qsizetype i = from;
    qsizetype k = 0;
    while (k < secret.size()) {
        if (i == text.size()) {
            *partial = true;
            return -1;
        }
        if (text.at(i) == secret.at(k)) {
            ++i;
            ++k;
        } else if (k > 0 && isSeeThrough(text.at(i))) {
            ++i;
        } else {
            return -1;
        }
    }
    return i;
}

} // namespace

qsizetype secretBeginningAtEnd(const QByteArray &text, const QList<QByteArray> &secrets)
{
    for (qsizetype from = 0; from < text.size(); ++from)
        for (const QByteArray &secret : secrets) {
            bool partial = false;
            if (!secret.isEmpty() && matchEnd(text, from, secret, &partial) < 0 && partial)
                return text.size() - from;
        }
    return 0;
}

QByteArray maskSecretTexts(QByteArray text, const QList<QByteArray> &secrets, const QByteArray &mask, bool cut)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = -1;
        for (const QByteArray &secret : secrets) {
            bool partial = false;
            if (!secret.isEmpty() && (end = matchEnd(text, i, secret, &partial)) >= 0)
                break;
        }
        if (end >= 0) {
            out += mask;
            i = end;
        } else {
            out += text.at(i++);
        }
    }
    if (!cut)
        return out;
    if (const qsizetype held = secretBeginningAtEnd(out, secrets); held > 0)
        out.replace(out.size() - held, held, mask);
    return out;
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
