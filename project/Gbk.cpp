#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace gbk {

namespace {

// GBK keeps the 7-bit range as it is, so plain ASCII (most names, units and every number) needs no converter.
bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text, bool *ok)
{
    if (isAscii(text)) {
        if (ok)
            *ok = true;
        return text.toLatin1();
    }
    // A converter of its own for each text: Qt's ICU converters count a character they cannot convert only
    // in their first conversion.
    QStringEncoder encoder("GBK");
    QByteArray out = encoder.encode(text);
    if (ok)
        *ok = !encoder.hasError();
    return out;
}

bool canEncode(const QString &text)
{
    bool ok = false;
    encode(text, &ok);
    return ok;
}

int byteLength(const QString &text)
{
    bool ok = false;
    const QByteArray bytes = encode(text, &ok);
    return ok ? int(bytes.size()) : -1;
}

} // namespace gbk
