#pragma once
// A block of registers or bits as the register browser and `cloudcfg-cli peek` show it: each register
// unsigned, signed, in hex and in binary, and each register with the next one as a 32-bit value (signed,
// unsigned, float) in both word orders, since the block's start need not be where a 32-bit value starts.
// Addresses are shown the ways manuals write them: the protocol offset, the one-based number
// (4X offset 100 is 40101) and hex. Pure functions.
#include "ModbusLink.h"
#include "PlcVariable.h"

#include <QList>
#include <QString>

// The largest block one request reads.
inline constexpr int MaxBlockRegisters = 125;
inline constexpr int MaxBlockBits = 2000;
int maxBlockCount(PlcArea area);

// The one-based number of an offset: 0X 00001.., 1X 10001.., 3X 30001.., 4X 40001.. (offset 100 in 4X is
// 40101). Offsets from 9999 up do not fit five digits; they take the six-digit form (4X offset 9999 is
// 410000), as manuals of large PLCs write them.
int oneBasedNumber(PlcArea area, quint16 offset);
// The number as manuals print it, with its leading zeros for 0X ("00101").
QString oneBasedText(PlcArea area, quint16 offset);
// "0x0064"
QString hexAddressText(quint16 offset);
// The three forms in one line: "100 · 40101 · 0x0064".
QString addressFormsText(PlcArea area, quint16 offset);
// "4X" and back; nothing for a text that names no area.
QString areaText(PlcArea area);
std::optional<PlcArea> areaOfText(const QString &text);

struct BlockRegister {
    quint16 offset = 0;
    int oneBased = 0;
    quint16 value = 0; // a bit: 0 or 1
    qint16 signedValue = 0;
    QString hex;    // "0x002A"
    QString binary; // "0000 0000 0010 1010"
};

// The register at offset and the one after it as one 32-bit value. "Swapped" is the low word first.
struct BlockPair {
    quint16 offset = 0;
    qint32 int32 = 0;
    quint32 uint32 = 0;
    float real = 0;
    qint32 int32Swapped = 0;
    quint32 uint32Swapped = 0;
    float realSwapped = 0;
};

struct RegisterBlock {
    PlcArea area = PlcArea::HoldingRegisters;
    QList<BlockRegister> registers;
    QList<BlockPair> pairs; // empty for bits
};

// words: the values read from start on (one 0/1 per bit in a bit area).
RegisterBlock decodeBlock(PlcArea area, quint16 start, const QList<quint16> &words);

// A float as the browser shows it: up to 9 significant digits, "NaN", "inf".
QString floatText(float value);
