// A series of variables from one template: stepped addresses, numbered names, every problem at once.
#include "VariableSeries.h"
#include "Gbk.h"
#include "RowTexts.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A template as the New dialog would hold it: a 32-bit word register with a stored period.
VariableDraft pattern(const char *name = "Temp", const char *address = "100")
{
    // Every shared setting here appears unchanged in each row of the series test: station 3, a 4X
    // register with 32-bit signed data, two decimal places, word order 0 (shown as high word
    // first), read-write, stored with a period of 10. Only the name and the address come from the
    // parameters.
    VariableDraft d;
    d.station = QStringLiteral("3");
    d.registerType = int(Reg4X);
    d.dataType = int(DataInt32);
    d.address = QString::fromLatin1(address);
    d.decimalPlaces = 2;
    d.wordOrder = 0;
    d.name = QString::fromLatin1(name);
    d.readWrite = 1;
    d.storeMode = 1;
    d.unit = u("℃");
    d.period = QStringLiteral("10");
    return d;
}

// Each name goes through the same check a new variable gets, and only a passing record is
// appended. A refused name fails the calling test and is left out of the table instead of being
// forced in.
std::unique_ptr<VariableTable> tableWith(const QStringList &names)
{
    auto table = std::make_unique<VariableTable>();
    // The table starts empty explicitly, so the count after the loop equals the number of names
    // that passed the check.
    table->Count = 0;
    for (const QString &name : names) {
        VariableDraft d = pattern();
        d.name = name;
        const VariableCheck c = checkVariableDraft(d, *table, -1, TVariableRecord{});
        EXPECT_TRUE(c.ok()) << name.toStdString();
        if (c.ok())
            appendVariable(*table, *c.record);
    }
    return table;
}

} // namespace

TEST(VariableSeries, RegisterWidthOfEachDataType)
{
    // These are the expected register counts, indexed by data type number 0 to 5. Bit and 16-bit
    // types take one register; 32-bit types and float take two.
    const int widths[] = {1, 1, 1, 2, 2, 2}; // bit, 16-bit signed and unsigned, 32-bit signed and unsigned, float
    for (int type = 0; type < 6; ++type)
        EXPECT_EQ(variableseries::registerWidth(type), widths[type]) << type;
}

TEST(VariableSeries, StepsTheAddressAndNumbersTheNameKeepingEverythingElse)
{
    // The table holds one unrelated entry. After make its Count must still be 1, which shows that
    // make only reads the table.
    const auto table = tableWith({u("Other")});
    // Three entries with step 2 from address 100 give 100, 102 and 104, named Temp1, Temp2 and
    // Temp3.
    const variableworkbook::Import series = variableseries::make(pattern(), 3, 2, *table);
    ASSERT_TRUE(series.ok()) << series.problems.join(u("\n")).toStdString();
    ASSERT_EQ(series.entries.size(), 3);
    const QStringList rows[] = {
        {"3", u("有符号32位"), "4X(D)100", "2", u("高位前低位后"), "Temp1", u("℃"), u("读写"), u("不启用"), u("存储"),
         u("10分钟")},
        {"3", u("有符号32位"), "4X(D)102", "2", u("高位前低位后"), "Temp2", u("℃"), u("读写"), u("不启用"), u("存储"),
         u("10分钟")},
        {"3", u("有符号32位"), "4X(D)104", "2", u("高位前低位后"), "Temp3", u("℃"), u("读写"), u("不启用"), u("存储"),
         u("10分钟")},
    };
    // The rows are compared through the list's display texts, so every shared column is checked as
    // the user would see it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(variableRowTexts(series.entries.at(i)), rows[i]) << i;
    EXPECT_EQ(table->Count, 1) << "the table itself is left alone";
}

