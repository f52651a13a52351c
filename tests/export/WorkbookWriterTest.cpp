/*
 * Exercises exportCloudWorkbook and workbookwriter::write by writing workbooks into temporary
 * folders and reading them back with readWorkbook, checking texts, cell types, blanks, widths and
 * permissions. Failure cases check three things together: result.ok is false, the message names
 * the native path and a reason, and folderEntries shows the folder as it was, with no leftover
 * file. Rows and columns in readWorkbook calls are 1-based, with row 1 holding the ten captions.
 * The locale test reads the sheet XML straight out of the zip to see how numbers are spelled.
 */
#include "WorkbookWriter.h"
#include "CloudExport.h"
#include "CloudSheet.h"
#include "TestEntries.h"
#include "TestFiles.h"
#include "Utf8.h"
#include "WorkbookReader.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <memory>

namespace {

QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << u(t);
    return out;
}

// Everything in a folder, hidden files included: a failed export must leave no temporary file behind.
QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries are listed too, since a leftover temporary file might be one. The
    // names come back sorted, so expected lists are given in name order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

using testfiles::fileBytes;

TEST(WorkbookWriter, EmptyTableGivesTheHeaderOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xlsx"));
    // A value-initialized table has Count 0, yet the sheet must still carry the caption row, with
    // each caption a string cell.
    const WorkbookResult result = exportCloudWorkbook(VariableTable{}, path);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());

    const ReadWorkbook book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheets, QStringList{QStringLiteral("Sheet1")});
    EXPECT_EQ(book.maxRow, 1);
    EXPECT_EQ(book.maxColumn, 10);
    EXPECT_EQ(book.rowTexts(1), texts({"变量名称", "变量单位", "数据类型", "读写类型", "启用安全配置", "存储方式",
                                       "采集周期", "波动上限", "波动下限", "条件表达式"}));
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(book.type(1, c), QStringLiteral("s")) << c;
    // Only the workbook is in the folder, so the write left no temporary file.
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("empty.xlsx")});
}

TEST(WorkbookWriter, FullTableFillsRows2To129InTableOrder)
{
    auto table = std::make_unique<VariableTable>();
    for (int i = 0; i < VariableTable::MaxVariables; ++i) {
        const QByteArray name = "V" + QByteArray::number(i);
        // append adds one record built from the named fields, and fields that are not named keep
        // the entry type's defaults.
        append(*table, {.name = name.constData(),
                        .unit = "kPa",
                        .dataType = unsigned(i % 5),
                        .readWrite = quint8(i % 2),
                        .storeMode = 1,
                        .period = "1"});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xlsx"));
    ASSERT_TRUE(exportCloudWorkbook(*table, path).ok);

    const ReadWorkbook book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    // One caption row plus 128 records gives rows 2 to 129, with record i in row i + 2.
    EXPECT_EQ(book.maxRow, 129);
    const QStringList typeNames = texts({"bool", "int16", "uint16", "int32", "uint32"});
    for (int i = 0; i < VariableTable::MaxVariables; ++i) {
        // For example, record 7 reads V7, uint16 (7 % 5 = 2) and 可读可写 (7 % 2 = 1), and its period
        // "1" is written as 1分钟 since it is stored.
        const QStringList expected{QStringLiteral("V%1").arg(i),
                                   u("kPa"),
                                   typeNames.at(i % 5),
                                   i % 2 ? u("可读可写") : u("只读"),
                                   u("不启用"),
                                   u("存储"),
                                   u("1分钟"),
                                   QString(),
                                   QString(),
                                   QString()};
        EXPECT_EQ(book.rowTexts(i + 2), expected) << "row " << i + 2;
    }
}

TEST(WorkbookWriter, EveryCaseReadsBackAsTextInItsColumn)
{
    VariableTable table;
    append(table, {.name = "温度",
                   .unit = "摄氏度",
                   .dataType = DataInt16,
                   .decimals = 0,
                   .readWrite = 1,
                   .safeConfig = 1,
                   .storeMode = 1,
                   .period = "5"});
    // With 2 decimals the int16 record is written as float32, and with storeMode 0 its period 5 is
    // left out.
    append(table, {.name = "压力", .unit = "123", .dataType = DataInt16, .decimals = 2, .storeMode = 0, .period = "5"});
    // A period that is not a number, abc, is still written with the 分钟 suffix.
    append(table, {.name = "开关", .dataType = DataBit, .storeMode = 1, .period = "abc"});
    append(table, {.name = "流量", .unit = "℃/h", .dataType = DataFloat, .decimals = 3});
    // Data type 6 has no sheet name, so its cell stays blank.
    append(table, {.name = "X", .dataType = 6});
    QTemporaryDir dir;
    const QString path = dir.filePath(u("云变量.xlsx"));
    ASSERT_TRUE(exportCloudWorkbook(table, path).ok);

    const ReadWorkbook book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.maxRow, 6);
    EXPECT_EQ(book.rowTexts(2), texts({"温度", "摄氏度", "int16", "可读可写", "启用", "存储", "5分钟", "", "", ""}));
    EXPECT_EQ(book.rowTexts(3), texts({"压力", "123", "float32", "只读", "不启用", "不存储", "", "", "", ""}));
    EXPECT_EQ(book.rowTexts(4), texts({"开关", "", "bool", "只读", "不启用", "存储", "abc分钟", "", "", ""}));
    EXPECT_EQ(book.rowTexts(5), texts({"流量", "℃/h", "float32", "只读", "不启用", "不存储", "", "", "", ""}));
    EXPECT_EQ(book.rowTexts(6), texts({"X", "", "", "只读", "不启用", "不存储", "", "", "", ""}));

    // Texts that look like numbers stay text; empty texts are blank cells (openpyxl reads None).
    EXPECT_EQ(book.type(2, 7), QStringLiteral("s"));
    EXPECT_EQ(book.type(3, 2), QStringLiteral("s"));
    for (int row = 2; row <= 6; ++row)
        for (int c = 8; c <= 10; ++c)
            EXPECT_TRUE(book.blank(row, c)) << row << "," << c;
    EXPECT_TRUE(book.blank(3, 7));
    EXPECT_TRUE(book.blank(4, 2));
    EXPECT_TRUE(book.blank(6, 3));
}

