// The table checked as a whole: small tables and the problems each must give, and a clean one that gives none.
#include "TableCheck.h"
#include "Utf8.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Level = TableProblem::Level;
// Short names keep each expected problem to one line of the case table.
constexpr Level E = Level::Error;
constexpr Level W = Level::Warning;

// One variable of a test table; the rest of the record is what a fresh dialog stores.
struct Var {
    // area and type take the register-area and data-type constants such as Reg4X and DataFloat.
    unsigned area;
    unsigned type;
    unsigned station;
    quint16 address;
    const char *name;
    // The defaults give a variable that is read-only, not stored, and has period "5", so a row
    // spells out only what its case is about. A nonzero store turns on the period checks.
    quint8 readWrite = 0;
    quint8 store = 0;
    const char *period = "5";
};

// Rows fill the entries from index 0 and bump Count each time, so case row n is entry n-1. The
// checker numbers rows from 1, which the name check in the parameterized test relies on.
VariableTable tableOf(const std::vector<Var> &vars)
{
    VariableTable t;
    for (const Var &v : vars) {
        TVariableRecord &e = t.Entries[t.Count++];
        e.setRegisterType(v.area);
        e.setDataType(v.type);
        e.setStationAddress(v.station);
        e.setRegisterAddress(v.address);
        e.VarName.setText(v.name);
        e.ReadWrite = v.readWrite;
        e.StoreMode = v.store;
        e.Period.setText(v.period);
    }
    return t;
}

struct Expected {
    Level level;
    int row;
    const char *rule;
    // For a problem between two rows this is the earlier row the problem points back to.
    // Single-row problems keep 0.
    int otherRow = 0;
};

struct Case {
    const char *what;
    std::vector<Var> table;
    std::vector<Expected> problems;
};

// Used only as failure output: each problem with its full text, one per line.
std::string describe(const QList<TableProblem> &problems)
{
    std::string s;
    for (const TableProblem &p : problems)
        s += (p.level == E ? "error " : "warning ") + std::to_string(p.row) + " " + p.rule.toStdString() + " (" +
             std::to_string(p.otherRow) + ") " + p.text.toStdString() + "\n";
    return s;
}

