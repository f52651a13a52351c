// The variable workbook through its files: a full table exported and imported again is the same table, to
// the byte; workbooks written by another program and GBK text files are read the same way.
#include "VariableWorkbookFile.h"
#include "CloudSheet.h"
#include "Csv.h"
#include "DownloadPlan.h"
#include "Gbk.h"
#include "RowTexts.h"
#include "SheetFixtures.h"
#include "VariableWorkbook.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The auto parameter makes this a template for any field with setText. The text goes in as GBK
// bytes, and a false return (text that does not fit) is a non-fatal failure, so the table is still
// built.
void setText(auto &field, const char *text)
{
    if (!field.setText(gbk::encode(u(text))))
        ADD_FAILURE() << "fixture text does not fit: " << text;
}

// 128 entries: every register type, data type, word order, decimals, storage with and without a period,
// Chinese units, the address and station bounds.
VariableTable fullTable()
{
    // Units follow i % 6 and periods (i / 7) % 6. For example, entry 9 gets the unit "" (9 % 6 =
    // 3) and the period "5" (9 / 7 = 1).
    static const char *const units[] = {"℃", "千帕", "米/秒", "", "kg", "升/分"};
    static const char *const periods[] = {"", "5", "60", "12345678", "1.5", "3分钟"};
    VariableTable table;
    for (int i = 0; i < VariableTable::MaxVariables; ++i) {
        TVariableRecord e{};
        const unsigned reg = unsigned(i % 4);
        e.setRegisterType(reg);
        // Register types up to Reg1X take DataBit, and the others cycle data types 1 to 5 every
        // four entries. For example, entry 6 has register 2 and data type 1 + (6 / 4) % 5 = 2.
        e.setDataType(reg <= Reg1X ? DataBit : 1 + unsigned(i / 4) % 5);
        // Entries 0 and 1 pin the station bounds 1 and 255, and the rest fall in 1 to 255. For
        // example, entry 2 gives 1 + 74 % 255 = 75.
        e.setStationAddress(i == 0 ? 1 : i == 1 ? 255 : 1 + unsigned(i * 37) % 255);
        // i * 511 stays below 65536 up to entry 126 (64386), so nothing wraps, and entry 127 takes
        // the top address 65535.
        e.setRegisterAddress(i == 127 ? 65535 : quint16(i * 511));
        e.setDecimalPlaces(unsigned(i / 2) % 5);
        e.setWordOrder(unsigned(i / 3) % 2);
        setText(e.VarName, QStringLiteral("Var%1x").arg(i).toLatin1().constData());
        e.ReadWrite = quint8(i % 2);
        e.SafeConfig = quint8((i / 2) % 2);
        e.StoreMode = quint8((i / 5) % 2);
        setText(e.VarUnit, units[i % 6]);
        setText(e.Period, periods[(i / 7) % 6]);
        table.Entries[size_t(i)] = e;
    }
    // Count makes every one of the 128 records part of the table.
    table.Count = VariableTable::MaxVariables;
    return table;
}

// The read and the import each fail the test without stopping it, and apply still runs in Replace
// mode, so the comparison afterwards shows what came through.
VariableTable imported(const SheetRead &read)
{
    VariableTable table;
    EXPECT_TRUE(read.ok()) << read.message.toStdString();
    const variableworkbook::Import import = variableworkbook::read(read.rows, table, variableworkbook::Mode::Replace);
    EXPECT_TRUE(import.ok()) << import.problems.join(u("\n")).toStdString();
    variableworkbook::apply(import, table, variableworkbook::Mode::Replace);
    return table;
}

// Count is asserted first, since the loop indexes both tables by it. Each entry is then compared
// as row texts, as command, as cloud sheet row and finally byte for byte with memcmp, which also
// catches bytes that none of the texts show.
void expectSameTable(const VariableTable &back, const VariableTable &table)
{
    ASSERT_EQ(back.Count, table.Count);
    for (int i = 0; i < table.Count; ++i) {
        const TVariableRecord &a = table.Entries[size_t(i)];
        const TVariableRecord &b = back.Entries[size_t(i)];
        EXPECT_EQ(variableRowTexts(b), variableRowTexts(a)) << "entry " << i;
        EXPECT_EQ(variableCommand(b), variableCommand(a)) << "entry " << i;
        EXPECT_EQ(cloudsheet::row(b), cloudsheet::row(a)) << "entry " << i;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "entry " << i;
    }
}

// The parameter is the file extension, and "XLSX" checks that an upper-case extension is accepted
// for both writing and reading.
class VariableWorkbookRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(VariableWorkbookRoundTrip, GivesTheSameTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("variables.") + u(GetParam()));
    const VariableTable table = fullTable();
    const WorkbookResult written = variableworkbookfile::write(path, table);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    expectSameTable(imported(variableworkbookfile::read(path)), table);
}

INSTANTIATE_TEST_SUITE_P(Files, VariableWorkbookRoundTrip, ::testing::Values("xlsx", "csv", "XLSX"));

