/*
 * Checks how TVariableRecord packs its fields, how FixedText reads and writes within its width,
 * and how the serialword helpers pack and read a serial word. The record tests look at raw bytes
 * through bytesOf, which pins the layout in memory. Bytes 0–1 hold the register address. The next
 * 16-bit word holds register type in bits 0–2, data type in bits 3–5 and station address in bits
 * 6–13. The byte after it holds decimal places in bits 0–3 and word order in bit 4.
 */
#include "Model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Gives a byte view of the record's own storage, so a test can compare the layout byte by byte.
// The pointer is only valid while r lives.
const quint8 *bytesOf(const TVariableRecord &r)
{
    return reinterpret_cast<const quint8 *>(&r);
}

} // namespace

TEST(VariableRecord, BitFieldsLandInTheirBits)
{
    TVariableRecord r{};
    r.setRegisterAddress(0xBEEF);
    r.setRegisterType(3);
    r.setDataType(5);
    r.setStationAddress(255);
    r.setDecimalPlaces(4);
    r.setWordOrder(1);
    // The register address is stored low byte first, so 0xBEEF shows as EF, then BE.
    EXPECT_EQ(bytesOf(r)[0], 0xEF);
    EXPECT_EQ(bytesOf(r)[1], 0xBE);
    // 3 | 5<<3 | 255<<6 = 0x3FEB, little-endian
    EXPECT_EQ(bytesOf(r)[2], 0xEB);
    EXPECT_EQ(bytesOf(r)[3], 0x3F);
    // 0x14 is decimal places 4 in the low nibble plus word order 1 in bit 4.
    EXPECT_EQ(bytesOf(r)[4], 0x14);
    EXPECT_EQ(r.RegisterType(), 3u);
    EXPECT_EQ(r.DataType(), 5u);
    EXPECT_EQ(r.StationAddress(), 255u);
    EXPECT_EQ(r.DecimalPlaces(), 4u);
    EXPECT_EQ(r.WordOrder(), 1u);
}

TEST(VariableRecord, WritersLeaveOtherBitsUnchanged)
{
    TVariableRecord r{};
    r.setPackedWord(0xFFFF);
    r.PackedByte = 0xFF;
    r.setRegisterType(0);
    // Starting from all ones, clearing register type clears only bits 0–2, so 0xFFFF becomes
    // 0xFFF8.
    EXPECT_EQ(r.packedWord(), 0xFFF8);
    r.setDataType(0);
    // Data type sits in bits 3–5, which takes 0xFFF8 to 0xFFC0.
    EXPECT_EQ(r.packedWord(), 0xFFC0);
    r.setStationAddress(0);
    EXPECT_EQ(r.packedWord(), 0xC000); // spare bits 14-15 untouched
    r.setDecimalPlaces(0);
    EXPECT_EQ(r.PackedByte, 0xF0);
    r.setWordOrder(0);
    EXPECT_EQ(r.PackedByte, 0xE0); // spare bits 5-7 untouched

    // Values wider than a field are cut to it and never spill into a neighbour.
    TVariableRecord z{};
    z.setStationAddress(300); // low 8 bits: 44
    EXPECT_EQ(z.StationAddress(), 44u);
    EXPECT_EQ(z.RegisterType(), 0u);
    EXPECT_EQ(z.DataType(), 0u);
    EXPECT_EQ(z.packedWord() & 0xC000, 0);
    // 0x1F is five bits wide. Decimal places keeps four of them, so word order in bit 4 must still
    // read 0.
    z.setDecimalPlaces(0x1F);
    EXPECT_EQ(z.WordOrder(), 0u);
}

TEST(FixedText, ReadsUpToTerminatorOrWidth)
{
    // Ten bytes wide. Text set through setText must leave room for a terminator, so at most nine
    // characters fit.
    FixedText<10> f;
    std::memset(f.bytes, 'x', sizeof f.bytes);
    EXPECT_EQ(f.text(), QByteArray(10, 'x')); // no terminator: the whole width, never beyond
    ASSERT_TRUE(f.setText("abc"));
    EXPECT_EQ(f.text(), QByteArray("abc"));
    EXPECT_EQ(f.bytes[4], 'x'); // bytes after the terminator keep what they held
    EXPECT_TRUE(f.setText(QByteArray(9, 'y')));
    // Nine characters leave the terminator in the last byte.
    EXPECT_EQ(f.bytes[9], 0);
    EXPECT_FALSE(f.setText(QByteArray(10, 'z'))); // would lose the terminator: refused, unchanged
    EXPECT_EQ(f.text(), QByteArray(9, 'y'));
}

TEST(SerialWord, PacksAsTheBoxesShow)
{
    // The numbers show the layout: stop bits index in bits 0–1, parity in bits 2–3, data bits in
    // bits 4–5 and baud code in bits 10–15. Baud index 4 packs as code 9, so 9<<10 | 1<<4 | 2<<2 |
    // 1 = 0x2419.
    EXPECT_EQ(serialword::pack(4, 1, 2, 1), 0x2419); // 115200, 8, EVEN, 2
    EXPECT_EQ(serialword::pack(0, 1, 0, 0), 0x0810); // 9600, 8, NONE, 1
    // An index outside the table gives code 0. Indexes 2 and 3 give codes 5 and 7, not the index
    // itself.
    EXPECT_EQ(serialword::baudCodeFromIndex(-1), 0);
    EXPECT_EQ(serialword::baudCodeFromIndex(2), 5);
    EXPECT_EQ(serialword::baudCodeFromIndex(3), 7);
    EXPECT_EQ(serialword::parityLetter(0x0810), QStringLiteral("N"));
    EXPECT_EQ(serialword::parityLetter(0x0814), QStringLiteral("O"));
    EXPECT_EQ(serialword::parityLetter(0x0818), QStringLiteral("E"));
    // A parity field of 3 names no letter, so the result is an empty string.
    EXPECT_EQ(serialword::parityLetter(0x081C), QString());
}