TEST(WorkbookWriter, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a workbook");
    }
    // ReadOther is left out so that the kept permissions differ from what a fresh workbook gets
    // below.
    const auto permissions =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, permissions));

    VariableTable table;
    append(table, {.name = "A"});
    // The old file is not a workbook; it is replaced, not read.
    ASSERT_TRUE(exportCloudWorkbook(table, path).ok);
    EXPECT_EQ(readWorkbook(path).text(2, 1), u("A"));
    EXPECT_EQ(QFile::permissions(path), permissions);

    // A new workbook is an ordinary document that others may read, not a private temporary file.
    const QString fresh = dir.filePath(QStringLiteral("new.xlsx"));
    ASSERT_TRUE(exportCloudWorkbook(table, fresh).ok);
    EXPECT_TRUE(QFile::permissions(fresh) & QFile::ReadOther);
    EXPECT_EQ(folderEntries(dir.path()), QStringList({QStringLiteral("new.xlsx"), QStringLiteral("old.xlsx")}));
}

// One parameter set: label names the test instance, and reason is a part the message must contain.
struct FolderCase {
    const char *label;
    const char *target; // relative to a fresh folder that holds a regular file "file"
    const char *reason;
};

class WorkbookWriterFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WorkbookWriterFolder, UnwritableFolderSaysWhyAndWritesNothing)
{
    const FolderCase c = GetParam();
    QTemporaryDir dir;
    {
        QFile file(dir.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString path = dir.filePath(QString::fromUtf8(c.target));
    const WorkbookResult result = exportCloudWorkbook(VariableTable{}, path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(path))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(u(c.reason))) << result.message.toStdString();
    // Nothing is made: not the target, not the missing folders, and no temporary file beside
    // "file".
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("file")});
}

