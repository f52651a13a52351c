/*
 * Makes outside text safe to show in messages and output. quoted() cuts the text to MaxQuoted
 * characters and escapes control characters. escapedField() keeps the text whole and also doubles
 * backslashes. Both use the same control-character test and the same escape writer.
 */
#include "CellText.h"

namespace celltext {

namespace {

bool isControl(char32_t c)
{
    // C0 and C1 controls, plus the Unicode line and paragraph separators, which can also break a
    // line.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

QString escaped(char32_t c)
{
    switch (c) {
    case '\r':
        return QStringLiteral("\\r");
    case '\n':
        return QStringLiteral("\\n");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c <= 0xFF)
        return QStringLiteral("\\x") + QString::number(uint(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

QString quoted(const QString &text)
{
    QString out;
    int characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Checked before each character is taken. So a text of exactly 40 characters comes back
        // whole, and a 41st character becomes the ellipsis.
        if (characters == MaxQuoted)
            return out + QChar(0x2026);
        ++characters;
        const QChar c = text.at(i);
        // A surrogate pair counts as one character and is copied whole.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (isControl(c.unicode())) {
            out += escaped(c.unicode());
        } else {
            out += c;
        }
    }
    return out;
}

QString escapedField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (isControl(c.unicode()))
            out += escaped(c.unicode());
        else
            out += c;
    }
    return out;
}

} // namespace celltext
