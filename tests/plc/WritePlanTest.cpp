// A test value: which variables may be written, the value in the variable's terms turned into words and a
// frame, and the refusals with the range.
#include "WritePlan.h"
#include "TestEntries.h"

#include <gtest/gtest.h>

namespace {

// Describes the variable for one case. The defaults are a writable Reg4X DataInt16 entry with no
// decimals, high word first and no unit. Aggregate initialisation fills fields in declaration
// order, so a case lists only the leading fields it changes: {Reg4X, DataFloat, 3, true} sets the
// word order but keeps readWrite 1 and no unit.
struct WriteEntry {
    unsigned registerType = Reg4X;
    unsigned dataType = DataInt16;
    unsigned decimals = 0;
    bool lowWordFirst = false;
    // 1 lets the variable be written; the refusal case named "read only" sets 0 here.
    quint8 readWrite = 1;
    const char *unit = "";
};

// Builds the record planWrite receives. makeEntry fills the type fields, then the register type
// and word order are set (1 when the low word comes first). Station 1 and register address 100 are
// fixed, which is why every expected frame begins 01, a function code, then 00 64.
TVariableRecord entryOf(const WriteEntry &w)
{
    EntryFields f;
    f.dataType = w.dataType;
    f.decimals = w.decimals;
    f.readWrite = w.readWrite;
    f.unit = w.unit;
    TVariableRecord r = makeEntry(f);
    r.setRegisterType(w.registerType);
    r.setWordOrder(w.lowWordFirst ? 1 : 0);
    r.setStationAddress(1);
    r.setRegisterAddress(100);
    return r;
}

// The expected frame is the whole text frameText prints, CRC included. value is the text a user
// would type, unit and all.
struct EncodeCase {
    const char *what;
    WriteEntry entry;
    const char *value;
    const char *frame; // station 1, address 100
};

class WriteFrames : public testing::TestWithParam<EncodeCase> {};

// Worked numbers: 12.5 with one decimal becomes the word 125, sent as 00 7D with function code 06.
// 3.07 with two decimals becomes 307, sent as 01 33. -2 becomes FF FE. The uint32 65537 splits
// into the high word 0001 and the low word 0001 behind function code 10. For the float, low word
// first swaps the two register words, so 42 F6 E9 79 becomes E9 79 42 F6.
TEST_P(WriteFrames, AreTheValueInTheVariablesTermsByTypeAndWordOrder)
{
    QString error;
    // The row passed here is 0; only the last test checks that the row is carried into the plan.
    const auto plan = planWrite(entryOf(GetParam().entry), 0, QString::fromUtf8(GetParam().value), &error);
    ASSERT_TRUE(plan) << error.toStdString();
    EXPECT_EQ(frameText(plan->frame), QString::fromLatin1(GetParam().frame));
}

// The CRCs were worked out with a separate Modbus CRC-16 (Python), not with the code under test.
INSTANTIATE_TEST_SUITE_P(
    Types, WriteFrames,
    testing::Values(
        EncodeCase{"coil on", {Reg0X, DataBit}, "1", "01 05 00 64 FF 00 CD E5"},
        EncodeCase{"coil off", {Reg0X, DataBit}, "0", "01 05 00 64 00 00 8C 15"},
        EncodeCase{"int16 with a decimal", {Reg4X, DataInt16, 1}, "12.5", "01 06 00 64 00 7D 08 34"},
        EncodeCase{"negative int16", {Reg4X, DataInt16, 0}, "-2", "01 06 00 64 FF FE 08 65"},
        EncodeCase{
            "the unit after the value", {Reg4X, DataUInt16, 2, false, 1, "℃"}, "3.07 ℃", "01 06 00 64 01 33 89 90"},
        EncodeCase{"float high word first", {Reg4X, DataFloat, 3}, "123.456", "01 10 00 64 00 02 04 42 F6 E9 79 8E 4C"},
        EncodeCase{
            "float low word first", {Reg4X, DataFloat, 3, true}, "123.456", "01 10 00 64 00 02 04 E9 79 42 F6 A1 17"},
        EncodeCase{
            "uint32 high word first", {Reg4X, DataUInt32, 0}, "65537", "01 10 00 64 00 02 04 00 01 00 01 64 74"}),
    [](const testing::TestParamInfo<EncodeCase> &info) {
        // gtest accepts only letters, digits and underscores in names, so every other character
        // becomes an underscore: "coil on" becomes coil_on.
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// reasonContains is matched with contains, so a case pins only the part of the message that names
// the reason or the allowed range.
struct RefusalCase {
    const char *what;
    WriteEntry entry;
    const char *value;
    const char *reasonContains;
};

class WriteRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(WriteRefusals, NameTheReason)
{
    QString error;
    // A refusal returns an empty plan and leaves the reason in error. For int16 with one decimal
    // the range is -3276.8 to 3276.7, because 3276.8 would need the word 32768. 12.55 has more
    // decimals than the variable keeps and gets the same range message.
    EXPECT_FALSE(planWrite(entryOf(GetParam().entry), 0, QString::fromUtf8(GetParam().value), &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reasonContains))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, WriteRefusals,
    testing::Values(RefusalCase{"read only", {Reg4X, DataInt16, 0, false, 0}, "1", "只读"},
                    RefusalCase{"discrete input", {Reg1X, DataBit}, "1", "1X、3X"},
                    RefusalCase{"input register", {Reg3X, DataInt16}, "1", "1X、3X"},
                    RefusalCase{"int16 with a decimal too big", {Reg4X, DataInt16, 1}, "3276.8", "-3276.8 到 3276.7"},
                    RefusalCase{"uint16 negative", {Reg4X, DataUInt16}, "-1", "0 到 65535"},
                    RefusalCase{"more decimals than the variable", {Reg4X, DataInt16, 1}, "12.55", "-3276.8 到 3276.7"},
                    RefusalCase{"int32 out of range", {Reg4X, DataInt32}, "2147483648", "2147483647"},
                    RefusalCase{"a half for a whole number", {Reg4X, DataInt32}, "1000000.5", "小数位数"},
                    RefusalCase{"float with more decimals", {Reg4X, DataFloat, 2}, "123.456", "小数位数"},
                    RefusalCase{"float that cannot keep it", {Reg4X, DataFloat, 0}, "16777217", "浮点数"},
                    RefusalCase{"a bit other than 0 or 1", {Reg0X, DataBit}, "2", "0 或 1"},
                    RefusalCase{"no number", {Reg4X, DataInt16}, "abc", "不是数值"},
                    RefusalCase{"float beyond its range", {Reg4X, DataFloat}, "1e39", "3.402823e+38"},
                    RefusalCase{"another unit", {Reg4X, DataInt16, 0, false, 1, "℃"}, "12 kPa", "不是数值"}),
    [](const testing::TestParamInfo<RefusalCase> &info) {
        // Same naming rule as the encoding cases.
        std::string name;
        for (const char *c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(WritePlan, FunctionCodeAndReadBackValue)
{
    QString error;
    // Row 7 and the text "-12.5" go in; the plan should keep the row, the parsed value and the
    // function code for one 16-bit register.
    const auto plan = planWrite(entryOf({Reg4X, DataInt16, 1}), 7, QStringLiteral("-12.5"), &error);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->functionCode(), 6);
    // -12.5 with one decimal is the word -125, which as quint16 is 65411.
    EXPECT_EQ(plan->words, (QList<quint16>{quint16(-125)}));
    EXPECT_EQ(plan->variable.row, 7);
    EXPECT_DOUBLE_EQ(plan->value, -12.5);
}

} // namespace
