// The variable workbook's rows: what an export writes, and what an import reads and refuses.
#include "VariableWorkbook.h"
#include "Gbk.h"
#include "RowTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using variableworkbook::Mode;

// Test texts are UTF-8 literals. This makes the Chinese captions and messages compare correctly as
// QStrings.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList cells(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << u(t);
    return list;
}

// Rows are numbered from 1 in list order. With the header first, the first data row is row 2,
// which is the number the expected messages use.
SheetRows sheetOf(const QList<QStringList> &rows)
{
    SheetRows sheet;
    for (qsizetype i = 0; i < rows.size(); ++i)
        sheet << SheetRow{int(i) + 1, rows.at(i)};
    return sheet;
}

// A good row in the list's column order; tests change single cells.
QStringList goodRow(const char *name = "T1")
{
    // The columns, in order, are station, data type, address, decimal places, word order, name,
    // unit, read-write, safety setting, storage and period. Tests replace single cells by these
    // indexes.
    return cells({"1", "有符号16位", "4X(D)100", "2", "NULL", name, "℃", "读写", "不启用", "存储", "5分钟"});
}

TVariableRecord entry(unsigned station, unsigned reg, unsigned type, quint16 address, const char *name)
{
    // The record starts zeroed, so records built the same way compare equal byte for byte in
    // sameBytes.
    TVariableRecord e{};
    e.setStationAddress(station);
    e.setRegisterType(reg);
    e.setDataType(type);
    e.setRegisterAddress(address);
    e.VarName.setText(name);
    return e;
}

