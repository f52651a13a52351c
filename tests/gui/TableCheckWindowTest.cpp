// The table check in the window: rows with a problem are marked as the table changes, the problems of
// imported and pasted rows are listed once, and the question before a download.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "DownloadQuestion.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "TestFiles.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The header line every imported CSV file starts with. csvRow must give its fields in this order,
// and its rows end in CRLF just as this header does.
const char *const Header =
    "站地址,本地数据类型,变量地址,小数位数,32位寄存器顺序,变量名称,变量单位,读写类型,启用安全配置,"
    "存储方式,采集周期\r\n";

// A CSV row of a variable of station 1 in 4X.
QByteArray csvRow(const char *name, int address, const char *type = "有符号16位", const char *order = "NULL")
{
    // After the station come the type, the 4X address, zero decimals, the register order and the
    // name. Every other field keeps a fixed value, so rows differ only in name, address, type and
    // order.
    return QByteArray("1,") + type + ",4X(D)" + QByteArray::number(address) + ",0," + order + "," + name +
           ",,只读,不启用,不存储,\r\n";
}

// A variable as load and the download cases take it. The type and station defaults suit most rows,
// and a case overrides them for floats, 32-bit values or unusual stations.
struct Var {
    const char *name;
    quint16 address;
    unsigned type = DataInt16;
    unsigned station = 1;
};

// What a list row shows beside its station. markOf reads it back from the row's icon.
enum class Mark { None, Warning, Error };

class TableCheckWindow : public ::testing::Test {
protected:
    // Recorded dialogs are cleared before the window is built, so shown() holds only this test's.
    // Tab 0 of the page control is selected before any row is read.
    void SetUp() override
    {
        ModalUi::clearShown();
        window = std::make_unique<MainWindow>(state);
        control<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    }
    // The window is destroyed before the record is cleared, so nothing it shows while going away
    // is left for the next test.
    void TearDown() override
    {
        window.reset();
        ModalUi::clearShown();
    }

    // Puts the variables into the table and the list, as opening a file does.
    void load(std::initializer_list<Var> vars)
    {
        // Count is reset to 0 before the entries are written. A second load in one test therefore
        // replaces the table and leaves none of the first rows.
        setUpTable(state, [&](VariableTable &table) {
            table.Count = 0;
            for (const Var &v : vars)
                table.Entries[table.Count++] = entry(v);
        });
    }

    // Builds a 4X record with a period of "5". The download cases build theirs without a period.
    static TVariableRecord entry(const Var &v)
    {
        TVariableRecord e{};
        e.setStationAddress(v.station);
        e.setRegisterType(Reg4X);
        e.setDataType(v.type);
        e.setRegisterAddress(v.address);
        e.VarName.setText(v.name);
        e.Period.setText("5");
        return e;
    }

    VariablePage *page() const { return control<VariablePage>(window, "TabSheet1"); }
    QTreeView *list() const { return control<QTreeView>(window, "ListView1"); }

    // Icons are compared as 16×16 images rendered from them rather than as QIcon objects.
    static QImage imageOf(const QIcon &icon) { return icon.pixmap(16, 16).toImage(); }

    // Reads the station column's icon. No icon means None, and the style's critical icon means
    // Error. Any other icon must be the style's warning icon, or the EXPECT fails, but Warning is
    // returned either way.
    Mark markOf(int row) const
    {
        const QIcon icon = listlookup::icon(list(), row, VariableTableModel::StationColumn);
        if (icon.isNull())
            return Mark::None;
        if (imageOf(icon) == imageOf(list()->style()->standardIcon(QStyle::SP_MessageBoxCritical)))
            return Mark::Error;
        EXPECT_EQ(imageOf(icon), imageOf(list()->style()->standardIcon(QStyle::SP_MessageBoxWarning)));
        return Mark::Warning;
    }
    // One mark per list row in row order, so a test can check the whole list against one literal
    // such as {W, E, W, N, W}.
    QList<Mark> marks() const
    {
        QList<Mark> all;
        for (int row = 0; row < listlookup::rowCount(list()); ++row)
            all << markOf(row);
        return all;
    }
    // Column 0 by default. Level's tip is read from column 5 to show that the text is not only on
    // the station column.
    QString tip(int row, int column = 0) const { return listlookup::toolTip(list(), row, column); }

    // The selection is cleared first, so only the given rows are selected when Delete runs.
    void selectRows(std::initializer_list<int> rows)
    {
        list()->clearSelection();
        for (int row : rows)
            listlookup::select(list(), row);
    }

