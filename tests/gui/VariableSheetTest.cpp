// The variable table as a spreadsheet in the window: import and export from the File menu, a dropped file,
// several rows deleted at once, copy and paste, and a series of new variables.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "SeriesDialog.h"
#include "TestFiles.h"
#include "TestRecords.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testfiles::putFile;
using testrecords::sameBytes;

// The header row of the sheet format, with the captions in the column order that csvRow fills and
// ending in CRLF; CopiedRowsPasteIntoASpreadsheetAndBack compares the clipboard's first line
// against it after turning commas into tabs.
const char *const Header =
    "站地址,本地数据类型,变量地址,小数位数,32位寄存器顺序,变量名称,变量单位,读写类型,启用安全配置,"
    "存储方式,采集周期\r\n";

// A CSV row of a 16-bit word variable with the given name and address.
QByteArray csvRow(const char *name, int address = 0)
{
    // The fields follow Header's order: station 1, the data-type text, the register text built
    // from "4X(D)" plus the address (address 3 gives "4X(D)3"), 0 decimals, NULL word order, then
    // the name. The unit and the last field are left empty, so each row has the same eleven fields
    // as Header.
    return QByteArray("1,有符号16位,4X(D)") + QByteArray::number(address) + ",0,NULL," + name +
           ",,只读,不启用,不存储,\r\n";
}

// Each test gets a new document, a main window built on it and a temporary directory for the files
// it writes.
class VariableSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the record of shown message boxes, so the counts a test checks start with this
        // window.
        ModalUi::clearShown();
        // The window works on state. state is declared before window, so it is built first and
        // outlives the window.
        window = std::make_unique<MainWindow>(state);
        // Makes the first tab current before any test works on the page's controls.
        control<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    }
    // Destroys the window first, while the document it was built on still exists.
    void TearDown() override { window.reset(); }

    // Entries named as given, each on its own register (its row's index), put into the table and the list as
    // opening a file does.
    void addEntries(const QStringList &names)
    {
        // Each entry's register address is the table's count at that moment. Names {"A", "B"} on
        // an empty table get 4X0 and 4X1, and a table that already holds entries continues from
        // its count.
        setUpTable(state, [&](VariableTable &table) {
            for (const QString &name : names) {
                TVariableRecord e{};
                e.setStationAddress(1);
                e.setRegisterType(Reg4X);
                e.setDataType(DataInt16);
                e.setRegisterAddress(table.Count);
                // Names are stored GBK-encoded; tableNames decodes them the same way.
                e.VarName.setText(gbk::encode(name));
                e.Period.setText("5");
                table.Entries[table.Count] = e;
                ++table.Count;
            }
        });
    }

    QString file(const char *name, const QByteArray &bytes)
    {
        // Files go into the fixture's temporary directory, so they are removed with it.
        const QString path = dir.filePath(QString::fromUtf8(name));
        putFile(path, bytes);
        return path;
    }

    void importFromMenu(const QString &path)
    {
        // The file name is queued before the action is triggered, because the action's file dialog
        // is answered from this queue and not by a user.
        ModalUi::setNextFileName(path);
        control<QAction>(window, "NImportVariables")->trigger();
    }

    // The page is the drop target. The list is the view whose rows names() reads.
    VariablePage *page() const { return control<VariablePage>(window, "TabSheet1"); }
    QTreeView *list() const { return control<QTreeView>(window, "ListView1"); }
    // Returns the names as the view shows them, read from the name column row by row. Tests
    // compare this with tableNames to check that the view and the document agree.
    QStringList names() const
    {
        QStringList shown;
        for (int i = 0; i < listlookup::rowCount(list()); ++i)
            shown << listlookup::text(list(), i, VariableTableModel::NameColumn);
        return shown;
    }
    // Reads the document directly, decoding only the first Count entries.
    QStringList tableNames() const
    {
        QStringList stored;
        for (int i = 0; i < state.table().Count; ++i)
            stored << gbk::decode(state.table().Entries[size_t(i)].VarName.text());
        return stored;
    }
    void selectRows(std::initializer_list<int> rows)
    {
        // Clears the selection first, so only the given rows end up selected.
        list()->clearSelection();
        for (int row : rows)
            listlookup::select(list(), row);
    }

    // Holds the test's files until the fixture is destroyed.
    QTemporaryDir dir;
    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

