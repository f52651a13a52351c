#include "Gbk.h"

#include "GbkTables.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

namespace gbk {

namespace {

using namespace tables;

// The program's own tables convert ASCII and the two-byte sequences, which is every text GBK holds but for
// the few characters it writes in one byte above 0x7F (the euro sign) and broken bytes. A text with any of
// those goes through Qt's converter whole, which gives the same for the rest: the tables come from it.
std::optional<QString> decodedByTable(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    qsizetype length = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            out[length++] = *p++;
            continue;
        }
        if (*p < LeadFirst || *p > LeadLast || end - p < 2 || p[1] < TrailFirst || p[1] > TrailLast)
            return std::nullopt;
        const char16_t unicode = TwoByteToUnicode[(p[0] - LeadFirst) * TrailCount + p[1] - TrailFirst];
        if (unicode == 0)
            return std::nullopt;
        out[length++] = unicode;
        p += 2;
    }
    text.truncate(length);
    return text;
}

std::optional<QByteArray> encodedByTable(const QString &text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype length = 0;
    const EncodedPair *first = UnicodeToTwoBytes, *last = UnicodeToTwoBytes + UnicodeToTwoBytesCount;
    for (const QChar c : text) {
        const char16_t unicode = c.unicode();
        if (unicode < 0x80) {
            out[length++] = char(unicode);
            continue;
        }
        const EncodedPair *found = std::lower_bound(
            first, last, unicode, [](const EncodedPair &pair, char16_t u) { return pair.unicode < u; });
        if (found == last || found->unicode != unicode)
            return std::nullopt;
        out[length++] = char(found->bytes >> 8);
        out[length++] = char(found->bytes & 0xFF);
    }
    bytes.truncate(length);
    return bytes;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (std::optional<QString> text = decodedByTable(bytes))
        return *text;
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

QByteArray encode(const QString &text, bool *ok)
{
    if (std::optional<QByteArray> bytes = encodedByTable(text)) {
        if (ok)
            *ok = true;
        return *bytes;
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