    QTemporaryDir dir;
    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

// One-letter aliases keep the expected mark lists short.
constexpr Mark N = Mark::None, W = Mark::Warning, E = Mark::Error;

TEST_F(TableCheckWindow, OpenedTableMarksTheRowsWithProblemsAndTheirToolTipsSayWhat)
{
    // Run and Again share 4X0, so each gets a warning. Total is a float at 65535 whose second
    // register would be 65536, which is an error. Fine at 10 is clean, and Level at 40001 gets a
    // warning.
    load({{"Run", 0}, {"Total", 65535, DataFloat}, {"Again", 0}, {"Fine", 10}, {"Level", 40001}});
    EXPECT_EQ(marks(), (QList<Mark>{W, E, W, N, W}));
    EXPECT_EQ(tip(1), u("第2个变量“Total”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在"));
    // A clash marks both rows, each naming the other.
    EXPECT_EQ(tip(0), u("第3个变量“Again”：与第1个变量“Run”配置了同一个寄存器4X0"));
    EXPECT_EQ(tip(2), tip(0));
    EXPECT_EQ(tip(4, 5), u("第5个变量“Level”：4X地址40001像是从1开始的编号，是否应为偏移 0？"));
    EXPECT_TRUE(tip(3).isEmpty());
    // The station beside its icon still shows whole.
    EXPECT_GE(list()->columnWidth(0), list()->iconSize().width() + list()->fontMetrics().horizontalAdvance(u("1")));

    // A row with an error and a warning shows the error's icon and both texts.
    load({{"A", 65535, DataInt32}, {"B", 65535}});
    // A is 32-bit at 65535, an error. B is 16-bit on the same register and clashes with A. A
    // therefore holds an error and a warning and shows the error icon, while B shows only the
    // warning.
    EXPECT_EQ(marks(), (QList<Mark>{E, W}));
    // The two texts are separate lines of one tip, joined by a newline.
    EXPECT_EQ(tip(0).split('\n').size(), 2) << tip(0).toStdString();
}

TEST_F(TableCheckWindow, MarksFollowDeleteEditPasteAndImport)
{
    load({{"Run", 0}, {"Again", 0}, {"Fine", 10}});
    // This is an ASSERT because every later step compares against these starting marks.
    ASSERT_EQ(marks(), (QList<Mark>{W, W, N}));

    // Delete: the clash goes with its second row.
    selectRows({1});
    // Delete asks for confirmation, so Yes is queued before the click.
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window, "ButtonDel")->click();
    EXPECT_EQ(marks(), (QList<Mark>{N, N}));
    EXPECT_TRUE(tip(0).isEmpty());

    // Paste: a pasted row on a register already configured marks both.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(csvRow("Copy", 10)).replace(',', '\t'));
    list()->setFocus();
    control<QAction>(window, "ActionPasteRows")->trigger();
    EXPECT_EQ(marks(), (QList<Mark>{N, W, W}));

    // Import, appended: the new float at 65535 is an error.
    const QString path = dir.filePath(QStringLiteral("more.csv"));
    testfiles::putFile(path, QByteArray(Header) + csvRow("Big", 65535, "10进制浮点数", "低位前高位后"));
    // Import asks whether to append or replace. Choice 1 appends, as at 184, and choice 0
    // replaces, as at 173.
    ModalUi::setNextChoice(1);
    page()->importFile(path);
    // Big is a float at 65535, so its second register is missing. The earlier rows keep their
    // marks.
    EXPECT_EQ(marks(), (QList<Mark>{N, W, W, E}));

    // Import, replacing: only the new rows are left, and so are only their marks.
    testfiles::putFile(path, QByteArray(Header) + csvRow("P", 1) + csvRow("Q", 2));
    ModalUi::setNextChoice(0);
    page()->importFile(path);
    // P at 4X1 and Q at 4X2 are clean, and the old clash between Fine and Copy has gone with the
    // old rows.
    EXPECT_EQ(marks(), (QList<Mark>{N, N}));
}

TEST_F(TableCheckWindow, TheProblemsOfImportedAndPastedRowsAreListedOnce)
{
    load({{"Run", 0}});
    const QString path = dir.filePath(QStringLiteral("more.csv"));
    // Again clashes with Run, which is already in the table, and Level looks 1-based, while Fine
    // at 5 is clean. Rows are numbered by their place in the whole table, so Again is the 2nd
    // variable.
    testfiles::putFile(path, QByteArray(Header) + csvRow("Again", 0) + csvRow("Level", 40001) + csvRow("Fine", 5));
    ModalUi::clearShown();
    ModalUi::setNextChoice(1); // append
    page()->importFile(path);
    // Entry 0 is the append-or-replace question, and entry 1 is the list of problems.
    ASSERT_EQ(ModalUi::shown().size(), 2); // the question, then the problems
    EXPECT_EQ(ModalUi::shown().at(1).icon, ModalUi::Icon::Warning);
    EXPECT_EQ(ModalUi::shown().at(1).text, u("“more.csv”的变量已导入，但导入的变量有以下问题：\n"
                                             "第2个变量“Again”：与第1个变量“Run”配置了同一个寄存器4X0\n"
                                             "第3个变量“Level”：4X地址40001像是从1开始的编号，是否应为偏移 0？"));
    // One loaded row plus three imported rows.
    EXPECT_EQ(state.table().Count, 4);

    // A paste of clean rows says nothing, though the table still holds the problems of earlier rows.
    ModalUi::clearShown();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(csvRow("New", 7)).replace(',', '\t'));
    control<QAction>(window, "ActionPasteRows")->trigger();
    // New at 4X7 is clean, so no message is expected even though Again and Level are still marked.
    EXPECT_EQ(state.table().Count, 5);
    EXPECT_TRUE(ModalUi::shown().isEmpty());

    // A paste with a problem lists only that row's.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(csvRow("Twice", 7)).replace(',', '\t'));
    control<QAction>(window, "ActionPasteRows")->trigger();
    // Twice at 4X7 clashes with New. It is row 6 and New is row 5, and only this pasted row's
    // problem is listed.
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).text, u("变量已粘贴，但粘贴的变量有以下问题：\n"
                                             "第6个变量“Twice”：与第5个变量“New”配置了同一个寄存器4X7"));
}