// Runs command; while dialog is shown modally, act works on it. A dialog left open is cancelled.
bool whileShown(QDialog *dialog, const std::function<void()> &command, const std::function<void()> &act)
{
    // Reports whether the dialog was seen open at all, so a caller can tell that command really
    // opened it.
    bool opened = false;
    QTimer timer;
    timer.setSingleShot(true);
    // The single-shot timer is started before command, so its timeout is already pending when the
    // dialog's modal loop begins and is handled inside that loop. If the dialog is not visible
    // when the timer fires, command did not open it and nothing is done.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!dialog->isVisible())
            return;
        opened = true;
        act();
        // If act left the dialog open, rejecting it ends the modal loop so that command returns
        // instead of blocking the test.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start(0);
    command();
    // Stopping the timer keeps a pending timeout from firing after command has returned without
    // opening a dialog.
    timer.stop();
    return opened;
}

} // namespace

TEST_F(VariableSheetTest, ImportAsksToReplaceOrAppendAndCancelChangesNothing)
{
    // C and D sit on registers 3 and 4, so when appended they don't share a register with A (0) or
    // B (1).
    const QString path = file("more.csv", QByteArray(Header) + csvRow("C", 3) + csvRow("D", 4));
    const struct {
        const char *what;
        int choice;
        QStringList names;
    } cases[] = {
        {"cancel", -1, {"A", "B"}},
        {"replace", 0, {"C", "D"}},
        {"append", 1, {"A", "B", "C", "D"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from A and B alone, so it doesn't see an earlier case's import.
        setUpTable(state, [](VariableTable &table) { table.Count = 0; });
        addEntries({"A", "B"});
        ModalUi::clearShown();
        ModalUi::setNextChoice(c.choice);
        importFromMenu(path);
        ASSERT_EQ(ModalUi::shown().size(), 1);
        EXPECT_EQ(ModalUi::shown().at(0).icon, ModalUi::Icon::Question);
        // The table and the file both hold two entries, so "2" matches either count.
        EXPECT_TRUE(ModalUi::shown().at(0).text.contains(QStringLiteral("2"))) << "names how many there are";
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(tableNames(), c.names);
    }
    ASSERT_FALSE(ModalUi::fileDialogRuns().isEmpty());
    // The dialog's filter offers both workbook and CSV files.
    EXPECT_TRUE(ModalUi::fileDialogRuns().last().filter.contains(QStringLiteral("(*.xlsx *.csv)")));

    // An empty table is filled without a question.
    setUpTable(state, [](VariableTable &table) { table.Count = 0; });
    ModalUi::clearShown();
    importFromMenu(path);
    // No question is shown when the table is empty.
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(tableNames(), QStringList({"C", "D"}));
}

TEST_F(VariableSheetTest, ARefusedImportListsEveryProblemAndLeavesTheTableAlone)
{
    addEntries({"A", "B"});
    // A copy of the whole table taken before any import, which is later compared byte by byte,
    // including the slots past Count.
    const auto before = std::make_unique<VariableTable>(state.table());
    const QString bad =
        file("bad.csv", QByteArray(Header) + csvRow("C") + "0,有符号16位,4X(D)1,0,NULL,D,,只读,不启用,不存储,\r\n" +
                            csvRow("A") + "1,整数,4X(D)1,0,NULL,E,,只读,不启用,不存储,\r\n");
    const struct {
        const char *what;
        QString path;
        int choice;
        QStringList lines; // the lines the one message must hold
        bool asked;        // whether replace-or-append was asked first
    } cases[] = {
        // A sheet that cannot be imported whatever the answer says so before any question.
        {"bad rows", bad, 1, {u("第 3 行，“站地址”：站地址超过范围，请修改！"), u("第 5 行，“本地数据类型”：")}, false},
        {"not a workbook", file("junk.xlsx", "no zip archive"), 0, {u("junk.xlsx")}, false},
        {"captions only", file("empty.csv", Header), 0, {u("没有变量")}, false},
        // A name the table has already only matters when appending.
        {"a name the table has, appended",
         file("clash.csv", QByteArray(Header) + csvRow("C") + csvRow("A")),
         1,
         {u("第 3 行，“变量名称”：变量名称已经存在，请修改！")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ModalUi::clearShown();
        ModalUi::setNextChoice(c.choice);
        importFromMenu(c.path);
        // Cases that ask first show the question and then the refusal. The others show only the
        // refusal.
        ASSERT_EQ(ModalUi::shown().size(), c.asked ? 2 : 1);
        // The first message is a question exactly when the case says it asked.
        EXPECT_EQ(ModalUi::shown().first().icon == ModalUi::Icon::Question, c.asked);
        const QString message = ModalUi::shown().last().text;
        for (const QString &line : c.lines)
            EXPECT_TRUE(message.contains(line)) << message.toStdString();
        EXPECT_EQ(names(), QStringList({"A", "B"}));
        ASSERT_EQ(state.table().Count, 2);
        // Checks every slot up to Capacity, not only the used ones, so a refused import that wrote
        // past the used rows is caught as well.
        for (int i = 0; i < VariableTable::Capacity; ++i)
            ASSERT_TRUE(sameBytes(state.table().Entries[size_t(i)], before->Entries[size_t(i)])) << i;
    }
}

TEST_F(VariableSheetTest, ExportThenImportGivesTheSameList)
{
    addEntries({"A", "B", "C"});
    // Runs the same round trip once per file extension.
    for (const char *name : {"vars.xlsx", "vars.csv"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ModalUi::setNextFileName(path);
        control<QAction>(window, "NExportVariables")->trigger();
        ASSERT_TRUE(QFileInfo::exists(path));

        // A second window on its own empty document, so the import fills it without asking
        // anything.
        ProjectDocument other;
        MainWindow second(other);
        ModalUi::clearShown();
        ModalUi::setNextFileName(path);
        control<QAction>(&second, "NImportVariables")->trigger();
        EXPECT_TRUE(ModalUi::shown().isEmpty());
        ASSERT_EQ(other.table().Count, 3);
        // Whole entries are compared byte for byte, so every field survives the round trip, not
        // just the names.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sameBytes(other.table().Entries[size_t(i)], state.table().Entries[size_t(i)])) << i;
    }
}

TEST_F(VariableSheetTest, ADroppedSheetIsImportedAndOtherFilesAreLeftToTheWindow)
{
    const QString sheet = file("drop.csv", QByteArray(Header) + csvRow("X1", 1) + csvRow("X2", 2));
    const QString other = file("notes.txt", "text");
    // Returns false when the enter event is not accepted. As in a real drag, no drop is sent then.
    const auto drop = [&](const QString &path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page(), &dropped);
        QCoreApplication::processEvents(); // the import runs once the drop has ended
        return dropped.isAccepted();
    };
    // The text file is refused and the table stays untouched. This test added no entries, so the
    // count stays 0.
    EXPECT_FALSE(drop(other));
    EXPECT_EQ(state.table().Count, 0);
    EXPECT_TRUE(drop(sheet));
    EXPECT_EQ(names(), QStringList({"X1", "X2"}));
    // No question, because the table was empty.
    EXPECT_TRUE(ModalUi::shown().isEmpty());
}

TEST_F(VariableSheetTest, DeleteRemovesTheSelectedRowsAfterOneQuestion)
{
    addEntries({"A", "B", "C", "D"});
    selectRows({0, 2});
    control<QPushButton>(window, "ButtonDel")->click(); // answered No
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).icon, ModalUi::Icon::Question);
    // The question states that two rows are about to go.
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(QStringLiteral("2"))) << ModalUi::shown().at(0).text.toStdString();
    EXPECT_EQ(tableNames(), QStringList({"A", "B", "C", "D"}));

    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window, "ButtonDel")->click();
    EXPECT_EQ(ModalUi::shown().size(), 2) << "one question for both rows";
    // Rows 0 and 2, A and C, are gone and the rest close up.
    EXPECT_EQ(tableNames(), QStringList({"B", "D"}));
    EXPECT_EQ(names(), QStringList({"B", "D"}));
    EXPECT_TRUE(listlookup::selectedRows(list()).isEmpty());

    // The Delete key on the list does the same.
    selectRows({0, 1});
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    // The second way to delete, with rows 0 and 1 now selected, which empties the table.
    control<QAction>(window, "ActionDeleteRows")->trigger();
    EXPECT_EQ(state.table().Count, 0);
    EXPECT_EQ(listlookup::rowCount(list()), 0);
}

