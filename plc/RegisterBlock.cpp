/*
 * Turns Modbus offsets and read words into the texts the register browser shows. The Areas table
 * links each area to its label and leading digit; prefixOf(), areaText() and areaOfText() read it.
 * oneBasedNumber() builds on that digit, and decodeBlock() uses it with hex4() and binaryText()
 * for each register before pairing neighbours into 32-bit values.
 */
#include "RegisterBlock.h"

#include "PlcValue.h"

#include <cmath>
#include <cstring>

namespace {

const struct {
    PlcArea area;
    const char *text;
    int prefix; // the digit that leads the one-based number
} Areas[] = {
    {PlcArea::Coils, "0X", 0},
    {PlcArea::DiscreteInputs, "1X", 1},
    {PlcArea::InputRegisters, "3X", 3},
    {PlcArea::HoldingRegisters, "4X", 4},
};

int prefixOf(PlcArea area)
{
    for (const auto &a : Areas)
        if (a.area == area)
            return a.prefix;
    // An area not in the table falls back to the 4X digit.
    return 4;
}

// Five digits hold offsets 0..9998 (x0001..x9999); larger ones take six.
bool fiveDigits(quint16 offset)
{
    return offset < 9999;
}

float floatOf(quint32 bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// "0x002A": four upper-case digits after a lower-case x, as manuals print them.
QString hex4(quint16 value)
{
    // toUpper() touches only the digits and leaves the x lower case: 42 gives "002a", then
    // "0x002A".
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString binaryText(quint16 value)
{
    QString bits = QStringLiteral("%1").arg(value, 16, 2, QLatin1Char('0'));
    // Inserting from the right leaves the earlier positions in place: 42 gives "0000000000101010",
    // then "0000 0000 0010 1010".
    for (int i = 12; i > 0; i -= 4) // groups of four, as a manual's bit table reads
        bits.insert(i, QLatin1Char(' '));
    return bits;
}

} // namespace

int maxBlockCount(PlcArea area)
{
    return isBitArea(area) ? MaxBlockBits : MaxBlockRegisters;
}

int oneBasedNumber(PlcArea area, quint16 offset)
{
    // 4X offset 100 gives 4 * 10000 + 101 = 40101; offset 9999 gives 4 * 100000 + 10000 = 410000.
    const int base = fiveDigits(offset) ? 10000 : 100000;
    return prefixOf(area) * base + int(offset) + 1;
}

QString oneBasedText(PlcArea area, quint16 offset)
{
    // Padding to the width restores 0X's leading zero, which the number drops: 0X offset 100 is
    // 101, printed "00101".
    return QStringLiteral("%1").arg(oneBasedNumber(area, offset), fiveDigits(offset) ? 5 : 6, 10, QLatin1Char('0'));
}

QString hexAddressText(quint16 offset)
{
    return hex4(offset);
}

QString addressFormsText(PlcArea area, quint16 offset)
{
    return QStringLiteral("%1 · %2 · %3").arg(offset).arg(oneBasedText(area, offset), hexAddressText(offset));
}

QString areaText(PlcArea area)
{
    for (const auto &a : Areas)
        if (a.area == area)
            return QLatin1String(a.text);
    return {};
}

std::optional<PlcArea> areaOfText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    for (const auto &a : Areas)
        if (t == QLatin1String(a.text))
            return a.area;
    return std::nullopt;
}

RegisterBlock decodeBlock(PlcArea area, quint16 start, const QList<quint16> &words)
{
    RegisterBlock block;
    block.area = area;
    const bool bits = isBitArea(area);
    // Words that would lie past offset 0xFFFF are dropped, so the offset never wraps to 0.
    for (qsizetype i = 0; i < words.size() && int(start) + i <= 0xFFFF; ++i) {
        BlockRegister r;
        r.offset = quint16(start + i);
        r.oneBased = oneBasedNumber(area, r.offset);
        r.value = bits ? quint16(words[i] != 0) : words[i];
        r.signedValue = qint16(r.value);
        r.hex = hex4(r.value);
        r.binary = binaryText(r.value);
        block.registers << r;
    }
    if (bits)
        return block;
    // n registers give n - 1 pairs, one starting at each register but the last.
    for (qsizetype i = 0; i + 1 < block.registers.size(); ++i) {
        const quint32 first = block.registers[i].value, second = block.registers[i + 1].value;
        BlockPair p;
        p.offset = block.registers[i].offset;
        // High word first: 0x4148 then 0x0000 give 0x41480000, the float 12.5, while the swapped
        // value is 0x00004148.
        p.uint32 = (first << 16) | second;
        p.int32 = qint32(p.uint32);
        p.real = floatOf(p.uint32);
        p.uint32Swapped = (second << 16) | first;
        p.int32Swapped = qint32(p.uint32Swapped);
        p.realSwapped = floatOf(p.uint32Swapped);
        block.pairs << p;
    }
    return block;
}

QString floatText(float value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(double(value), 'g', 9);
}
