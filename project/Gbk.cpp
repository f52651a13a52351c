#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace gbk {

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text, bool *ok)
{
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
