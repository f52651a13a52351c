// The register browser's decoding of known words: each register four ways, each pair in both word orders,
// bits, and addresses the ways manuals write them.
#include "RegisterBlock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One register word and the signed, hex and binary texts expected for it.
struct RegisterCase {
    quint16 word;
    qint16 signedValue;
    const char *hex;
    const char *binary;
};

class BlockRegisters : public testing::TestWithParam<RegisterCase> {};

TEST_P(BlockRegisters, FourWays)
{
    const RegisterCase &c = GetParam();
    // Decodes a single holding register at offset 100, so each case checks the register alone and
    // the block makes no pair.
    const RegisterBlock block = decodeBlock(PlcArea::HoldingRegisters, 100, {c.word});
    ASSERT_EQ(block.registers.size(), 1);
    const BlockRegister &r = block.registers.first();
    EXPECT_EQ(r.offset, 100);
    // A holding register's manual number is 40001 plus its offset: 100 gives 40101.
    EXPECT_EQ(r.oneBased, 40101);
    EXPECT_EQ(r.value, c.word);
    EXPECT_EQ(r.signedValue, c.signedValue);
    EXPECT_EQ(r.hex, QLatin1String(c.hex));
    // The binary text is grouped in 4-bit nibbles, high bit first.
    EXPECT_EQ(r.binary, QLatin1String(c.binary));
    EXPECT_TRUE(block.pairs.isEmpty()); // one register makes no pair
}

INSTANTIATE_TEST_SUITE_P(Words, BlockRegisters,
                         testing::Values(RegisterCase{0, 0, "0x0000", "0000 0000 0000 0000"},
                                         RegisterCase{42, 42, "0x002A", "0000 0000 0010 1010"},
                                         RegisterCase{0x7FFF, 32767, "0x7FFF", "0111 1111 1111 1111"},
                                         RegisterCase{0x8000, -32768, "0x8000", "1000 0000 0000 0000"},
                                         RegisterCase{0xFFFE, -2, "0xFFFE", "1111 1111 1111 1110"}));

// Two consecutive words and the 32-bit results expected with the first word high (plain) or the
// second word high (Swapped).
struct PairCase {
    const char *what;
    quint16 first, second;
    qint32 int32;
    quint32 uint32;
    qint32 int32Swapped;
    quint32 uint32Swapped;
    // NAN in the expected field matches any NaN, because expectFloat checks isnan instead of
    // comparing values.
    double real, realSwapped; // NAN: any NaN
};

class BlockPairs : public testing::TestWithParam<PairCase> {};

void expectFloat(float actual, double expected, const char *what)
{
    // NaN compares unequal even to itself, so an exact or near comparison could never pass for it.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what;
    else // the expected values are written to five digits
        EXPECT_NEAR(double(actual), expected, std::abs(expected) * 1e-4) << what;
}

TEST_P(BlockPairs, BothWordOrders)
{
    const PairCase &c = GetParam();
    const RegisterBlock block = decodeBlock(PlcArea::InputRegisters, 7, {c.first, c.second});
    ASSERT_EQ(block.pairs.size(), 1) << c.what;
    const BlockPair &p = block.pairs.first();
    EXPECT_EQ(p.offset, 7) << c.what;
    // The plain value is first<<16 | second and the swapped value is second<<16 | first. For
    // "minus two", 0xFFFF,0xFFFE gives 0xFFFFFFFE = −2, and swapped gives 0xFFFEFFFF = −65537.
    EXPECT_EQ(p.int32, c.int32) << c.what;
    EXPECT_EQ(p.uint32, c.uint32) << c.what;
    EXPECT_EQ(p.int32Swapped, c.int32Swapped) << c.what;
    EXPECT_EQ(p.uint32Swapped, c.uint32Swapped) << c.what;
    expectFloat(p.real, c.real, c.what);
    expectFloat(p.realSwapped, c.realSwapped, c.what);
}

// 0x42F6E979 is 123.456 as a float, 0x3F800000 is 1.0; 0xFFFF in the high half of a float is a NaN.
INSTANTIATE_TEST_SUITE_P(Words, BlockPairs,
                         testing::Values(PairCase{"float high word first", 0x42F6, 0xE979, 0x42F6E979, 0x42F6E979u,
                                                  qint32(0xE97942F6u), 0xE97942F6u, 123.456, -1.88337e25},
                                         PairCase{"one as float, low word first", 0x0000, 0x3F80, 0x3F80, 0x3F80u,
                                                  0x3F800000, 0x3F800000u, 2.27795e-41, 1.0},
                                         PairCase{"minus two", 0xFFFF, 0xFFFE, -2, 0xFFFFFFFEu, -65537, 0xFFFEFFFFu,
                                                  NAN, NAN},
                                         PairCase{"small numbers", 0x0001, 0x0002, 65538, 65538u, 131073, 131073u,
                                                  9.18383e-41, 1.83672e-40}));