TEST_F(VariableSheetTest, EditTakesTheCurrentRowOfSeveralSelected)
{
    addEntries({"A", "B", "C"});
    selectRows({0, 2});
    // Makes row 2 the current index while rows 0 and 2 stay selected. The edit dialog must take C,
    // the current row, and not A, the first selected row.
    list()->selectionModel()->setCurrentIndex(listlookup::cell(list(), 2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString shown;
    // The dialog is looked up before the click, so whileShown can watch for it to open.
    auto *edit = control<QDialog>(window, "FormModify");
    EXPECT_TRUE(whileShown(
        edit, [&] { control<QPushButton>(window, "ButtonModify")->click(); },
        [&] { shown = control<QLineEdit>(edit, "EditVarName")->text(); }));
    EXPECT_EQ(shown, QStringLiteral("C"));
}

TEST_F(VariableSheetTest, ACopiedCellThatLooksLikeAFormulaIsMarkedAsTextAndPastesBackExactly)
{
    // Names are letters and digits; a unit is free text.
    const QStringList units{QStringLiteral("=A1+B2"), QStringLiteral("@cmd"), QStringLiteral("kg")};
    addEntries({"A", "B", "C"});
    setUpTable(state, [&](VariableTable &table) {
        for (int i = 0; i < 3; ++i)
            table.Entries[size_t(i)].VarUnit.setText(units[i].toLatin1());
    });
    // The window is shown and active because the key clicks need the list to have focus.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list()->setFocus();
    selectRows({0, 1, 2});
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    // One header line plus three rows. SkipEmptyParts drops the empty piece after the final CRLF.
    const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << copied.toStdString();
    // Field 6 is the unit column. A leading apostrophe marks "=A1+B2" and "@cmd" as text, and "kg"
    // is left as it is.
    EXPECT_EQ(lines.at(1).split(QLatin1Char('\t')).value(6), QStringLiteral("'=A1+B2"));
    EXPECT_EQ(lines.at(2).split(QLatin1Char('\t')).value(6), QStringLiteral("'@cmd"));
    EXPECT_EQ(lines.at(3).split(QLatin1Char('\t')).value(6), QStringLiteral("kg"));

    // Back in an empty table, each unit is what it was.
    setUpTable(state, [](VariableTable &table) { table.Count = 0; });
    ModalUi::clearShown();
    // Pasted into the emptied table, the units must come back without the apostrophe, and with
    // nothing asked because the table was empty.
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ModalUi::shown().isEmpty()) << ModalUi::shown().value(0).text.toStdString();
    ASSERT_EQ(state.table().Count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gbk::decode(state.table().Entries[size_t(i)].VarUnit.text()), units[i]) << i;
}

TEST_F(VariableSheetTest, CopiedRowsPasteIntoASpreadsheetAndBack)
{
    addEntries({"A", "B", "C"});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list()->setFocus();
    selectRows({2, 0});
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    QString copied = QGuiApplication::clipboard()->text();
    const QStringList lines = copied.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << copied.toStdString();
    // The workbook's columns, then the value column as the list shows it.
    EXPECT_EQ(lines.at(0), QString::fromUtf8(Header).trimmed().replace(QLatin1Char(','), QLatin1Char('\t')) +
                               QLatin1Char('\t') + listlookup::caption(list(), VariableTableModel::ValueColumn));
    // Field 5 is the name column.
    EXPECT_EQ(lines.at(1).split(QLatin1Char('\t')).value(5), QStringLiteral("A"));
    EXPECT_EQ(lines.at(2).split(QLatin1Char('\t')).value(5), QStringLiteral("C"));

    // Pasted back, the names are taken: every problem, nothing pasted.
    ModalUi::clearShown();
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(u("第 2 行，“变量名称”：变量名称已经存在")));
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(u("第 3 行，“变量名称”：变量名称已经存在")));
    EXPECT_EQ(state.table().Count, 3);

    // Rows from a spreadsheet, with or without their header row, are appended.
    QGuiApplication::clipboard()->setText(copied.replace(QStringLiteral("\tA\t"), QStringLiteral("\tA2\t"))
                                              .replace(QStringLiteral("\tC\t"), QStringLiteral("\tC2\t")));
    ModalUi::clearShown();
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(names(), QStringList({"A", "B", "C", "A2", "C2"}));
    // The copies sit on the registers of their originals: pasted, and said once.
    ASSERT_EQ(ModalUi::shown().size(), 1);
    // addEntries gave each entry its row index as address, so A is on 4X0 and C on 4X2, and the
    // copies clash with exactly those registers.
    EXPECT_EQ(ModalUi::shown().at(0).text, u("变量已粘贴，但粘贴的变量有以下问题：\n"
                                             "第4个变量“A2”：与第1个变量“A”配置了同一个寄存器4X0\n"
                                             "第5个变量“C2”：与第3个变量“C”配置了同一个寄存器4X2"));
    ModalUi::clearShown();
    // One row with no header: station 2, register 3X(D)9 and name N1. Nothing clashes, so nothing
    // is said.
    QGuiApplication::clipboard()->setText(u("2\t无符号16位\t3X(D)9\t0\tNULL\tN1\tkg\t只读\t不启用\t不存储\t\n"));
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(tableNames(), QStringList({"A", "B", "C", "A2", "C2", "N1"}));
    EXPECT_EQ(listlookup::text(list(), 5, VariableTableModel::RegisterColumn), QStringLiteral("3X(D)9"));
}