// The last case shows that missing folders are not created, even two levels deep.
INSTANTIATE_TEST_SUITE_P(Cases, WorkbookWriterFolder,
                         ::testing::Values(FolderCase{"ParentIsAFile", "file/out.xlsx", "不是文件夹"},
                                           FolderCase{"MissingFolder", "missing/out.xlsx", "不存在"},
                                           FolderCase{"MissingFolders", "a/b/out.xlsx", "不存在"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(WorkbookWriter, FailedCellKeepsTheExistingWorkbookIntact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cloud.xlsx"));
    VariableTable table;
    append(table, {.name = "A"});
    ASSERT_TRUE(exportCloudWorkbook(table, path).ok);
    // The bytes of a good export are the reference that a failed write must leave untouched.
    const QByteArray before = fileBytes(path);
    ASSERT_FALSE(before.isEmpty());

    // A cell beyond the spreadsheet's 32767 characters fails after the temporary file has been made.
    const QList<QStringList> rows{cloudsheet::header(), {QStringLiteral("B"), QString(40000, QLatin1Char('x'))}};
    const WorkbookResult result = workbookwriter::write(path, rows);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(path))) << result.message.toStdString();
    // lxw_strerror gives the library's own text for this error, which the message must carry.
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED))))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("B2"))) << result.message.toStdString();
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("cloud.xlsx")});
}

TEST(WorkbookWriter, FailedReplaceLeavesTheTargetAndNoTemporaryFile)
{
    // The target name is taken by a folder with a file in it: the finished workbook cannot replace it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taken.xlsx"));
    // mkpath makes a folder under the target's name, and the file written inside keeps it
    // non-empty.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("taken.xlsx")));
    {
        QFile inside(path + QStringLiteral("/keep"));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
        inside.write("kept");
    }
    const WorkbookResult result = exportCloudWorkbook(VariableTable{}, path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(path))) << result.message.toStdString();
    EXPECT_EQ(fileBytes(path + QStringLiteral("/keep")), QByteArray("kept"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("taken.xlsx")});
}

TEST(WorkbookWriter, NoFileNameIsRefused)
{
    // An empty path with just the caption row fails with some message, whose wording is not
    // checked.
    const WorkbookResult result = workbookwriter::write(QString(), {cloudsheet::header()});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
}

// The names and targets an export may meet: each either ends with the workbook where the user meant it, or
// is refused with a message and changes nothing.
TEST(WorkbookWriter, ASymbolicLinkIsWrittenThroughAndStays)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.xlsx"));
    const QString link = dir.filePath(QStringLiteral("link.xlsx"));
    ASSERT_TRUE(QFile::link(real, link)); // dangling first: the export creates the file it names
    VariableTable table;
    append(table, {.name = "A"});
    // Round 0 creates real.xlsx through the dangling link, and round 1 replaces the now existing
    // workbook. In both rounds the link must stay a link and not be turned into a plain file.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(exportCloudWorkbook(table, link).ok);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(readWorkbook(real).text(2, 1), u("A"));
    }
    EXPECT_EQ(folderEntries(dir.path()), QStringList({QStringLiteral("link.xlsx"), QStringLiteral("real.xlsx")}));
}

TEST(WorkbookWriter, AReadOnlyWorkbookIsRefusedAndKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("kept");
    }
    // No one has a write bit, so the export must refuse with a read-only message rather than
    // replace the file.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    const WorkbookResult result = exportCloudWorkbook(VariableTable{}, path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(u("只读"))) << result.message.toStdString();
    EXPECT_EQ(fileBytes(path), QByteArray("kept"));
    EXPECT_EQ(folderEntries(dir.path()), QStringList{QStringLiteral("locked.xlsx")});
}

TEST(WorkbookWriter, ATargetNameAtTheSystemsLengthLimitIsWritten)
{
    QTemporaryDir dir;
    const QString name = QString(250, QLatin1Char('n')) + QStringLiteral(".xlsx"); // 255 bytes
    ASSERT_TRUE(exportCloudWorkbook(VariableTable{}, dir.filePath(name)).ok);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{name});
}

TEST(WorkbookWriter, ANameThatIsNoTextInTheSystemsEncodingIsRefused)
{
    QTemporaryDir dir;
    // "你好.xlsx" in GBK: no UTF-8 text, so Qt sees replacement characters in its place.
    const QString path = QFile::decodeName(QFile::encodeName(dir.path()) + "/\xC4\xE3\xBA\xC3.xlsx");
    const WorkbookResult result = exportCloudWorkbook(VariableTable{}, path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains(u("无法识别"))) << result.message.toStdString();
    // The name is refused before anything is created, so the folder stays empty.
    EXPECT_TRUE(folderEntries(dir.path()).isEmpty());
}

