// The variable rules: a draft checked against the table, the record it gives, and the table operations.
#include "VariableRules.h"
#include "TestRecords.h"
#include "Utf8.h"

#include <gtest/gtest.h>

using testrecords::markedEntry;
using testrecords::sameBytes;

namespace {

// A zeroed record with a name and station 1, which lies inside the station range the draft check
// accepts.
TVariableRecord entryNamed(const char *name)
{
    TVariableRecord e{};
    e.setStationAddress(1);
    e.VarName.setText(name);
    return e;
}

VariableTable tableWith(std::initializer_list<const char *> names)
{
    // Names go in order from entry 0, with Count raised for each one.
    VariableTable t;
    for (const char *name : names)
        t.Entries[t.Count++] = entryNamed(name);
    return t;
}

// A fresh dialog's draft with a valid station address.
VariableDraft validDraft()
{
    VariableDraft d;
    // Only the station is set, so every other field keeps the draft's defaults, and the "defaults"
    // case shows those pass.
    d.station = QStringLiteral("1");
    return d;
}

struct DraftCase {
    const char *what;
    // change edits a valid draft. accepted says whether the check must pass. When title is null,
    // the problem must be a failed number conversion whose text notAnIntegerText builds from text.
    void (*change)(VariableDraft &);
    bool accepted;
    DraftField field;
    const char *title; // nullptr for a conversion failure
    const char *text;  // for a conversion failure: the text the failure names
};

void PrintTo(const DraftCase &c, std::ostream *os)
{
    *os << c.what;
}

class DraftCheckTest : public ::testing::TestWithParam<DraftCase> {};

} // namespace

