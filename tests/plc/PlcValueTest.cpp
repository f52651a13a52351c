// Decoding as the gateway does, for every data type and word order, decimals and bits; the other word
// order; encoding for a write; the texts of a reading.
#include "PlcValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Bit variables get the Coils area so they decode from a bit area; every other type keeps the
// default area.
PlcVariable var(PlcType type, bool lowWordFirst = false, int decimals = 0)
{
    PlcVariable v;
    v.type = type;
    v.lowWordFirst = lowWordFirst;
    v.decimals = decimals;
    if (type == PlcType::Bit)
        v.area = PlcArea::Coils;
    return v;
}

struct DecodeCase {
    const char *what;
    PlcVariable variable;
    QList<quint16> words;
    double value;
    // Empty for bits and 16-bit types, which have no second word to swap.
    std::optional<double> otherOrder;
};

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, ValueAndOtherOrder)
{
    const DecodeCase &c = GetParam();
    const PlcReading r = decodeReading(c.variable, c.words);
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
    ASSERT_TRUE(r.value.has_value()) << c.what;
    EXPECT_DOUBLE_EQ(*r.value, c.value) << c.what;
    // Both sides must agree on whether an other-order value exists before the two values are
    // compared.
    EXPECT_EQ(r.otherOrder.has_value(), c.otherOrder.has_value()) << c.what;
    if (r.otherOrder && c.otherOrder) {
        EXPECT_DOUBLE_EQ(*r.otherOrder, *c.otherOrder) << c.what;
    }
    EXPECT_EQ(r.raw, c.words) << c.what;
}