TEST(RegisterBlock, EveryRegisterStartsAPairWithItsSuccessor)
{
    // Pairs overlap: three registers give a pair at 0 (0x0001,0x0002) and one at 1
    // (0x0002,0x0003).
    const RegisterBlock block = decodeBlock(PlcArea::HoldingRegisters, 0, {0x0001, 0x0002, 0x0003});
    ASSERT_EQ(block.pairs.size(), 2);
    EXPECT_EQ(block.pairs[0].offset, 0);
    EXPECT_EQ(block.pairs[0].uint32, 0x00010002u);
    EXPECT_EQ(block.pairs[1].offset, 1);
    EXPECT_EQ(block.pairs[1].uint32, 0x00020003u);
}

TEST(RegisterBlock, BitsAreZeroOrOneAndMakeNoPairs)
{
    // Any nonzero coil word reads as 1, so 5 becomes 1; coil numbers are offset plus one with no
    // area prefix, so offset 102 is 103.
    const RegisterBlock block = decodeBlock(PlcArea::Coils, 100, {1, 0, 5});
    ASSERT_EQ(block.registers.size(), 3);
    EXPECT_EQ(block.registers[0].value, 1);
    EXPECT_EQ(block.registers[1].value, 0);
    EXPECT_EQ(block.registers[2].value, 1);
    EXPECT_EQ(block.registers[2].oneBased, 103);
    EXPECT_TRUE(block.pairs.isEmpty());
}

TEST(RegisterBlock, StopsAtTheLastAddress)
{
    // Three words starting at 65534 would run past 65535, so the third is dropped; the two
    // remaining registers still form one pair.
    const RegisterBlock block = decodeBlock(PlcArea::HoldingRegisters, 65534, {1, 2, 3});
    ASSERT_EQ(block.registers.size(), 2);
    EXPECT_EQ(block.registers.last().offset, 65535);
    EXPECT_EQ(block.pairs.size(), 1);
}

// An offset in an area, its manual number, and the text of that number.
struct AddressCase {
    PlcArea area;
    quint16 offset;
    int number;
    const char *text;
};

class OneBased : public testing::TestWithParam<AddressCase> {};

TEST_P(OneBased, AsManualsWriteIt)
{
    const AddressCase &c = GetParam();
    // The number is the area digit followed by offset+1, written with four digits and growing to
    // five when needed: 9998 gives 4 and 9999, making 49999, while 9999 gives 4 and 10000, making
    // 410000. Coils use the digit 0, which survives only in the text ("00101").
    EXPECT_EQ(oneBasedNumber(c.area, c.offset), c.number);
    EXPECT_EQ(oneBasedText(c.area, c.offset), QLatin1String(c.text));
}

INSTANTIATE_TEST_SUITE_P(Areas, OneBased,
                         testing::Values(AddressCase{PlcArea::HoldingRegisters, 100, 40101, "40101"},
                                         AddressCase{PlcArea::HoldingRegisters, 0, 40001, "40001"},
                                         AddressCase{PlcArea::InputRegisters, 0, 30001, "30001"},
                                         AddressCase{PlcArea::DiscreteInputs, 5, 10006, "10006"},
                                         AddressCase{PlcArea::Coils, 100, 101, "00101"},
                                         AddressCase{PlcArea::HoldingRegisters, 9998, 49999, "49999"},
                                         AddressCase{PlcArea::HoldingRegisters, 9999, 410000, "410000"},
                                         AddressCase{PlcArea::Coils, 9999, 10000, "010000"},
                                         AddressCase{PlcArea::HoldingRegisters, 65535, 465536, "465536"}));

TEST(RegisterBlock, AddressFormsAndAreaTexts)
{
    // The hex form is four uppercase digits with a 0x prefix.
    EXPECT_EQ(hexAddressText(100), QStringLiteral("0x0064"));
    EXPECT_EQ(hexAddressText(0xABCD), QStringLiteral("0xABCD"));
    // The combined text lists the zero-based offset, the manual number and the hex form, separated
    // by " · ".
    EXPECT_EQ(addressFormsText(PlcArea::HoldingRegisters, 100), QStringLiteral("100 · 40101 · 0x0064"));
    // areaText and areaOfText round-trip for all four areas.
    for (PlcArea area : {PlcArea::Coils, PlcArea::DiscreteInputs, PlcArea::InputRegisters, PlcArea::HoldingRegisters})
        EXPECT_EQ(areaOfText(areaText(area)), area);
    // Surrounding spaces are ignored and a lowercase x is accepted; an unknown prefix such as 2X
    // gives no area.
    EXPECT_EQ(areaOfText(QStringLiteral(" 4x ")), PlcArea::HoldingRegisters);
    EXPECT_FALSE(areaOfText(QStringLiteral("2X")).has_value());
    // Coils allow 2000 per block and registers 125, the same limits the read planner enforces.
    EXPECT_EQ(maxBlockCount(PlcArea::Coils), 2000);
    EXPECT_EQ(maxBlockCount(PlcArea::InputRegisters), 125);
}

TEST(RegisterBlock, FloatTexts)
{
    // 123.456 has no exact float, so the text shows the stored value's extra digits, while 1.0f
    // shows with no trailing zeros.
    EXPECT_EQ(floatText(123.456f), QStringLiteral("123.456001"));
    EXPECT_EQ(floatText(1.0f), QStringLiteral("1"));
    EXPECT_EQ(floatText(NAN), QStringLiteral("NaN"));
    EXPECT_EQ(floatText(-INFINITY), QStringLiteral("-inf"));
}

} // namespace
