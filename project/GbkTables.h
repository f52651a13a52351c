#pragma once
// The GBK tables the program converts with (Gbk.cpp), generated at build time from the GBK converter of Qt
// (project/tools/GbkTableGenerator.cpp).
namespace gbk::tables {

// A two-byte sequence: lead 0x81-0xFE, trail 0x40-0xFE but 0x7F.
inline constexpr int LeadFirst = 0x81, LeadLast = 0xFE, TrailFirst = 0x40, TrailLast = 0xFE;
inline constexpr int TrailCount = TrailLast - TrailFirst + 1;
inline constexpr int TwoByteCount = (LeadLast - LeadFirst + 1) * TrailCount;

// The character each two-byte sequence decodes to, at (lead - LeadFirst) * TrailCount + trail - TrailFirst;
// 0 where the converter gives no single character for it.
extern const char16_t TwoByteToUnicode[TwoByteCount];

struct EncodedPair {
    char16_t unicode;
    unsigned short bytes; // lead << 8 | trail
};
// Every character from U+0080 with a two-byte GBK form, in the order of the character.
extern const EncodedPair UnicodeToTwoBytes[];
extern const int UnicodeToTwoBytesCount;

} // namespace gbk::tables
