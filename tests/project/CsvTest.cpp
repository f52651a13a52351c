// The CSV reader and writer: encodings, separators, quoting, row numbers, and the file written whole.
#include "Csv.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Drops the row numbers and keeps only the cells, for comparing content.
QList<QStringList> cellsOf(const SheetRows &rows)
{
    QList<QStringList> cells;
    for (const SheetRow &r : rows)
        cells << r.cells;
    return cells;
}

// A file that cannot be opened gives an empty array, so a missing file compares as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// text is compared only when ok is expected.
struct DecodeCase {
    const char *label;
    QByteArray bytes;
    bool ok;
    const char *text;
};

class CsvDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(CsvDecode, TellsTheEncodingApart)
{
    const DecodeCase &c = GetParam();
    bool ok = false;
    // decode reports through ok whether the bytes read as one of the encodings it accepts. The
    // cases cover UTF-8 with and without a byte-order mark, GBK, UTF-16 with a byte-order mark,
    // and ASCII.
    const QString text = csv::decode(c.bytes, &ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(text, u(c.text));
    }
}

// Prefixes the FF FE byte-order mark and appends the string's UTF-16 code units as they lie in
// memory, two bytes each.
QByteArray utf16le(const char *text)
{
    const QString s = QString::fromUtf8(text);
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvDecode,
                         ::testing::Values(DecodeCase{"utf8", QByteArray("站地址,名称"), true, "站地址,名称"},
                                           DecodeCase{"utf8Bom", QByteArray("\xEF\xBB\xBF站地址,名称"), true,
                                                      "站地址,名称"},
                                           DecodeCase{"gbk", gbk::encode(u("站地址,温度℃")), true, "站地址,温度℃"},
                                           DecodeCase{"utf16", utf16le("站地址\t名称"), true, "站地址\t名称"},
                                           DecodeCase{"ascii", QByteArray("a,b"), true, "a,b"},
                                           // A GBK lead byte without its second byte.
                                           DecodeCase{"neither", QByteArray("a,\xD5\xBE,\x81"), false, ""}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(Csv, SeparatorFoundOnTheHeaderLine)
{
    // Only the header line counts: the second line's four semicolons do not outweigh the first
    // line's two commas. A line with no separator falls back to a comma, and two tabs beat one
    // comma.
    EXPECT_EQ(csv::detectSeparator(u("a,b,c\nx;y;z;w;v")), QLatin1Char(','));
    EXPECT_EQ(csv::detectSeparator(u("a;b;c\n1,5;2")), QLatin1Char(';'));
    EXPECT_EQ(csv::detectSeparator(u("a\tb\tc,d")), QLatin1Char('\t'));
    // Separators inside quotes do not count.
    EXPECT_EQ(csv::detectSeparator(u("\"a,b,c\";d;e")), QLatin1Char(';'));
    EXPECT_EQ(csv::detectSeparator(u("single")), QLatin1Char(','));
}

TEST(Csv, QuotedFieldsHoldSeparatorsQuotesAndLineBreaks)
{
    const QString text = u("名称;说明;单位\r\n"
                           "T1;\"a;b\";\"say \"\"hi\"\"\"\r\n"
                           "T2;\"two\r\nlines\";\"x\ny\"\n"
                           "T3;\"\";\r"
                           "T4;\"a\"b;c\"d\n");
    // Rows may end with CR LF, LF or a lone CR, and line breaks inside quotes stay in the cell.
    // After a closing quote, text continues unquoted, so "a"b gives ab. A quote inside an unquoted
    // field is kept: c"d stays c"d.
    const SheetRead read = csv::parse(text);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    const QList<QStringList> expected = {
        {u("名称"), u("说明"), u("单位")},       {u("T1"), u("a;b"), u("say \"hi\"")},
        {u("T2"), u("two\r\nlines"), u("x\ny")}, {u("T3"), u(""), u("")},
        {u("T4"), u("ab"), u("c\"d")},
    };
    EXPECT_EQ(cellsOf(read.rows), expected);
}

TEST(Csv, RowNumbersAreThoseASpreadsheetShows)
{
    // A line break inside quotes stays in its row; empty lines are rows too (callers skip them); the last
    // line break does not start another row.
    const SheetRead read = csv::parse(u("h1,h2\n\"a\nb\",1\n\n,\nc,2\n"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.rows.size(), 5);
    const int numbers[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(read.rows.at(i).number, numbers[i]);
    EXPECT_TRUE(read.rows.at(2).isEmpty());
    EXPECT_TRUE(read.rows.at(3).isEmpty());
    EXPECT_EQ(read.rows.at(4).cells, QStringList({u("c"), u("2")}));
}

TEST(Csv, AnOpenQuoteIsRefusedWithItsRow)
{
    // The quote opened on row 3 runs to the end of the text, so the whole parse is refused and no
    // rows are returned.
    const SheetRead read = csv::parse(u("a,b\n1,2\n3,\"open\n4,5\n"));
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.message, u("第 3 行的引号没有结束。"));
    EXPECT_TRUE(read.rows.isEmpty());
}

TEST(Csv, WrittenFieldsReadBackUnchanged)
{
    const QList<QStringList> rows = {
        {u("站地址"), u("变量名称"), u("变量单位")},
        {u("1"), u("a,b"), u("\"q\"")},
        {u(""), u("line\r\nbreak"), u("lf\nonly")},
        {u(" lead"), u("tab\there"), u("℃")},
    };
    // toFileBytes adds a UTF-8 byte-order mark and ends every row, the last one too, with CR LF.
    const QByteArray bytes = csv::toFileBytes(rows);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const SheetRead read = csv::parseBytes(bytes, u("x.csv"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(cellsOf(read.rows), rows);
    // Only fields that need it are quoted, quotes doubled, every row ended by CR LF.
    EXPECT_EQ(csv::format({{u("a"), u("b,c"), u("d\"e")}, {u("x")}}), u("a,\"b,c\",\"d\"\"e\"\r\nx\r\n"));
    // With a tab separator, "b,c" needs no quotes, and the line end is the one passed.
    EXPECT_EQ(csv::format({{u("a"), u("b,c")}}, QLatin1Char('\t'), u("\n")), u("a\tb,c\n"));
}

TEST(Csv, AGbkFileIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("gbk.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written without a byte-order mark, so readFile must recognise GBK from the bytes alone.
    f.write(gbk::encode(u("站地址,变量单位\r\n1,\"千克,吨\"\r\n")));
    f.close();
    const SheetRead read = csv::readFile(path);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    EXPECT_EQ(cellsOf(read.rows), QList<QStringList>({{u("站地址"), u("变量单位")}, {u("1"), u("千克,吨")}}));
}

TEST(Csv, UnreadableFilesAreNamed)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u("missing.csv"));
    // The message names the path with native separators.
    EXPECT_TRUE(csv::readFile(missing).message.contains(QDir::toNativeSeparators(missing)));
    const QString binary = dir.filePath(u("binary.csv"));
    QFile f(binary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a,\xD5\xBE,\x81");
    f.close();
    const SheetRead read = csv::readFile(binary);
    EXPECT_EQ(read.message, u("文件“%1”既不是 UTF-8 也不是 GBK 编码的文本，无法读取。").arg(binary));
}

TEST(Csv, AFailedWriteLeavesThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("out.csv"));
    // writeFile returns an empty string on success and a message otherwise.
    ASSERT_EQ(csv::writeFile(path, {{u("old")}}), QString());
    const QByteArray before = fileBytes(path);
    EXPECT_EQ(before, QByteArray("\xEF\xBB\xBFold\r\n"));
    // A folder in the file's place cannot be replaced.
    const QString folder = dir.filePath(u("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(csv::writeFile(folder, {{u("new")}}).isEmpty());
    // A missing folder also fails, and neither failed write touches the earlier file.
    EXPECT_FALSE(csv::writeFile(dir.filePath(u("no/such/dir.csv")), {{u("new")}}).isEmpty());
    EXPECT_EQ(fileBytes(path), before);
    ASSERT_EQ(csv::writeFile(path, {{u("new")}}), QString());
    EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBFnew\r\n"));
}

TEST(Csv, CellsASpreadsheetWouldRunAsFormulasAreWrittenAsTextAndReadBackExactly)
{
    const struct {
        const char *cell;
        const char *written;
    } cases[] = {
        {"=1+2", "'=1+2"}, {"+1", "'+1"},     {"-5", "'-5"},        {"@SUM(A1)", "'@SUM(A1)"},
        {"'=x", "''=x"},   {"''@x", "'''@x"}, {"'plain", "'plain"}, {"a=b", "a=b"},
        {"", ""},          {"℃", "℃"},
    };
    // A cell whose text after any leading apostrophes starts with =, +, - or @ gets one more
    // apostrophe on writing, and reading takes exactly one off. So "'=x" is written as "''=x",
    // while "'plain" and "a=b" are written as they are.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        const QList<QStringList> rows = {{u("h"), u(c.cell)}};
        const QByteArray bytes = csv::toFileBytes(rows);
        EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBFh,") + c.written + "\r\n");
        const SheetRead read = csv::parseBytes(bytes, u("x.csv"));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(cellsOf(read.rows), rows);
    }
}

TEST(Csv, EmptyRowsAtTheEndCostNothingAndTooManyRowsAreRefused)
{
    // The captions and a great many empty lines: the captions alone.
    const SheetRead trailing = csv::parse(u("h1,h2\n") + QString(4000000, QLatin1Char('\n')));
    ASSERT_TRUE(trailing.ok());
    EXPECT_EQ(cellsOf(trailing.rows), QList<QStringList>({{u("h1"), u("h2")}}));

    QString many = u("h\n");
    // Builds exactly MaxRows rows: the header plus MaxRows - 1 others.
    for (int i = 1; i < csv::MaxRows; ++i)
        many += u("r\n");
    const SheetRead atTheLimit = csv::parse(many);
    ASSERT_TRUE(atTheLimit.ok()) << atTheLimit.message.toStdString();
    EXPECT_EQ(atTheLimit.rows.size(), csv::MaxRows);
    // One row more is refused. So is a row after five empty lines, because empty lines count once
    // a filled row follows them. Either way no rows are returned and the message gives the limit.
    for (const QString &tooMany : {many + u("r\n"), many + QString(5, QLatin1Char('\n')) + u("r")}) {
        const SheetRead read = csv::parse(tooMany);
        EXPECT_EQ(read.message, u("表格超过 %1 行，不作为表格读取。").arg(csv::MaxRows));
        EXPECT_TRUE(read.rows.isEmpty());
    }
}

} // namespace