TEST(WorkbookWriter, AFullDiskIsSaidSo)
{
    // closeFailureReason takes the library error and errno. ENOSPC gives a message starting with
    // 磁盘已满, and errno 0 gives only the library's own text.
    EXPECT_TRUE(workbookwriter::closeFailureReason(LXW_ERROR_ZIP_FILE_OPERATION, ENOSPC).startsWith(u("磁盘已满")));
    EXPECT_EQ(workbookwriter::closeFailureReason(LXW_ERROR_ZIP_FILE_OPERATION, 0),
              QString::fromUtf8(lxw_strerror(LXW_ERROR_ZIP_FILE_OPERATION)));
}

// In a locale whose decimal separator is a comma (German), the numbers in the file keep their point: a
// column width written "10,7109375" makes a spreadsheet program call the workbook damaged.
TEST(WorkbookWriter, ADecimalCommaLocaleLeavesThePointInTheFilesNumbers)
{
    const QString source = QStringLiteral("/usr/share/i18n/locales/de_DE");
    // localedef and the de_DE source are needed to build the locale, and without them the test is
    // skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty() || !QFile::exists(source))
        GTEST_SKIP() << "the German locale's source is missing (Debian package locales)";
    QTemporaryDir dir;
    const QString locales = dir.filePath(QStringLiteral("locales"));
    ASSERT_TRUE(QDir().mkpath(locales));
    QProcess localedef;
    // Compiles de_DE with UTF-8 into a private folder, so no installed locale is needed, and
    // LOCPATH below points the C library there.
    localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                  QStringLiteral("UTF-8"), locales + QStringLiteral("/de_DE.UTF-8")});
    ASSERT_TRUE(localedef.waitForFinished(120000));
    ASSERT_EQ(localedef.exitCode(), 0) << localedef.readAllStandardError().toStdString();

    // The locale is the process's own for the export, as QCoreApplication takes it from the environment.
    qputenv("LOCPATH", QFile::encodeName(locales));
    // The destructor puts LC_NUMERIC back to "C" on every way out, including a failed ASSERT, so
    // later tests see a decimal point again.
    struct RestoreNumbers {
        ~RestoreNumbers() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves the switch took effect: the decimal separator is now a comma.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");

    const QString path = dir.filePath(QStringLiteral("widths.xlsx"));
    workbookwriter::SheetLayout layout;
    // fitCaptions widens columns to their captions, and numberColumns {1} writes the second
    // column, 数值, as numbers, so -12 becomes a number cell.
    layout.fitCaptions = true;
    layout.numberColumns = {1};
    const WorkbookResult result =
        workbookwriter::write(path, {texts({"变量名称", "数值"}), texts({"温度", "-12"})}, {}, layout);
    ASSERT_TRUE(result.ok) << result.message.toStdString();

    const QByteArray bytes = fileBytes(path);
    const ZipArchive archive(bytes);
    ASSERT_TRUE(archive.isOpen());
    const ZipArchive::Entry *sheet = archive.find("xl/worksheets/sheet1.xml");
    ASSERT_NE(sheet, nullptr);
    // 1 << 20 = 1048576 bytes caps how much of the entry may be unpacked.
    qint64 budget = 1 << 20;
    ZipArchive::Problem problem = ZipArchive::Problem::None;
    // value_or gives an empty text if the entry cannot be read, so the checks below fail rather
    // than crash.
    const QString xml = QString::fromUtf8(archive.read(*sheet, budget, &problem).value_or(QByteArray()));
    // Two columns give two widths, each of which must be written with a point, like
    // width="10.7109375".
    EXPECT_EQ(xml.count(QRegularExpression(QStringLiteral(R"(width="\d+\.\d+")"))), 2) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QRegularExpression(QStringLiteral(R"(="-?\d+,\d)")))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<v>-12</v>"))) << xml.toStdString();
}