bool sameBytes(const TVariableRecord &a, const TVariableRecord &b)
{
    // The whole record is compared with memcmp, so every field must match, including fields that
    // have no accessor.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(VariableWorkbook, RowsKeepWhatTheListHides)
{
    // A 16-bit type shows NULL for word order in the list. Storage is off, so the list shows no
    // period either. The sheet row must still keep the real word order and the period, so an
    // export loses neither.
    TVariableRecord e = entry(3, Reg4X, DataInt16, 7, "P");
    e.setWordOrder(1);
    e.Period.setText("15"); // storage off: the list shows no period, the sheet keeps it
    const QStringList list = variableRowTexts(e);
    const QStringList row = variableworkbook::row(e);
    EXPECT_EQ(list.at(4), u("NULL"));
    EXPECT_EQ(row.at(4), u("低位前高位后"));
    EXPECT_EQ(list.at(10), QString());
    EXPECT_EQ(row.at(10), u("15分钟"));
    // Apart from word order and period, every column of the sheet row must equal the list's text.
    for (int column : {0, 1, 2, 3, 5, 6, 7, 8, 9})
        EXPECT_EQ(row.at(column), list.at(column)) << column;
    // With the period empty and word order 0, the sheet writes an empty period and the
    // high-word-first text, not NULL.
    e.Period.setText("");
    e.setWordOrder(0);
    EXPECT_EQ(variableworkbook::row(e).at(10), QString());
    EXPECT_EQ(variableworkbook::row(e).at(4), u("高位前低位后"));
    VariableTable table;
    table.Entries[0] = e;
    table.Count = 1;
    // The sheet is the list's column captions followed by one row per entry. One entry therefore
    // gives two rows.
    const QList<QStringList> sheet = variableworkbook::sheet(table);
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_EQ(sheet.at(0), variableColumnCaptions());
}

TEST(VariableWorkbook, ReadsListTextsAndDialogItemTextsAlike)
{
    // Row 3 spells each field the way the dialog items do: full type names, 2位小数, a bare period, a
    // spaced address and station 1.0. Row 4 uses a lowercase 3x(d), station 255 and float. Row 5
    // is a bit at 0X. Row 6 pairs 1X with a 32-bit type.
    const QList<QStringList> rows = {
        variableworkbook::header(),
        cells({"1", "有符号16位", "4X(D)100", "2", "NULL", "A", "℃", "读写", "不启用", "存储", "5分钟"}),
        cells({"1.0", "有符号16位整数", " 4X (D) 100 ", "2位小数", "高位前低位后", "B", "℃", "读写", "不启用", "存储",
               "5"}),
        cells({"255", "10进制浮点数", "3x(d)65535", "4", "低位前高位后", "C", "", "只读", "启用", "不存储", ""}),
        cells({"2", "位变量", "0X (M)0", "无小数", "NULL", "D", "", "只读", "不启用", "不存储", ""}),
        cells({"3", "无符号32位整数", "1X(M)9", "0", "NULL", "E", "", "只读", "不启用", "不存储", ""}),
    };
    // Replace mode with an empty table means only the sheet's own rows are checked.
    const variableworkbook::Import import = variableworkbook::read(sheetOf(rows), VariableTable{}, Mode::Replace);
    // 1X with a 32-bit type is a bit register holding a word: refused like the dialog would.
    ASSERT_EQ(import.problems, QStringList({u("第 6 行，“本地数据类型”：0X、1X 寄存器只能是位变量。")}));

    // Dropping the refused sixth row leaves four acceptable rows.
    QList<QStringList> good = rows;
    good.removeLast();
    const variableworkbook::Import ok = variableworkbook::read(sheetOf(good), VariableTable{}, Mode::Replace);
    ASSERT_TRUE(ok.ok()) << ok.problems.join(u("\n")).toStdString();
    ASSERT_EQ(ok.entries.size(), 4);
    TVariableRecord a = ok.entries.at(0);
    TVariableRecord b = ok.entries.at(1);
    EXPECT_EQ(a.VarName.text(), QByteArray("A"));
    // The rows differ only in name, so b takes a's name. Every other byte must then already be
    // equal.
    b.VarName = a.VarName;
    EXPECT_TRUE(sameBytes(a, b)) << "list text and item text give different entries";
    EXPECT_EQ(a.StationAddress(), 1u);
    EXPECT_EQ(a.RegisterType(), unsigned(Reg4X));
    EXPECT_EQ(a.RegisterAddress(), 100);
    EXPECT_EQ(a.DecimalPlaces(), 2u);
    EXPECT_EQ(a.Period.text(), QByteArray("5"));
    // The unit is stored GBK-encoded, so it is compared with the encoded bytes of the same text.
    EXPECT_EQ(a.VarUnit.text(), gbk::encode(u("℃")));
    EXPECT_EQ(a.StoreMode, 1);
    EXPECT_EQ(a.ReadWrite, 1);
    const TVariableRecord &c = ok.entries.at(2);
    EXPECT_EQ(c.StationAddress(), 255u);
    EXPECT_EQ(c.RegisterType(), unsigned(Reg3X));
    EXPECT_EQ(c.RegisterAddress(), 65535);
    EXPECT_EQ(c.DataType(), unsigned(DataFloat));
    EXPECT_EQ(c.WordOrder(), 1u);
    // 启用 in the safety column sets SafeConfig to 1.
    EXPECT_EQ(c.SafeConfig, 1);
    EXPECT_EQ(ok.entries.at(3).RegisterType(), unsigned(Reg0X));
    EXPECT_EQ(ok.entries.at(3).DataType(), unsigned(DataBit));
}

TEST(VariableWorkbook, ColumnsByCaptionInAnyOrderOthersIgnored)
{
    // The header and the row are both reversed, and an unknown caption and cell are inserted at
    // the same index, so cells still sit under their captions. read must find columns by caption
    // and produce the same bytes as the plain order.
    QStringList header = variableworkbook::header();
    QStringList row = goodRow();
    std::reverse(header.begin(), header.end());
    std::reverse(row.begin(), row.end());
    header.insert(3, u("备注"));
    row.insert(3, u("anything"));
    const variableworkbook::Import reordered =
        variableworkbook::read(sheetOf({header, row}), VariableTable{}, Mode::Replace);
    const variableworkbook::Import plain =
        variableworkbook::read(sheetOf({variableworkbook::header(), goodRow()}), VariableTable{}, Mode::Replace);
    ASSERT_TRUE(reordered.ok()) << reordered.problems.join(u("\n")).toStdString();
    ASSERT_TRUE(plain.ok());
    ASSERT_EQ(reordered.entries.size(), 1);
    EXPECT_TRUE(sameBytes(reordered.entries.at(0), plain.entries.at(0)));
}

TEST(VariableWorkbook, MissingAndRepeatedCaptionsAreNamed)
{
    // Removing index 2 drops the address caption, and appending a second name caption makes a
    // repeat. Both problems are reported on the header's own row number, 3.
    QStringList header = variableworkbook::header();
    header.removeAt(2);
    header << u("变量名称");
    // Empty rows before the header are skipped; the header's row number is the spreadsheet's.
    const SheetRows rows = {SheetRow{1, {}}, SheetRow{2, {u(" ")}}, SheetRow{3, header}, SheetRow{4, goodRow()}};
    const variableworkbook::Import import = variableworkbook::read(rows, VariableTable{}, Mode::Replace);
    EXPECT_EQ(import.problems,
              QStringList({u("第 3 行：列“变量名称”出现了不止一次。"), u("第 3 行：缺少列“变量地址”。")}));
    EXPECT_TRUE(import.entries.isEmpty());
    // A sheet with no rows has no header, so the import cannot be ok.
    EXPECT_FALSE(variableworkbook::read({}, VariableTable{}, Mode::Replace).ok());
}

// column indexes both goodRow and header(). problem is the expected message without its row and
// caption prefix.
struct BadCell {
    int column;
    const char *text;
    const char *problem; // after "第 2 行，“caption”："
};

class VariableWorkbookBadCell : public ::testing::TestWithParam<BadCell> {};

TEST_P(VariableWorkbookBadCell, IsRefusedWithItsMessage)
{
    // Exactly one cell of a good row is replaced, so exactly one problem is expected. It is
    // prefixed with row 2 and that column's caption.
    const BadCell &c = GetParam();
    QStringList row = goodRow();
    row[c.column] = u(c.text);
    const variableworkbook::Import import =
        variableworkbook::read(sheetOf({variableworkbook::header(), row}), VariableTable{}, Mode::Replace);
    const QString expected = u("第 2 行，“%1”：%2").arg(variableworkbook::header().at(c.column), u(c.problem));
    EXPECT_EQ(import.problems, QStringList{expected}) << import.problems.join(u("\n")).toStdString();
    EXPECT_TRUE(import.entries.isEmpty());
}

// Among the cases: 1.5 is not an integer, but a twenty-digit number is reported as out of range.
// 位变量 is refused because the row's address is 4X. Malformed addresses quote the whole cell.
// Control characters are escaped. Text past 40 characters is cut and ends with an ellipsis. Each
// generated test is named by its index.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariableWorkbookBadCell,
    ::testing::Values(
        BadCell{0, "0", "站地址超过范围，请修改！"}, BadCell{0, "256", "站地址超过范围，请修改！"},
        BadCell{0, "1.5", "“1.5”不是整数。"}, BadCell{0, "", "没有填写。"},
        BadCell{0, "99999999999999999999", "站地址超过范围，请修改！"},
        BadCell{1, "整数",
                "“整数”不是可选的数据类型（位变量、有符号16位、无符号16位、有符号32位、无符号32位、10进制浮点数）。"},
        BadCell{1, "位变量", "3X、4X 寄存器不能是位变量。"}, BadCell{2, "4X(D)65536", "变量地址超过范围，请修改！"},
        BadCell{2, "4X(D)-1", "变量地址超过范围，请修改！"}, BadCell{2, "4X(D)1a", "“1a”不是整数。"},
        BadCell{2, "4X(M)1", "“4X(M)1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "100", "“100”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "44X(D)1", "“44X(D)1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "4X(DD)1", "“4X(DD)1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "4X(D1", "“4X(D1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "4Y(D)1", "“4Y(D)1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "4X(D)1\n2",
                "“4X(D)1\\n2”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。"},
        BadCell{2, "4X(D)1.5", "“1.5”不是整数。"}, BadCell{0, "1.00 x", "“1.00 x”不是整数。"},
        BadCell{3, "5", "“5”不是可选的小数位数（无小数、1位小数、2位小数、3位小数、4位小数）。"},
        BadCell{4, "高位", "“高位”不是可选的寄存器顺序（高位前低位后、低位前高位后）。"},
        BadCell{5, "", "变量名称不允许为空，请修改！"},
        BadCell{5, "T_1", "变量名称“T_1”含有字母和数字以外的字符，请修改！"},
        BadCell{5, "温度", "变量名称“温度”含有字母和数字以外的字符，请修改！"},
        BadCell{5, "ABCDEFGHIJK", "变量名称超过 10 个字符，请修改！"},
        BadCell{6, "温度单位五个", "变量单位超过 8 个字节（一个汉字占 2 个字节），请修改！"},
        BadCell{6, "a\tb", "变量单位含有控制字符，请修改！"},
        BadCell{6, "😀", "变量单位过长或含有无法保存的字符，请修改！"},
        BadCell{7, "可读可写", "“可读可写”不是可选的读写类型（只读、读写）。"},
        BadCell{8, "是", "“是”不是可选的安全配置（不启用、启用）。"}, BadCell{9, "", "没有填写。"},
        BadCell{10, "123456789分钟", "采集周期超过 8 个字节（一个汉字占 2 个字节），请修改！"},
        // Outside text is quoted on one line, its control characters escaped, and a long one cut short.
        BadCell{0, "1\x1b[2J\rX", "“1\\x1B[2J\\rX”不是整数。"},
        BadCell{5, "A\nB", "变量名称“A\\nB”含有字母和数字以外的字符，请修改！"},
        BadCell{7, "0123456789012345678901234567890123456789ABC",
                "“0123456789012345678901234567890123456789…”不是可选的读写类型（只读、读写）。"}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(VariableWorkbook, EveryProblemOfEveryRowAtOnce)
{
    // Row 2 has two problems: station 0 and an empty name. Row 3 is good, and the empty row 4 is
    // skipped. Row 6 repeats row 3's name and has an unknown storage text. Problems come by row
    // and then by column, and the repeat names the earlier row. Row numbers are taken from
    // SheetRow, so the message says 6, not 5.
    QStringList first = goodRow("A");
    first[0] = u("0");
    first[5] = u("");
    QStringList third = goodRow("A"); // a copy of the second row's name
    third[9] = u("也许");
    const SheetRows rows = {SheetRow{1, variableworkbook::header()}, SheetRow{2, first}, SheetRow{3, goodRow("A")},
                            SheetRow{4, {}}, SheetRow{6, third}};
    const variableworkbook::Import import = variableworkbook::read(rows, VariableTable{}, Mode::Replace);
    EXPECT_EQ(import.problems, QStringList({u("第 2 行，“站地址”：站地址超过范围，请修改！"),
                                            u("第 2 行，“变量名称”：变量名称不允许为空，请修改！"),
                                            u("第 6 行，“变量名称”：变量名称已经存在，请修改！（第 3 行已有此名称）"),
                                            u("第 6 行，“存储方式”：“也许”不是可选的存储方式（不存储、存储）。")}))
        << import.problems.join(u("\n")).toStdString();
    // Any problem at all means no entries are returned.
    EXPECT_TRUE(import.entries.isEmpty());
}

TEST(VariableWorkbook, NamesAreCheckedAgainstTheTableOnlyWhenAppending)
{
    // The table's T1 conflicts only in Append mode. t1 is accepted in both modes and does not
    // clash with T1 either, so names are compared with case.
    VariableTable table;
    table.Entries[0] = entry(1, Reg4X, DataInt16, 1, "T1");
    table.Count = 1;
    const SheetRows rows = sheetOf({variableworkbook::header(), goodRow("T1"), goodRow("t1")});
    EXPECT_TRUE(variableworkbook::read(rows, table, Mode::Replace).ok());
    const variableworkbook::Import append = variableworkbook::read(rows, table, Mode::Append);
    EXPECT_EQ(append.problems, QStringList({u("第 2 行，“变量名称”：变量名称已经存在，请修改！")}));
}

TEST(VariableWorkbook, MoreThan128EntriesAreRefusedWithTheCount)
{
    // 129 rows are refused with their count, and 128 pass. Appending those 128 to a table with one
    // entry is refused with both counts and their sum.
    QList<QStringList> rows = {variableworkbook::header()};
    for (int i = 0; i < 129; ++i)
        rows << goodRow(QStringLiteral("V%1").arg(i).toLatin1().constData());
    const variableworkbook::Import tooMany = variableworkbook::read(sheetOf(rows), VariableTable{}, Mode::Replace);
    EXPECT_EQ(tooMany.problems, QStringList({u("表中有 129 个变量，超过最多 128 个。")}));
    rows.removeLast();
    EXPECT_TRUE(variableworkbook::read(sheetOf(rows), VariableTable{}, Mode::Replace).ok());

    VariableTable table;
    table.Entries[0] = entry(1, Reg4X, DataInt16, 1, "X");
    table.Count = 1;
    const variableworkbook::Import append = variableworkbook::read(sheetOf(rows), table, Mode::Append);
    EXPECT_EQ(append.problems, QStringList({u("变量表已有 1 个变量，再加 128 个共 129 个，超过最多 128 个。")}));
}

TEST(VariableWorkbook, AHugeSheetOfWrongRowsGivesAShortListOfShortProblems)
{
    // One large text in many cells (a workbook's shared string), in many rows past the limit.
    const QString huge(1000000, QLatin1Char('x'));
    // Five thousand rows each carry one million-character text in eight cells, far past the
    // 128-row limit.
    QList<QStringList> rows = {variableworkbook::header()};
    for (int i = 0; i < 5000; ++i) {
        QStringList row = goodRow();
        for (int column : {0, 1, 2, 3, 4, 7, 8, 9})
            row[column] = huge;
        rows << row;
    }
    const variableworkbook::Import import = variableworkbook::read(sheetOf(rows), VariableTable{}, Mode::Replace);
    // The list is capped at MaxProblems messages plus one closing line. The first message is the
    // row count.
    ASSERT_EQ(import.problems.size(), variableworkbook::MaxProblems + 1);
    EXPECT_EQ(import.problems.first(), u("表中有 5000 个变量，超过最多 128 个。"));
    // The first 128 rows are checked, each with the problems it has alone; the rest is only counted.
    const qsizetype perRow =
        variableworkbook::read(sheetOf({rows.at(0), rows.at(1)}), VariableTable{}, Mode::Replace).problems.size();
    // Each of the eight replaced cells gives at least one problem in a single row.
    ASSERT_GE(perRow, 8);
    // The total is one count problem plus 128 checked rows times perRow. The last line counts the
    // problems beyond MaxProblems. With perRow 8, for instance, that is 1 + 1024 − MaxProblems.
    EXPECT_EQ(import.problems.last(), u("…还有 %1 个问题").arg(1 + 128 * perRow - variableworkbook::MaxProblems));
    // Every message stays under 200 characters, so the huge cells are cut before they are quoted.
    for (const QString &problem : import.problems)
        EXPECT_LT(problem.size(), 200) << problem.left(300).toStdString();
    EXPECT_TRUE(import.entries.isEmpty());
}

TEST(VariableWorkbook, PastedRowsWithOrWithoutTheHeader)
{
    VariableTable table;
    table.Entries[0] = entry(1, Reg4X, DataInt16, 1, "T1");
    table.Count = 1;
    // Without a header the rows are read in column order. The second row's T1 clashes with the
    // table, so pasted rows are checked against the table's names, as in Append mode.
    const variableworkbook::Import bare = variableworkbook::readPasted(sheetOf({goodRow("P1"), goodRow("T1")}), table);
    EXPECT_EQ(bare.problems, QStringList({u("第 2 行，“变量名称”：变量名称已经存在，请修改！")}));
    const variableworkbook::Import headed =
        variableworkbook::readPasted(sheetOf({variableworkbook::header(), goodRow("P1"), goodRow("P2")}), table);
    ASSERT_TRUE(headed.ok());
    EXPECT_EQ(headed.entries.size(), 2);
    // Two lines of prose: one problem, not one for every empty cell.
    const variableworkbook::Import prose = variableworkbook::readPasted(
        sheetOf({{u("Dear colleagues, the new gateways")}, {}, {u("arrive Monday.")}}), table);
    // Rows that are not variable rows give a single message about what to copy, not one message
    // per missing cell.
    EXPECT_EQ(prose.problems,
              QStringList({u("剪贴板中没有变量行：请从变量列表或表格中复制整行（各列以制表符分隔）。")}));
    // A single pasted row is taken as data, not as a header.
    const variableworkbook::Import one = variableworkbook::readPasted(sheetOf({goodRow("P1")}), table);
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(one.entries.size(), 1);
    EXPECT_EQ(variableworkbook::row(one.entries.at(0)).at(5), u("P1"));
}

TEST(VariableWorkbook, ApplyReplacesOrAppends)
{
    VariableTable table;
    table.Entries[0] = entry(9, Reg3X, DataInt16, 1, "Old");
    table.Count = 1;
    const SheetRows rows = sheetOf({variableworkbook::header(), goodRow("N1"), goodRow("N2")});
    // The import is read once in Append mode and applied in both modes to copies of the same
    // table.
    const variableworkbook::Import import = variableworkbook::read(rows, table, Mode::Append);
    ASSERT_TRUE(import.ok());

    VariableTable appended = table;
    variableworkbook::apply(import, appended, Mode::Append);
    // Append keeps Old at index 0 and adds N1 and N2 after it.
    ASSERT_EQ(appended.Count, 3);
    EXPECT_EQ(appended.Entries[0].VarName.text(), QByteArray("Old"));
    EXPECT_EQ(appended.Entries[2].VarName.text(), QByteArray("N2"));

    VariableTable replaced = table;
    variableworkbook::apply(import, replaced, Mode::Replace);
    // Replace drops Old, leaving only the two imported entries, with N1 first.
    ASSERT_EQ(replaced.Count, 2);
    EXPECT_EQ(replaced.Entries[0].VarName.text(), QByteArray("N1"));
}

} // namespace