TEST_P(DraftCheckTest, FirstFailingCheckIsReported)
{
    const DraftCase &c = GetParam();
    const VariableTable table = tableWith({"D1", "x"});
    VariableDraft d = validDraft();
    c.change(d);
    // Index -1 checks the draft as a new variable against the table holding "D1" and "x", with
    // markedEntry as the record it is written over.
    const VariableCheck check = checkVariableDraft(d, table, -1, markedEntry());
    ASSERT_EQ(check.ok(), c.accepted);
    // A passing check has no problem and a failing one has exactly one, the first check that
    // failed, with its field, title and text.
    ASSERT_EQ(check.problem.has_value(), !c.accepted);
    if (c.accepted)
        return;
    EXPECT_EQ(check.problem->field, c.field);
    if (c.title) {
        EXPECT_EQ(check.problem->title, u(c.title));
        EXPECT_EQ(check.problem->text, u(c.text));
    } else {
        EXPECT_TRUE(check.problem->title.isEmpty());
        EXPECT_EQ(check.problem->text, notAnIntegerText(u(c.text)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DraftCheckTest,
    ::testing::Values(
        DraftCase{"defaults", [](VariableDraft &) {}, true, {}, nullptr, ""},
        DraftCase{"address 65535, station 255",
                  [](VariableDraft &d) {
                      // The top of each accepted range.
                      d.address = QStringLiteral("65535");
                      d.station = QStringLiteral("255");
                  },
                  true, {}, nullptr, ""},
        DraftCase{"address 65536", [](VariableDraft &d) { d.address = QStringLiteral("65536"); }, false,
                  DraftField::Address, "变量地址错误！", "变量地址超过范围，请修改！"},
        DraftCase{"address -1", [](VariableDraft &d) { d.address = QStringLiteral("-1"); }, false,
                  DraftField::Address, "变量地址错误！", "变量地址超过范围，请修改！"},
        DraftCase{"address 12a", [](VariableDraft &d) { d.address = QStringLiteral("12a"); }, false,
                  DraftField::Address, nullptr, "12a"},
        DraftCase{"address empty", [](VariableDraft &d) { d.address.clear(); }, false, DraftField::Address, nullptr,
                  ""},
        DraftCase{"address past int", [](VariableDraft &d) { d.address = QStringLiteral("99999999999"); }, false,
                  DraftField::Address, nullptr, "99999999999"},
        DraftCase{"station 0", [](VariableDraft &d) { d.station = QStringLiteral("0"); }, false, DraftField::Station,
                  "站地址错误！", "站地址超过范围，请修改！"},
        DraftCase{"station 256", [](VariableDraft &d) { d.station = QStringLiteral("256"); }, false,
                  DraftField::Station, "站地址错误！", "站地址超过范围，请修改！"},
        DraftCase{"station x1", [](VariableDraft &d) { d.station = QStringLiteral("x1"); }, false,
                  DraftField::Station, nullptr, "x1"},
        DraftCase{"address before station",
                  [](VariableDraft &d) {
                      // Both fields are bad and the address is reported, so the address is checked
                      // before the station. The name and unit cases below test order the same way.
                      d.address = QStringLiteral("70000");
                      d.station = QStringLiteral("0");
                  },
                  false, DraftField::Address, "变量地址错误！", "变量地址超过范围，请修改！"},
        DraftCase{"empty name", [](VariableDraft &d) { d.name.clear(); }, false, DraftField::Name, "变量名称错误！",
                  "变量名称不允许为空，请修改！"},
        DraftCase{"name before station",
                  [](VariableDraft &d) {
                      d.name.clear();
                      d.station = QStringLiteral("0");
                  },
                  false, DraftField::Name, "变量名称错误！", "变量名称不允许为空，请修改！"},
        DraftCase{"name past its field", [](VariableDraft &d) { d.name = QString(20, QLatin1Char('a')); }, false,
                  DraftField::Name, "变量名称错误！", "变量名称过长或含有无法保存的字符，请修改！"},
        DraftCase{"name without GBK form", [](VariableDraft &d) { d.name = u("\xF0\x9F\x98\x80"); }, false,
                  DraftField::Name, "变量名称错误！", "变量名称过长或含有无法保存的字符，请修改！"},
        DraftCase{"name taken", [](VariableDraft &d) { d.name = QStringLiteral("D1"); }, false, DraftField::Name,
                  "变量名称错误！", "变量名称已经存在，请修改！"},
        DraftCase{"names are case-sensitive", [](VariableDraft &d) { d.name = QStringLiteral("d1"); }, true, {},
                  nullptr, ""},
        DraftCase{"unit past its field", [](VariableDraft &d) { d.unit = u("一二三四五六七八九十"); }, false,
                  DraftField::Unit, "变量单位错误！", "变量单位过长或含有无法保存的字符，请修改！"},
        DraftCase{"period past its field", [](VariableDraft &d) { d.period = QString(10, QLatin1Char('9')); }, false,
                  DraftField::Period, "采集周期错误！", "采集周期过长或含有无法保存的字符，请修改！"},
        DraftCase{"unit before period",
                  [](VariableDraft &d) {
                      d.unit = QString(20, QLatin1Char('u'));
                      d.period = QString(10, QLatin1Char('9'));
                  },
                  false, DraftField::Unit, "变量单位错误！", "变量单位过长或含有无法保存的字符，请修改！"}));

// An optional sign, then ASCII digits only, fitting in int: 2147483647 passes and 2147483648
// fails. Spaces, a trailing newline, a fullwidth digit, a lone sign, a second sign, hex and
// decimals are all refused.
TEST(WholeNumber, ReadsSignAndDigitsOnly)
{
    EXPECT_EQ(parseWholeNumber(QStringLiteral("0")), 0);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("+17")), 17);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("-5")), -5);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("2147483647")), 2147483647);
    for (const char *bad : {"", " 1", "1 ", "1.0", "0x10", "2147483648", "--1", "１", "+", "-", "12\n", "1+2"})
        EXPECT_FALSE(parseWholeNumber(QString::fromUtf8(bad)).has_value()) << bad;
}

// The name edit's pattern and the plain check that sheets, series and maps use are one rule.
TEST(NameRule, ThePatternAndThePlainCheckAgree)
{
    // Besides ASCII letters and digits, the names try a space, an underscore, a hyphen, a newline
    // at either end, Chinese, fullwidth and accented letters, and the ASCII characters just before
    // and after the letter and digit ranges. A difference at any of these edges would show here.
    for (const char *name :
         {"", "Tag1", "ABCxyz0189", "Tag 1", "Tag_1", "Tag1\n", "\nTag1", "温度", "Ｔａｇ", "é", "Tag-1", "@[`{/:"}) {
        const QString text = QString::fromUtf8(name);
        // Both forms must give the same verdict for each name.
        EXPECT_EQ(hasOnlyNameCharacters(text), nameCharacters().match(text).hasMatch()) << name;
    }
}