TEST(VariableSeries, ANameEndingInANumberGoesOnFromIt)
{
    // A name without trailing digits gets 1, 2, 3 appended. Trailing digits are counted on from,
    // keeping leading zeros while they fit (T09 to T10) and growing when needed (99 to 100). A1B
    // has no trailing digits, so it gets a suffix. A digit run as long as the last case's is
    // treated like no number: the suffix is appended.
    const struct {
        const char *pattern;
        QStringList names; // entries 1, 2, 3
    } cases[] = {
        {"Temp", {"Temp1", "Temp2", "Temp3"}},
        {"Temp5", {"Temp5", "Temp6", "Temp7"}},
        {"T09", {"T09", "T10", "T11"}},
        {"T0", {"T0", "T1", "T2"}},
        {"99", {"99", "100", "101"}},
        {"A1B", {"A1B1", "A1B2", "A1B3"}},
        {"T9999999999999999", {"T99999999999999991", "T99999999999999992", "T99999999999999993"}},
    };
    for (const auto &c : cases) {
        // The trace puts the pattern into every failure from the inner loop.
        SCOPED_TRACE(c.pattern);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(variableseries::numberedName(QString::fromLatin1(c.pattern), n), c.names.at(n - 1));
    }
}

TEST(VariableSeries, EveryProblemIsListedAndNothingIsMade)
{
    // In each case make must return exactly the listed problems and no entries. For example, 65533
    // with step 2 gives 65533, 65535 and 65537, and only the third is out of range, so the message
    // names entry 3 and T3. In another case 120 existing plus 9 new gives 129, one more than the
    // 128 allowed.
    const struct {
        const char *what;
        VariableDraft pattern;
        int count, step;
        QStringList existing;
        QStringList problems;
    } cases[] = {
        {"the last address past the register range",
         pattern("T", "65533"),
         3,
         2,
         {},
         {u("第 3 个变量（T3），“变量地址”：变量地址超过范围，请修改！")}},
        {"names the table or the series already has",
         pattern("T"),
         3,
         1,
         {u("T2")},
         {u("第 2 个变量（T2），“变量名称”：变量名称已经存在，请修改！")}},
        {"a numbered name longer than the name edit takes",
         pattern("ABCDEFGHI"),
         10,
         1,
         {},
         {u("第 10 个变量（ABCDEFGHI10），“变量名称”：变量名称超过 10 个字符，请修改！")}},
        {"a shared setting is named once",
         [] {
             // Station 0 is out of range. Every entry shares it, so the problem is reported once,
             // without an entry number.
             VariableDraft d = pattern();
             d.station = QStringLiteral("0");
             return d;
         }(),
         5,
         1,
         {},
         {u("“站地址”：站地址超过范围，请修改！")}},
        {"a template address that is no number", pattern("T", "x1"), 2, 1, {}, {u("“变量地址”：“x1”不是整数。")}},
        {"more entries than the table takes",
         pattern(),
         9,
         1,
         QStringList(120, QString()),
         {u("变量表已有 120 个变量，再建 9 个共 129 个，超过最多 128 个。")}},
        {"no entry at all", pattern(), 0, 1, {}, {u("个数至少为 1。")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Empty existing names stand for filler entries. Each gets a distinct name E0, E1 and so
        // on, so that tableWith accepts all 120 of them.
        QStringList names = c.existing;
        for (int i = 0; i < names.size(); ++i)
            if (names[i].isEmpty())
                names[i] = QStringLiteral("E%1").arg(i);
        const auto table = tableWith(names);
        const variableworkbook::Import series = variableseries::make(c.pattern, c.count, c.step, *table);
        EXPECT_EQ(series.problems, c.problems);
        EXPECT_TRUE(series.entries.isEmpty());
    }
}

TEST(VariableSeries, ExactlyFillsTheTable)
{
    // One existing entry plus 127 new ones is exactly 128, which is accepted. Stepping by 1 from
    // address 0, the last entry is V127 at address 126.
    const auto table = tableWith({u("A")});
    const variableworkbook::Import series = variableseries::make(pattern("V", "0"), 127, 1, *table);
    ASSERT_TRUE(series.ok()) << series.problems.join(u("\n")).toStdString();
    EXPECT_EQ(series.entries.size(), 127);
    EXPECT_EQ(series.entries.last().VarName.text(), QByteArray("V127"));
    EXPECT_EQ(series.entries.last().RegisterAddress(), 126);
}