// 0x42F6E979 is 123.456 as a float; 0xE97942F6 is about -1.88e25.
INSTANTIATE_TEST_SUITE_P(
    Types, Decode,
    testing::Values(
        DecodeCase{"bit set", var(PlcType::Bit), {1}, 1, {}}, DecodeCase{"bit clear", var(PlcType::Bit), {0}, 0, {}},
        DecodeCase{"signed 16", var(PlcType::Int16), {0xFFFE}, -2, {}},
        DecodeCase{"unsigned 16", var(PlcType::UInt16), {0xFFFE}, 65534, {}},
        DecodeCase{"signed 16 with 1 decimal", var(PlcType::Int16, false, 1), {1234}, 123.4, {}},
        DecodeCase{"unsigned 16 with 3 decimals", var(PlcType::UInt16, false, 3), {65535}, 65.535, {}},
        DecodeCase{"signed 32 high word first", var(PlcType::Int32), {0xFFFF, 0xFFFE}, -2, double(qint32(0xFFFEFFFF))},
        DecodeCase{
            "signed 32 low word first", var(PlcType::Int32, true), {0xFFFE, 0xFFFF}, -2, double(qint32(0xFFFEFFFF))},
        DecodeCase{"unsigned 32 high word first, 2 decimals",
                   var(PlcType::UInt32, false, 2),
                   {0x0001, 0x0002},
                   655.38,
                   1310.73},
        DecodeCase{"unsigned 32 low word first", var(PlcType::UInt32, true), {0x0002, 0x0001}, 65538, 131073},
        DecodeCase{"float high word first, rounded to 2 decimals",
                   var(PlcType::Float, false, 2),
                   {0x42F6, 0xE979},
                   123.46,
                   std::round(double(std::bit_cast<float>(0xE97942F6u)))},
        DecodeCase{"float low word first, no decimals",
                   var(PlcType::Float, true),
                   {0xE979, 0x42F6},
                   123,
                   std::round(double(std::bit_cast<float>(0xE97942F6u)))}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(DecodeReading, AFloatThatIsNoNumberIsAnErrorThatKeepsTheRawWords)
{
    const PlcReading r = decodeReading(var(PlcType::Float), {0x7FC0, 0x0000});
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.value.has_value());
    EXPECT_EQ(r.raw, (QList<quint16>{0x7FC0, 0x0000}));
    ASSERT_TRUE(r.otherOrder.has_value()); // 0x00007FC0 is a tiny number, shown so the order can be judged
    // An exact match with 0 expects the tiny float to be rounded away at the variable's zero
    // decimals.
    EXPECT_DOUBLE_EQ(*r.otherOrder, 0);
}

TEST(DecodeReading, TheWrongNumberOfWordsIsAnError)
{
    // A float needs two words and a 16-bit value one; a missing word is refused in either case.
    EXPECT_FALSE(decodeReading(var(PlcType::Float), {0x42F6}).ok());
    EXPECT_FALSE(decodeReading(var(PlcType::Int16), {}).ok());
}

struct EncodeCase {
    const char *what;
    PlcVariable variable;
    double value;
    QList<quint16> words; // empty: refused
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, WordsInTheVariablesOrderOrRefused)
{
    const EncodeCase &c = GetParam();
    QString error;
    // encodeValue returns the words and sets error only when it refuses, so an empty error must
    // come with a non-empty result.
    EXPECT_EQ(encodeValue(c.variable, c.value, &error), c.words) << c.what;
    EXPECT_EQ(error.isEmpty(), !c.words.isEmpty()) << c.what;
    if (!c.words.isEmpty()) { // what is written reads back as the value
        const PlcReading back = decodeReading(c.variable, c.words);
        ASSERT_TRUE(back.value.has_value()) << c.what;
        // The round trip is compared within 1e-4 because a float cannot hold a value such as
        // 123.456 exactly.
        EXPECT_NEAR(*back.value, c.value, 1e-4) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, Encode,
    testing::Values(EncodeCase{"bit", var(PlcType::Bit), 1, {1}}, EncodeCase{"bit 2", var(PlcType::Bit), 2, {}},
                    EncodeCase{"signed 16 with decimal", var(PlcType::Int16, false, 1), -12.3, {quint16(-123)}},
                    EncodeCase{"signed 16 too large", var(PlcType::Int16, false, 1), 3276.8, {}},
                    EncodeCase{"unsigned 16 negative", var(PlcType::UInt16), -1, {}},
                    EncodeCase{"signed 32 low word first", var(PlcType::Int32, true), -2, {0xFFFE, 0xFFFF}},
                    EncodeCase{"unsigned 32 high word first", var(PlcType::UInt32), 65538, {0x0001, 0x0002}},
                    EncodeCase{"float high word first", var(PlcType::Float, false, 3), 123.456, {0x42F6, 0xE979}},
                    EncodeCase{"float low word first", var(PlcType::Float, true, 3), 123.456, {0xE979, 0x42F6}}),
    [](const auto &info) { return std::to_string(info.index); });

TEST(ReadingTexts, RawWordsValuesAndExceptions)
{
    // Raw words are four uppercase hex digits joined by a space, while a bit is shown as its
    // single digit.
    EXPECT_EQ(rawText(var(PlcType::Float), {0x42F6, 0xE979}), QStringLiteral("42F6 E979"));
    EXPECT_EQ(rawText(var(PlcType::Int16), {0x000A}), QStringLiteral("000A"));
    EXPECT_EQ(rawText(var(PlcType::Bit), {1}), QStringLiteral("1"));
    // valueText pads to the variable's decimals, so 1.5 with two decimals becomes 1.50.
    EXPECT_EQ(valueText(var(PlcType::Int16, false, 2), 1.5), QStringLiteral("1.50"));
    // The code is printed as two uppercase hex digits, and a code without a text of its own, such
    // as 0x42, gets the generic text.
    EXPECT_EQ(exceptionText(2), QString::fromUtf8("异常码02：非法数据地址"));
    EXPECT_EQ(exceptionText(0x0B), QString::fromUtf8("异常码0B：网关目标设备响应失败"));
    EXPECT_EQ(exceptionText(0x42), QString::fromUtf8("异常码42：未知异常"));
    EXPECT_EQ(silentStationText(3), QString::fromUtf8("站3没有应答"));
}

// The other word order's value as the readout shows it: a whole number to its last digit however large, a
// float of no sensible size in scientific notation.
TEST(ReadingTexts, TheOtherWordOrderShowsAWholeNumberWholeAndAStrayFloatInScientificNotation)
{
    // Whole-number types print every digit with exactly their decimals, so 0 at one decimal is
    // 0.0. Floats of extreme size switch to scientific notation, while 123.456 stays fixed at two
    // decimals.
    const struct {
        PlcVariable variable;
        double value;
        const char *text;
    } cases[] = {
        {var(PlcType::UInt32), 2258632705.0, "2258632705"},
        {var(PlcType::Int32, true), -2000000000.0, "-2000000000"},
        {var(PlcType::UInt32, false, 2), 22586327.05, "22586327.05"},
        {var(PlcType::Int32, false, 1), 0.0, "0.0"},
        {var(PlcType::Float), 3.4e38, "3.4e+38"},
        {var(PlcType::Float, false, 2), 1e-10, "1e-10"},
        {var(PlcType::Float, false, 2), 123.456, "123.46"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(otherOrderText(c.variable, c.value), QString::fromLatin1(c.text)) << c.text;
}

struct EntryCase {
    const char *what;
    unsigned registerType, dataType, station;
    quint16 address;
    bool readable;
};

class Entries : public testing::TestWithParam<EntryCase> {};

TEST_P(Entries, ReadableOrRefusedWithAReason)
{
    const EntryCase &c = GetParam();
    // A value-initialised record with each field set. Word order 1 must come out as lowWordFirst,
    // and the row 7 given to plcVariableOf must be carried through.
    TVariableRecord e{};
    e.setRegisterType(c.registerType);
    e.setDataType(c.dataType);
    e.setStationAddress(c.station);
    e.setRegisterAddress(c.address);
    e.setWordOrder(1);
    e.setDecimalPlaces(2);
    const PlcVariableCheck check = plcVariableOf(e, 7);
    EXPECT_EQ(check.variable.has_value(), c.readable) << c.what;
    EXPECT_EQ(check.problem.isEmpty(), c.readable) << c.what;
    if (check.variable) {
        EXPECT_EQ(check.variable->row, 7);
        EXPECT_EQ(check.variable->address, c.address);
        // Indexed by the register type value, so the lookup expects 0X, 1X, 3X and 4X to be
        // numbered 0 to 3, giving the Modbus read function codes 1, 2, 4 and 3.
        const int functions[] = {1, 2, 4, 3};
        EXPECT_EQ(readFunctionCode(check.variable->area), functions[c.registerType]);
        EXPECT_TRUE(check.variable->lowWordFirst);
        EXPECT_EQ(check.variable->decimals, 2);
    }
}

// A float occupies two registers, so at 65534 its second word is 65535, but at 65535 the second
// word would fall past the last address. Station 0 is refused, and register type 5 and data type 6
// are values outside the known ones.
INSTANTIATE_TEST_SUITE_P(Checks, Entries,
                         testing::Values(EntryCase{"coil", Reg0X, DataBit, 1, 5, true},
                                         EntryCase{"discrete input", Reg1X, DataBit, 1, 5, true},
                                         EntryCase{"input register", Reg3X, DataInt16, 1, 5, true},
                                         EntryCase{"holding float", Reg4X, DataFloat, 247, 65534, true},
                                         EntryCase{"float at the last address", Reg4X, DataFloat, 1, 65535, false},
                                         EntryCase{"bit in a register area", Reg4X, DataBit, 1, 5, false},
                                         EntryCase{"word in a bit area", Reg0X, DataInt16, 1, 5, false},
                                         EntryCase{"broadcast station", Reg4X, DataInt16, 0, 5, false},
                                         EntryCase{"damaged data type", Reg4X, 6, 1, 5, false},
                                         EntryCase{"damaged register type", 5, DataInt16, 1, 5, false}),
                         [](const auto &info) { return std::to_string(info.index); });

} // namespace