TEST(VariableDraft, RenamingKeepsItsOwnNameFree)
{
    // Editing index 1 with its own record: its current name "Level" is no clash, but taking the
    // name of entry 0 is.
    const VariableTable table = tableWith({"D1", "Level"});
    VariableDraft d = draftOf(table.Entries[1]);
    EXPECT_TRUE(checkVariableDraft(d, table, 1, table.Entries[1]).ok()) << "its own name is no clash";
    d.name = QStringLiteral("D1");
    const VariableCheck clash = checkVariableDraft(d, table, 1, table.Entries[1]);
    ASSERT_FALSE(clash.ok());
    EXPECT_EQ(clash.problem->text, u("变量名称已经存在，请修改！"));
}

TEST(VariableDraft, FreshDraftWritesOnlyItsFieldsOverTheBase)
{
    // Empty table, new variable, marked base: wherever the draft writes nothing, the base's bytes
    // show through.
    const VariableCheck check = checkVariableDraft(validDraft(), VariableTable{}, -1, markedEntry());
    ASSERT_TRUE(check.ok());
    const TVariableRecord &e = *check.record;
    // A fresh draft stores station 1, register type, data type, address and decimals 0, word order
    // 1, name "D", empty unit and period "5".
    EXPECT_EQ(e.StationAddress(), 1u);
    EXPECT_EQ(e.RegisterType(), 0u);
    EXPECT_EQ(e.DataType(), 0u);
    EXPECT_EQ(e.RegisterAddress(), 0u);
    EXPECT_EQ(e.DecimalPlaces(), 0u);
    EXPECT_EQ(e.WordOrder(), 1u);
    EXPECT_EQ(e.VarName.text(), QByteArray("D"));
    EXPECT_EQ(e.ReadWrite, 0);
    EXPECT_EQ(e.SafeConfig, 0);
    EXPECT_EQ(e.StoreMode, 0);
    EXPECT_EQ(e.VarUnit.text(), QByteArray());
    EXPECT_EQ(e.Period.text(), QByteArray("5"));
    // Spare bits and the bytes after a terminator stay as the base has them.
    EXPECT_EQ(e.packedWord() & 0xC000u, 0xC000u);
    EXPECT_EQ(e.PackedByte & 0xE0u, 0xE0u);
    EXPECT_EQ(quint8(e.VarName.bytes[2]), 0xEE);
    EXPECT_EQ(quint8(e.Period.bytes[5]), 0xEE);
}

TEST(VariableDraft, RecordToDraftAndBackIsTheSameRecord)
{
    TVariableRecord e = entryNamed("Flow2");
    e.setStationAddress(200);
    e.setRegisterType(Reg4X);
    e.setDataType(DataFloat);
    e.setRegisterAddress(65535);
    e.setDecimalPlaces(2);
    e.setWordOrder(0);
    e.ReadWrite = 1;
    e.SafeConfig = 1;
    e.StoreMode = 1;
    e.VarUnit.setText("\xC3\xD7/\xC3\xEB"); // 米/秒
    e.Period.setText("60");
    // Every field is set away from its default, and draftOf shows the register and data types as
    // the indexes 3 and 5.
    const VariableDraft d = draftOf(e);
    EXPECT_EQ(d.station, QStringLiteral("200"));
    EXPECT_EQ(d.registerType, 3);
    EXPECT_EQ(d.dataType, 5);
    EXPECT_EQ(d.address, QStringLiteral("65535"));
    EXPECT_EQ(d.decimalPlaces, 2);
    EXPECT_EQ(d.wordOrder, 0);
    EXPECT_EQ(d.unit, u("米/秒"));
    EXPECT_EQ(d.period, QStringLiteral("60"));
    // With the record itself as base, sameBytes shows that turning the draft back into a record
    // rebuilds every byte.
    const VariableCheck check = checkVariableDraft(d, VariableTable{}, -1, e);
    ASSERT_TRUE(check.ok());
    EXPECT_TRUE(sameBytes(*check.record, e));
}

