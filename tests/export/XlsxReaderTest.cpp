// The .xlsx reader against workbooks written by openpyxl, small hand-made packages, and files that are
// damaged, too large or no workbook at all.
#include "XlsxReader.h"
#include "SheetFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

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

void expectRow(const SheetRow &row, int number, const QStringList &texts)
{
    EXPECT_EQ(row.number, number);
    EXPECT_EQ(row.cells, texts) << "row " << number << ": " << row.cells.join(u("|")).toStdString();
}

TEST(XlsxReader, FirstSheetWithEveryKindOfCell)
{
    // The first sheet of the list, found through an absolute target, not the first sheet part; shared strings
    // with rich-text runs (phonetic guide left out), inline strings, numbers, booleans, formula results,
    // cells and rows without references, gaps, escaped characters, an error value.
    const SheetRead read = xlsxreader::readFile(sheetFixture("handmade.xlsx"));
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    ASSERT_EQ(read.rows.size(), 5);
    expectRow(read.rows.at(0), 1, cells({"plain", "", "Rich text", "inline"}));
    expectRow(read.rows.at(1), 2, cells({"", "1", "2.5", "", "TRUE", "FALSE"}));
    expectRow(read.rows.at(2), 5, cells({"inline", "2", "x"}));
    QStringList sixth(27);
    sixth[26] = u("plain");
    expectRow(read.rows.at(3), 6, sixth);
    expectRow(read.rows.at(4), 7, cells({"a\r\nb_x0041_", "#N/A", "-7", "1e+20"}));
}

TEST(XlsxReader, WorkbookWrittenByOpenpyxl)
{
    const SheetRead read = xlsxreader::readFile(sheetFixture("numbers.xlsx"));
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    ASSERT_EQ(read.rows.size(), 3);
    EXPECT_EQ(read.rows.at(0).cells.size(), 11);
    EXPECT_EQ(read.rows.at(0).cells.at(4), u("32位寄存器顺序"));
    // 1.0 stored as a number reads as 1; the empty row 3 is a gap.
    expectRow(read.rows.at(1), 2,
              cells({"1", "有符号16位整数", "4X (D)100", "2", "NULL", "Temp1", "℃", "读写", "不启用", "存储", "5"}));
    EXPECT_EQ(read.rows.at(2).number, 4);
    EXPECT_EQ(read.rows.at(2).cells.size(), 10); // the period cell is empty and not stored
}

TEST(XlsxReader, UnpackedBytesAreCountedNotTakenFromTheArchive)
{
    // The sheet announces 10 bytes and unpacks to about 2.5 kB: the real bytes count.
    EXPECT_TRUE(xlsxreader::readFile(sheetFixture("liar_small.xlsx")).ok());
    QFile file(sheetFixture("liar_small.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const SheetRead limited = xlsxreader::readBytes(file.readAll(), sheetFixture("liar_small.xlsx"), 2000);
    EXPECT_EQ(
        limited.message,
        u("文件“%1”解压后超过 0.00191 MB，不予读取。").arg(QDir::toNativeSeparators(sheetFixture("liar_small.xlsx"))));
    EXPECT_TRUE(limited.rows.isEmpty());
    // Announcing 100 MB does not make a small sheet too large.
    EXPECT_TRUE(xlsxreader::readFile(sheetFixture("liar_big.xlsx")).ok());
}

struct Refusal {
    const char *file;
    const char *message; // %1 is the file
};

class XlsxReaderRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(XlsxReaderRefusal, SaysWhatIsWrong)
{
    const QString path = sheetFixture(GetParam().file);
    const SheetRead read = xlsxreader::readFile(path);
    EXPECT_EQ(read.message, u(GetParam().message).arg(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(read.rows.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxReaderRefusal,
    ::testing::Values(
        Refusal{"truncated.xlsx", "文件“%1”不是 .xlsx 工作簿，或者已经损坏（找不到 zip 压缩包的目录）。"},
        Refusal{"text.xlsx", "文件“%1”不是 .xlsx 工作簿，或者已经损坏（找不到 zip 压缩包的目录）。"},
        Refusal{"corrupt.xlsx",
                "文件“%1”已损坏，不能作为 .xlsx 工作簿读取：压缩的数据有错（xl/worksheets/sheet1.xml）"},
        Refusal{"huge.xlsx", "文件“%1”解压后超过 32 MB，不予读取。"},
        Refusal{"notworkbook.xlsx", "文件“%1”不是 .xlsx 工作簿：其中没有“xl/workbook.xml”。"},
        Refusal{"dtd.xlsx", "文件“%1”中的“xl/worksheets/data.xml”已损坏：含有文档类型定义（第 2 行）。"},
        Refusal{"badxml.xlsx",
                "文件“%1”中的“xl/worksheets/data.xml”已损坏：Opening and ending tag mismatch.（第 8 行）。"},
        Refusal{"badindex.xlsx", "文件“%1”中的“xl/worksheets/data.xml”已损坏：共享字符串编号“9”不存在（第 3 行）。"},
        Refusal{"missing.xlsx", "无法打开文件“%1”：No such file or directory"}),
    [](const auto &info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

} // namespace