TEST_F(VariableSheetTest, SeriesMakesNumberedEntriesWithSteppedAddresses)
{
    // Temp2 is already there, so a series named Temp clashes on its second entry and a series
    // named T does not clash.
    addEntries({"Temp2"});
    auto *series = control<SeriesDialog>(window, "FormSeries");
    auto *button = control<QPushButton>(window, "ButtonSeries");
    const auto fill = [&](const char *name) {
        // Setting index 0 first makes the move to index 3 a real change, even when the dialog kept
        // 3 from the last use.
        control<QComboBox>(series, "ComboBoxRegType")->setCurrentIndex(0); // the dialog keeps the last use's
        control<QComboBox>(series, "ComboBoxRegType")->setCurrentIndex(3);
        EXPECT_EQ(control<QSpinBox>(series, "SpinStep")->value(), 1);       // a 16-bit word register
        control<QComboBox>(series, "ComboBoxDataType")->setCurrentIndex(5); // a float takes two registers
        EXPECT_EQ(control<QSpinBox>(series, "SpinStep")->value(), 2);
        // With step 2 and count 3, the addresses are 100, 102 and 104.
        control<QLineEdit>(series, "EditAddr")->setText(QStringLiteral("100"));
        control<QLineEdit>(series, "EditPlcAddr")->setText(QStringLiteral("1"));
        control<QLineEdit>(series, "EditVarName")->setText(QString::fromLatin1(name));
        control<QSpinBox>(series, "SpinCount")->setValue(3);
    };

    // Temp2 is taken: the message names it, the dialog stays open and nothing is made.
    bool stayedOpen = false;
    EXPECT_TRUE(whileShown(
        series, [&] { button->click(); },
        [&] {
            fill("Temp");
            control<QPushButton>(series, "ButtonOk")->click();
            // Read inside act, before whileShown rejects a dialog left open.
            stayedOpen = series->isVisible();
        }));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(ModalUi::shown().size(), 1);
    // "第 2 个变量" counts within the series, which is numbered from 1, so the second name is Temp2.
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(u("第 2 个变量（Temp2），“变量名称”：变量名称已经存在，请修改！")))
        << ModalUi::shown().at(0).text.toStdString();
    EXPECT_EQ(state.table().Count, 1);

    EXPECT_TRUE(whileShown(
        series, [&] { button->click(); },
        [&] {
            fill("T");
            control<QPushButton>(series, "ButtonOk")->click();
        }));
    // The series is appended after Temp2.
    EXPECT_EQ(names(), QStringList({"Temp2", "T1", "T2", "T3"}));
    for (int i = 0; i < 3; ++i) {
        // Row i + 1 skips Temp2 in row 0. The address is 100 + 2i.
        EXPECT_EQ(listlookup::text(list(), i + 1, VariableTableModel::RegisterColumn),
                  QStringLiteral("4X(D)%1").arg(100 + 2 * i));
        EXPECT_EQ(listlookup::text(list(), i + 1, VariableTableModel::DataTypeColumn), u("10进制浮点数"));
    }
    EXPECT_EQ(state.table().Count, 4);
}