// One download question case. asked tells whether any dialog appears, answer is the button queued
// for it, and goesOn is what askBeforeDownload must return.
struct QuestionCase {
    const char *what;
    std::vector<Var> vars;
    ModalUi::Button answer;
    bool asked;
    bool goesOn;
    const char *text;   // the question's text when asked
    const char *button; // its button that goes on
};

// Lets gtest name a case by its description instead of dumping its bytes.
void PrintTo(const QuestionCase &c, std::ostream *os)
{
    *os << c.what;
}

// In the second case, A at 40001 alone would be a warning. Yet the text lists only B's error, with
// the error wording and the "仍然下载" button. When both kinds are present, only the errors are asked
// about.
const QuestionCase QuestionCases[] = {
    {"a clean table", {{"A", 0}, {"B", 1}}, ModalUi::Button::No, false, true, "", ""},
    {"errors, cancelled",
     {{"A", 40001}, {"B", 65535, DataFloat}},
     ModalUi::Button::No,
     true,
     false,
     "变量表有以下错误，网关会读错或读不到这些变量：\n"
     "第2个变量“B”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在",
     "仍然下载"},
    {"errors, downloaded anyway",
     {{"A", 0, DataInt16, 0}},
     ModalUi::Button::Yes,
     true,
     true,
     "变量表有以下错误，网关会读错或读不到这些变量：\n第1个变量“A”：站地址0是广播地址，没有PLC会应答",
     "仍然下载"},
    {"warnings, cancelled",
     {{"A", 40001}, {"B", 3, DataInt16, 250}},
     ModalUi::Button::No,
     true,
     false,
     "变量表有以下可能的问题，请确认后再下载：\n"
     "第1个变量“A”：4X地址40001像是从1开始的编号，是否应为偏移 0？\n"
     "第2个变量“B”：站地址250是协议保留的地址（248-255）",
     "下载"},
    {"warnings, downloaded",
     {{"A", 3}, {"B", 3}},
     ModalUi::Button::Yes,
     true,
     true,
     "变量表有以下可能的问题，请确认后再下载：\n第2个变量“B”：与第1个变量“A”配置了同一个寄存器4X3",
     "下载"},
};

class DownloadQuestionCases : public ::testing::TestWithParam<QuestionCase> {
protected:
    void SetUp() override { ModalUi::clearShown(); }
    void TearDown() override { ModalUi::clearShown(); }
};

TEST_P(DownloadQuestionCases, AsksOnlyAboutATableWithProblemsAndListsErrorsBeforeWarnings)
{
    const QuestionCase &c = GetParam();
    auto table = std::make_unique<VariableTable>();
    for (const Var &v : c.vars) {
        TVariableRecord &e = table->Entries[table->Count++];
        e.setStationAddress(v.station);
        e.setRegisterType(Reg4X);
        e.setDataType(v.type);
        e.setRegisterAddress(v.address);
        e.VarName.setText(v.name);
    }
    // An answer is queued only when a question is expected, so nothing is left queued after a
    // clean table.
    if (c.asked)
        ModalUi::setNextAnswer(c.answer);
    QWidget parent;
    // A plain widget is enough as the parent, and no MainWindow is built.
    EXPECT_EQ(askBeforeDownload(&parent, *table), c.goesOn);
    if (!c.asked) {
        EXPECT_TRUE(ModalUi::shown().isEmpty());
        return;
    }
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).text, u(c.text));
    EXPECT_EQ(ModalUi::shown().at(0).icon, ModalUi::Icon::Warning);
    // The button that goes on comes first, then the cancel button.
    EXPECT_EQ(ModalUi::shown().at(0).buttons, (QStringList{u(c.button), u("取消")}));
}

INSTANTIATE_TEST_SUITE_P(Tables, DownloadQuestionCases, ::testing::ValuesIn(QuestionCases));

} // namespace