TEST(VariableWorkbookFile, AnotherReaderSeesNumbersAsNumbersAndTheListTextsAsTextCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("variables.xlsx"));
    const VariableTable table = fullTable();
    ASSERT_TRUE(variableworkbookfile::write(path, table).ok);
    // readWorkbook takes 1-based rows and columns, hence r + 1 and c + 1 against the 0-based sheet
    // lists.
    const ReadWorkbook book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    const QList<QStringList> sheet = variableworkbook::sheet(table);
    ASSERT_EQ(book.maxRow, sheet.size());
    for (int r = 0; r < sheet.size(); ++r) {
        for (int c = 0; c < sheet.at(r).size(); ++c) {
            const QString &text = sheet.at(r).at(c);
            if (text.isEmpty())
                continue;
            // The station and the decimals below the captions are number cells, every other cell text.
            const bool number = r > 0 && (c == 0 || c == 3);
            EXPECT_EQ(book.type(r + 1, c + 1), number ? u("n") : u("s")) << "row " << r + 1 << " column " << c + 1;
            if (number)
                EXPECT_EQ(book.cell(r + 1, c + 1).toArray().at(0).toInt(-1), text.toInt()) << "row " << r + 1;
            else
                EXPECT_EQ(book.text(r + 1, c + 1), text) << "row " << r + 1 << " column " << c + 1;
        }
    }
    // Every column is at least as wide as its caption ("32位寄存器顺序" is 14 characters wide).
    ASSERT_EQ(book.widths.size(), 11);
    for (const QString &letter : book.widths.keys())
        EXPECT_GE(book.widths.value(letter).toDouble(), 10.0) << letter.toStdString();
    // Column E holds the fifth caption, "32位寄存器顺序", so its width must reach that caption's 14
    // characters.
    EXPECT_GE(book.widths.value(u("E")).toDouble(), 14.0);
}

TEST(VariableWorkbookFile, AGbkFileWithSemicolonsReadsAsTheUtf8One)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("gbk.csv"));
    const VariableTable table = fullTable();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is the same sheet as GBK bytes with ';' between fields, and reading it must give back
    // exactly the table written.
    file.write(gbk::encode(csv::format(variableworkbook::sheet(table), QLatin1Char(';'))));
    file.close();
    expectSameTable(imported(variableworkbookfile::read(path)), table);
}

TEST(VariableWorkbookFile, QuotedFieldsOfAUtf8File)
{
    // No byte-order mark, tabs; quoted fields: a line break, a comma and quotes in a column of the user's own,
    // a tab inside the register cell, a comma and quotes in the unit.
    QTemporaryDir dir;
    const QString path = dir.filePath(u("quoted.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(u("\"备注\"\t站地址\t本地数据类型\t变量地址\t小数位数\t32位寄存器顺序\t变量名称\t变量单位\t读写类型\t"
                 "启用安全配置\t存储方式\t采集周期\n"
                 "\"two\nlines, \"\"quoted\"\"\"\t12\t\"无符号16位\"\t\"3X (D)\t7\"\t1\tNULL\t\"Q1\"\t"
                 "\"k,\"\"g\"\"\"\t读写\t启用\t存储\t\"2分钟\"\n")
                   .toUtf8());
    file.close();
    const VariableTable table = imported(variableworkbookfile::read(path));
    ASSERT_EQ(table.Count, 1);
    // The user's own 备注 column is dropped. The space and tab in the register cell vanish to give
    // 3X(D)7, NULL in the word order column becomes 高位前低位后, and the doubled quotes in the unit are
    // unescaped.
    EXPECT_EQ(variableworkbook::row(table.Entries[0]),
              QStringList({u("12"), u("无符号16位"), u("3X(D)7"), u("1"), u("高位前低位后"), u("Q1"), u("k,\"g\""),
                           u("读写"), u("启用"), u("存储"), u("2分钟")}));
}

TEST(VariableWorkbookFile, WorkbooksOfAnotherProgram)
{
    // Numbers stored as numbers, dialog item texts, a gap row.
    const VariableTable numbers = imported(variableworkbookfile::read(sheetFixture("numbers.xlsx")));
    ASSERT_EQ(numbers.Count, 2);
    const TVariableRecord &temp = numbers.Entries[0];
    EXPECT_EQ(temp.StationAddress(), 1u);
    EXPECT_EQ(variableRowTexts(temp), QStringList({u("1"), u("有符号16位"), u("4X(D)100"), u("2"), u("NULL"),
                                                   u("Temp1"), u("℃"), u("读写"), u("不启用"), u("存储"), u("5分钟")}));
    EXPECT_EQ(variableRowTexts(numbers.Entries[1]),
              QStringList({u("255"), u("10进制浮点数"), u("3X(D)65535"), u("4"), u("低位前高位后"), u("Flow"),
                           u("米/秒"), u("只读"), u("启用"), u("不存储"), u("")}));
    // Columns in another order after an extra one, the header in row 3.
    const VariableTable reordered = imported(variableworkbookfile::read(sheetFixture("reordered.xlsx")));
    ASSERT_EQ(reordered.Count, 1);
    EXPECT_EQ(variableworkbook::row(reordered.Entries[0]),
              QStringList({u("7"), u("位变量"), u("0X(M)12"), u("0"), u("高位前低位后"), u("Pump"), u(""), u("读写"),
                           u("不启用"), u("不存储"), u("10分钟")}));
}

TEST(VariableWorkbookFile, OtherFileKindsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("variables.txt"));
    // A .txt path is refused: read gives a message naming the path, while write fails and creates
    // nothing.
    EXPECT_EQ(variableworkbookfile::read(path).message, u("文件“%1”不是 .xlsx 或 .csv 文件。").arg(path));
    EXPECT_FALSE(variableworkbookfile::write(path, fullTable()).ok);
    EXPECT_FALSE(QFile::exists(path));
    // isSheetFile ignores the case of .csv, and .xls is not a sheet file.
    EXPECT_TRUE(variableworkbookfile::isSheetFile(u("a.CSV")));
    EXPECT_FALSE(variableworkbookfile::isSheetFile(u("a.xls")));
}

} // namespace