TEST(VariableDraft, CodesOnlyADamagedFileHoldsSelectNothingAndAreKept)
{
    TVariableRecord e = entryNamed("X");
    e.setRegisterType(6);
    e.setDataType(7);
    e.setDecimalPlaces(11);
    e.ReadWrite = 2;
    // Register type 6, data type 7 and decimals 11 have no choice, so each gives -1, and ReadWrite
    // 2 shows as 1. Written back, the -1 fields keep the base's codes while the changed address 13
    // and ReadWrite 1 are stored.
    VariableDraft d = draftOf(e);
    EXPECT_EQ(d.registerType, -1);
    EXPECT_EQ(d.dataType, -1);
    EXPECT_EQ(d.decimalPlaces, -1);
    EXPECT_EQ(d.readWrite, 1);
    d.address = QStringLiteral("13");
    const VariableCheck check = checkVariableDraft(d, VariableTable{}, -1, e);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.record->RegisterType(), 6u);
    EXPECT_EQ(check.record->DataType(), 7u);
    EXPECT_EQ(check.record->DecimalPlaces(), 11u);
    EXPECT_EQ(check.record->RegisterAddress(), 13u);
    EXPECT_EQ(check.record->ReadWrite, 1);
}

TEST(VariableTableOperations, AppendReplaceAndRemoveWithCompaction)
{
    VariableTable t;
    t.Entries[0] = markedEntry(0x11);
    // With Count 0 the base is entry 0 as it stands, so a new variable is written over whatever
    // bytes that free slot holds.
    EXPECT_TRUE(sameBytes(newEntryBase(t), markedEntry(0x11))) << "a new entry is written over the free slot";
    for (const char *name : {"A", "B", "C"})
        ASSERT_TRUE(appendVariable(t, entryNamed(name)));
    ASSERT_EQ(t.Count, 3);

    EXPECT_TRUE(replaceVariable(t, 1, entryNamed("B2")));
    EXPECT_EQ(t.Entries[1].VarName.text(), QByteArray("B2"));
    // Only indexes 0 to Count-1 can be replaced: 3 equals Count, and -1 is below the range.
    EXPECT_FALSE(replaceVariable(t, 3, entryNamed("Z")));
    EXPECT_FALSE(replaceVariable(t, -1, entryNamed("Z")));

    // Removing shifts the later entries down one place and lowers Count. An out-of-range index is
    // refused and leaves Count alone.
    ASSERT_TRUE(removeVariable(t, 0));
    EXPECT_EQ(t.Count, 2);
    EXPECT_EQ(t.Entries[0].VarName.text(), QByteArray("B2"));
    EXPECT_EQ(t.Entries[1].VarName.text(), QByteArray("C"));
    EXPECT_EQ(t.Entries[2].VarName.text(), QByteArray("C")) << "the last entry keeps its bytes beyond Count";
    EXPECT_FALSE(removeVariable(t, 2));
    EXPECT_FALSE(removeVariable(t, -1));
    EXPECT_EQ(t.Count, 2);
}

TEST(VariableTableOperations, FullStorageTakesNoMore)
{
    VariableTable t;
    // Count is set to Capacity without filling the entries, which is enough for appendVariable to
    // refuse and keep Count.
    t.Count = VariableTable::Capacity;
    EXPECT_FALSE(appendVariable(t, entryNamed("A")));
    EXPECT_EQ(t.Count, VariableTable::Capacity);
}

TEST(VariableTableOperations, ANewVariableStartsAtTheSelectedOrTheLastStation)
{
    VariableTable table{};
    // A selected entry in range gives its station. No selection or an out-of-range index falls
    // back to the last entry's station, and station 0 becomes 1 either way: stations 4, 9 and 0
    // give 4, 9, then 1 for the rest.
    EXPECT_EQ(newVariableStation(table, -1), 1u); // empty: 1, never 0
    for (unsigned station : {4u, 9u, 0u}) {
        table.Entries[size_t(table.Count)].setStationAddress(station);
        ++table.Count;
    }
    const struct {
        int selected;
        unsigned expected;
    } cases[] = {{0, 4}, {1, 9}, {2, 1}, {-1, 1}, {3, 1}, {99, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(newVariableStation(table, c.selected), c.expected) << c.selected;
    // Now the last entry in use has station 9. The third entry stays beyond Count and is ignored.
    table.Count = 2; // the last entry's station when none is selected
    EXPECT_EQ(newVariableStation(table, -1), 9u);
    EXPECT_EQ(newVariableStation(table, 5), 9u);
}