// Each case lists exactly the problems checkTable must give, in order. The clean table shows what
// passes: a 32-bit value at 200 next to a 16-bit one at 202, a float at 65534, the same address on
// another station or area, 40000 and 50000 just outside the one-based 4X range, and 40001 in 3X.
// Periods are not checked when nothing is stored. In the later cases, station 247 and the period
// "05" pass, and a register used three times makes both later rows point back to row 1. Errors
// come before warnings for the same row.
const Case Cases[] = {
    {"a clean table",
     {{Reg0X, DataBit, 1, 0, "Run", 1},
      {Reg1X, DataBit, 1, 0, "Alarm"},
      {Reg3X, DataFloat, 1, 100, "Temp", 0, 1, "10"},
      {Reg4X, DataInt32, 1, 200, "Count", 1},
      {Reg4X, DataInt16, 1, 202, "Flow", 0, 1, "1440"},
      {Reg4X, DataInt16, 1, 203, "Next"},
      {Reg4X, DataUInt16, 3, 65535, "Last"},
      {Reg4X, DataFloat, 1, 65534, "Edge"},
      {Reg4X, DataInt16, 247, 200, "Far"},
      {Reg3X, DataInt16, 1, 200, "Other"},
      {Reg4X, DataInt16, 1, 40000, "Below"},
      {Reg4X, DataInt16, 1, 50000, "Above"},
      {Reg3X, DataInt16, 1, 30000, "Below3"},
      {Reg3X, DataInt16, 1, 40001, "In3X"},
      {Reg0X, DataBit, 1, 40001, "Coil"},
      {Reg4X, DataInt16, 2, 0, "Off", 0, 0, ""},
      {Reg4X, DataInt16, 2, 1, "Off2", 0, 0, "x"}},
     {}},
    {"a float at 65535", {{Reg4X, DataFloat, 1, 65535, "F"}}, {{E, 1, "no-second-register"}}},
    {"a signed 32-bit value at 65535", {{Reg3X, DataInt32, 1, 65535, "A"}}, {{E, 1, "no-second-register"}}},
    {"an unsigned 32-bit value at 65535", {{Reg4X, DataUInt32, 1, 65535, "A"}}, {{E, 1, "no-second-register"}}},
    {"station 0", {{Reg0X, DataBit, 1, 0, "A"}, {Reg4X, DataInt16, 0, 5, "B"}}, {{E, 2, "broadcast-station"}}},
    {"a 32-bit value and a variable on its second register",
     {{Reg4X, DataInt32, 1, 10, "A"}, {Reg4X, DataInt16, 1, 11, "B"}},
     {{W, 2, "register-overlap", 1}}},
    {"a variable and a later 32-bit value whose second register is it",
     {{Reg4X, DataInt16, 1, 11, "A"}, {Reg4X, DataFloat, 1, 10, "B"}},
     {{W, 2, "register-overlap", 1}}},
    {"two 32-bit values one register apart",
     {{Reg3X, DataUInt32, 3, 10, "A"}, {Reg3X, DataUInt32, 3, 11, "B"}},
     {{W, 2, "register-overlap", 1}}},
    {"overlapping registers of different stations or areas",
     {{Reg4X, DataInt32, 1, 10, "A"}, {Reg4X, DataInt16, 2, 11, "B"}, {Reg3X, DataInt16, 1, 11, "C"}},
     {}},
    {"the same register twice",
     {{Reg0X, DataBit, 4, 7, "A"}, {Reg0X, DataBit, 4, 7, "B"}},
     {{W, 2, "same-register", 1}}},
    {"the same register by a 16-bit and a 32-bit variable",
     {{Reg4X, DataInt16, 1, 7, "A"}, {Reg4X, DataFloat, 1, 7, "B"}},
     {{W, 2, "same-register", 1}}},
    {"the same register three times",
     {{Reg4X, DataInt16, 1, 7, "A"},
      {Reg4X, DataInt16, 1, 8, "X"},
      {Reg4X, DataInt16, 1, 7, "B"},
      {Reg4X, DataInt16, 1, 7, "C"}},
     {{W, 3, "same-register", 1}, {W, 4, "same-register", 1}}},
    {"one-based holding and input registers at the ends of their ranges",
     {{Reg4X, DataInt16, 1, 40001, "A"},
      {Reg4X, DataInt16, 1, 49999, "B"},
      {Reg3X, DataInt16, 1, 30001, "C"},
      {Reg3X, DataInt16, 1, 39999, "D"}},
     {{W, 1, "one-based-address"},
      {W, 2, "one-based-address"},
      {W, 3, "one-based-address"},
      {W, 4, "one-based-address"}}},
    {"read-write on the areas that cannot be written",
     {{Reg1X, DataBit, 1, 0, "A", 1}, {Reg3X, DataInt16, 1, 0, "B", 1}, {Reg4X, DataInt16, 1, 0, "C", 1}},
     {{W, 1, "write-read-only-area"}, {W, 2, "write-read-only-area"}}},
    {"reserved stations",
     {{Reg4X, DataInt16, 248, 0, "A"}, {Reg4X, DataInt16, 255, 0, "B"}, {Reg4X, DataInt16, 247, 0, "C"}},
     {{W, 1, "reserved-station"}, {W, 2, "reserved-station"}}},
    {"storage with periods that are no whole minutes",
     {{Reg4X, DataInt16, 1, 0, "A", 0, 1, ""},
      {Reg4X, DataInt16, 1, 1, "B", 0, 1, "1.5"},
      {Reg4X, DataInt16, 1, 2, "C", 0, 1, "abc"},
      {Reg4X, DataInt16, 1, 3, "D", 0, 1, "0"},
      {Reg4X, DataInt16, 1, 4, "E", 0, 1, "-5"},
      {Reg4X, DataInt16, 1, 5, "F", 0, 1, " 5"},
      {Reg4X, DataInt16, 1, 6, "G", 0, 1, "05"}},
     {{W, 1, "empty-period"},
      {W, 2, "period-not-minutes"},
      {W, 3, "period-not-minutes"},
      {W, 4, "period-not-minutes"},
      {W, 5, "period-not-minutes"},
      {W, 6, "period-not-minutes"}}},
    {"several problems in one row, errors first",
     {{Reg3X, DataInt16, 0, 65535, "A"}, {Reg3X, DataFloat, 0, 65535, "B", 1, 1, ""}},
     {{E, 1, "broadcast-station"},
      {E, 2, "no-second-register"},
      {E, 2, "broadcast-station"},
      {W, 2, "write-read-only-area"},
      {W, 2, "empty-period"},
      {W, 2, "same-register", 1}}},
};

// With this overload gtest names a failing case by its description instead of printing the
// struct's bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

class TableCheckCases : public ::testing::TestWithParam<Case> {};

