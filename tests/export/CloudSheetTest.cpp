/*
 * Checks the cloud-sheet export of variable records: header gives the column titles, row turns one
 * record into cells, dataTypeName gives the type cell, and sheet puts the header first and then
 * one row per stored entry. Records come from makeEntry and append with designated initializers,
 * so each test sets only the fields it varies. The cases pin the type-name rule, the settings and
 * period cells, the decoding of GBK-stored names and units, and how far sheet reads into the entry
 * storage.
 */
#include "CloudSheet.h"
#include "TestEntries.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the expected cells in the order given, passing each literal through u so they compare
// with the exported texts.
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << u(t);
    return out;
}

} // namespace

TEST(CloudSheet, HeaderHasTheTenTitles)
{
    // The order of these titles is the column order every row follows; the tests below address
    // cells by index against it: 0 name, 1 unit, 2 type, 3 access, 4 safety, 5 storage, 6 period.
    EXPECT_EQ(cloudsheet::header(), texts({"变量名称", "变量单位", "数据类型", "读写类型", "启用安全配置", "存储方式",
                                           "采集周期", "波动上限", "波动下限", "条件表达式"}));
}

// One type-cell case: the record's data-type code, its decimal count, and the text expected in the
// type cell.
struct TypeCase {
    unsigned dataType;
    unsigned decimals;
    const char *expected;
};

class CloudSheetType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(CloudSheetType, DecimalsComeBeforeTheDataType)
{
    // Both dataTypeName and cell 2 of row are checked, so the row is known to take its type cell
    // from the same rule. Trace: DataInt16 with 2 decimals gives float32, because a nonzero
    // decimal count wins over the code.
    const TypeCase c = GetParam();
    const TVariableRecord entry = makeEntry({.dataType = c.dataType, .decimals = c.decimals});
    EXPECT_EQ(cloudsheet::dataTypeName(entry), u(c.expected));
    EXPECT_EQ(cloudsheet::row(entry).at(2), u(c.expected));
}

// With zero decimals each named code maps to its own text; the last case shows the decimal count
// is tested before the code is looked up, since an unnamed code with decimals still gives float32.
INSTANTIATE_TEST_SUITE_P(Cases, CloudSheetType,
                         ::testing::Values(TypeCase{DataBit, 0, "bool"}, TypeCase{DataInt16, 0, "int16"},
                                           TypeCase{DataUInt16, 0, "uint16"}, TypeCase{DataInt32, 0, "int32"},
                                           TypeCase{DataUInt32, 0, "uint32"},
                                           // a float is a float, with or without decimals
                                           TypeCase{DataFloat, 0, "float32"}, TypeCase{DataFloat, 2, "float32"},
                                           TypeCase{DataInt16, 2, "float32"}, TypeCase{DataBit, 4, "float32"},
                                           TypeCase{DataUInt32, 1, "float32"},
                                           // codes no editor produces have no platform name
                                           TypeCase{6, 0, ""}, TypeCase{7, 0, ""}, TypeCase{7, 3, "float32"}));

// One settings case: the three flag bytes and the period text set on the record, then the expected
// texts of cells 3 to 6.
struct SettingsCase {
    quint8 readWrite, safeConfig, storeMode;
    const char *period;
    const char *access, *safety, *storage, *periodCell;
};

class CloudSheetSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(CloudSheetSettings, AccessSafetyStorageAndPeriod)
{
    const SettingsCase c = GetParam();
    const QStringList row = cloudsheet::row(makeEntry(
        {.readWrite = c.readWrite, .safeConfig = c.safeConfig, .storeMode = c.storeMode, .period = c.period}));
    // The size is asserted first so the at() calls below never index past the row; cells 7 to 9
    // must be empty whatever the settings.
    ASSERT_EQ(row.size(), cloudsheet::ColumnCount);
    EXPECT_EQ(row.at(3), u(c.access));
    EXPECT_EQ(row.at(4), u(c.safety));
    EXPECT_EQ(row.at(5), u(c.storage));
    EXPECT_EQ(row.at(6), u(c.periodCell));
    EXPECT_EQ(row.mid(7), QStringList({QString(), QString(), QString()}));
}

// The period cell is filled only when storage is on and the period is non-empty: the second case
// has a period but no storage and gets an empty cell. The period text is not checked for digits,
// so abc and an eight-digit period get the suffix unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, CloudSheetSettings,
                         ::testing::Values(SettingsCase{1, 1, 1, "5", "可读可写", "启用", "存储", "5分钟"},
                                           SettingsCase{0, 0, 0, "5", "只读", "不启用", "不存储", ""},
                                           SettingsCase{0, 1, 1, "abc", "只读", "启用", "存储", "abc分钟"},
                                           SettingsCase{1, 0, 1, "12345678", "可读可写", "不启用", "存储",
                                                        "12345678分钟"},
                                           SettingsCase{1, 0, 0, "", "可读可写", "不启用", "不存储", ""},
                                           // any value other than 0 counts as set, as a damaged file may hold
                                           SettingsCase{2, 255, 7, "1", "可读可写", "启用", "存储", "1分钟"}));

TEST(CloudSheet, NameAndUnitAreDecodedFromGbk)
{
    const TVariableRecord entry = makeEntry({.name = "温度A", .unit = "摄氏度"});
    // The stored name must be the GBK bytes, which row has to decode back. The literal is split
    // because a hex escape keeps reading hex digits, so a joined A would become part of the last
    // escape.
    ASSERT_EQ(entry.VarName.text(), QByteArray("\xCE\xC2\xB6\xC8"
                                               "A"));
    const QStringList row = cloudsheet::row(entry);
    EXPECT_EQ(row.at(0), u("温度A"));
    EXPECT_EQ(row.at(1), u("摄氏度"));
}

TEST(CloudSheet, SheetIsHeaderThenEntriesUpToCount)
{
    VariableTable table;
    // An empty table still yields the header row, so sheet never returns an empty list.
    EXPECT_EQ(cloudsheet::sheet(table), QList<QStringList>{cloudsheet::header()});

    append(table, {.name = "A", .unit = "m", .dataType = DataUInt16, .readWrite = 1});
    append(table, {.name = "B", .dataType = DataFloat, .decimals = 1, .storeMode = 1, .period = "10"});
    // Entries[2] is filled but Count is 2 after the two appends, so sheet must stop at Count and
    // ignore it; the expected size 3 is the header plus two rows.
    table.Entries[2] = makeEntry({.name = "beyond count"});
    const QList<QStringList> sheet = cloudsheet::sheet(table);
    ASSERT_EQ(sheet.size(), 3);
    // A has no storage, so its period cell stays empty; B stores with period 10 and gets it with
    // the suffix, and its one decimal makes its type float32.
    EXPECT_EQ(sheet.at(1), texts({"A", "m", "uint16", "可读可写", "不启用", "不存储", "", "", "", ""}));
    EXPECT_EQ(sheet.at(2), texts({"B", "", "float32", "只读", "不启用", "存储", "10分钟", "", "", ""}));
}

TEST(CloudSheet, CountBeyondTheStorageStopsAtTheStorage)
{
    auto table = std::make_unique<VariableTable>();
    table->Count = 65535; // as a damaged project file could claim
    // Count is held to VariableTable::Capacity: the result is the header plus one row per stored
    // entry, and no read goes past Entries.
    EXPECT_EQ(cloudsheet::sheet(*table).size(), VariableTable::Capacity + 1);
}