// The expected and the found problems are each rendered as one "level row rule (otherRow)" line
// per problem, so a single EXPECT_EQ checks count, order and content together. On failure,
// describe adds the full texts.
TEST_P(TableCheckCases, GivesExactlyTheExpectedProblems)
{
    const Case &c = GetParam();
    const QList<TableProblem> problems = checkTable(tableOf(c.table));
    std::string expected;
    for (const Expected &e : c.problems)
        expected += std::string(e.level == E ? "error " : "warning ") + std::to_string(e.row) + " " + e.rule + " (" +
                    std::to_string(e.otherRow) + ")\n";
    std::string found;
    for (const TableProblem &p : problems)
        found += std::string(p.level == E ? "error " : "warning ") + std::to_string(p.row) + " " +
                 p.rule.toStdString() + " (" + std::to_string(p.otherRow) + ")\n";
    EXPECT_EQ(found, expected) << describe(problems);
    // Each problem must carry the name of the variable in its row, which is entry row-1, and a
    // rule from the published id list.
    for (const TableProblem &p : problems) {
        EXPECT_EQ(p.name.toStdString(), c.table.at(size_t(p.row - 1)).name);
        EXPECT_TRUE(tableRuleIds().contains(p.rule));
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, TableCheckCases, ::testing::ValuesIn(Cases));

// The texts give the row number and the variable's name. For 40011 they suggest offset 10, since
// 40011 minus 40001 is 10, and for 30001 they suggest offset 0. A repeated register names the
// earlier row and the register as 4X0. The two problems of row 5 come one after the other.
TEST(TableCheck, TextsNameTheRowTheVariableAndWhatToDo)
{
    const VariableTable t = tableOf({{Reg4X, DataInt16, 1, 0, "Run"},
                                     {Reg4X, DataFloat, 1, 65535, "Temp"},
                                     {Reg4X, DataInt16, 1, 40011, "Level"},
                                     {Reg4X, DataInt16, 1, 0, "Again"},
                                     {Reg3X, DataInt16, 1, 30001, "In", 0, 1, "2h"}});
    const QStringList texts = problemTexts(checkTable(t));
    EXPECT_EQ(texts, (QStringList{u("第2个变量“Temp”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在"),
                                  u("第3个变量“Level”：4X地址40011像是从1开始的编号，是否应为偏移 10？"),
                                  u("第4个变量“Again”：与第1个变量“Run”配置了同一个寄存器4X0"),
                                  u("第5个变量“In”：3X地址30001像是从1开始的编号，是否应为偏移 0？"),
                                  u("第5个变量“In”：采集周期“2h”不是整分钟数")}));
}

TEST(TableCheck, TextsKeepNamesAndPeriodsThatLookLikePlaceholders)
{
    // "%1%2" and "{offset}" must appear in the text literally, so inserting the user's text into
    // the message does not treat that text as placeholders.
    const VariableTable t = tableOf({{Reg4X, DataInt16, 1, 0, "%1%2", 0, 1, "{offset}"}});
    EXPECT_EQ(problemTexts(checkTable(t)), QStringList{u("第1个变量“%1%2”：采集周期“{offset}”不是整分钟数")});
}

TEST(TableCheck, OnlyTheEntriesInUseAreChecked)
{
    // A deleted entry keeps its bytes beyond Count: it is no longer part of the table.
    VariableTable t = tableOf({{Reg4X, DataInt16, 1, 0, "A"}, {Reg4X, DataFloat, 0, 65535, "Gone"}});
    // The second entry would give two errors, station 0 and a float at 65535. An empty result
    // after Count drops to 1 shows the checker reads only the first Count entries.
    t.Count = 1;
    EXPECT_TRUE(checkTable(t).isEmpty()) << describe(checkTable(t));
}

TEST(TableCheck, LevelsAndNewRowsAreSelected)
{
    const QList<TableProblem> problems = checkTable(
        tableOf({{Reg4X, DataInt16, 249, 0, "A"}, {Reg4X, DataInt16, 1, 5, "B"}, {Reg4X, DataFloat, 0, 65535, "C"}}));
    ASSERT_EQ(problems.size(), 3) << describe(problems);
    EXPECT_TRUE(hasErrors(problems));
    EXPECT_FALSE(hasErrors(problemsOfLevel(problems, W)));
    EXPECT_EQ(problemsOfLevel(problems, E).size(), 2);
    EXPECT_EQ(problemsFromRow(problems, 2).size(), 2);
    EXPECT_EQ(problemsFromRow(problems, 2).constFirst().row, 3);
}

TEST(TableCheck, RuleIdsAreUniqueAndPlain)
{
    // Ten ids with no duplicates, each made of lower-case words joined by single hyphens.
    const QStringList ids = tableRuleIds();
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    for (const QString &id : ids)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]+(-[a-z]+)*$")).match(id).hasMatch()) << id.toStdString();
}

} // namespace
