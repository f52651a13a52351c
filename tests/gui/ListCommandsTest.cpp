// The variable list and its commands through the main window, with the real editor dialogs.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "EditVariableDialog.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "RowTexts.h"
#include "TestRecords.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

// Builds a station-1 entry whose name is GBK-encoded and whose period text is "5". Register type,
// data type and address default to Reg0X, DataBit and 0, so callers set only what a test is about.
TVariableRecord makeEntry(const QString &name, unsigned reg = Reg0X, unsigned type = DataBit, quint16 address = 0)
{
    // Value-initialised so that every byte the setters below leave alone is zero. Tests compare
    // whole entries byte for byte with sameBytes, so stray bytes would make equal entries differ.
    TVariableRecord e{};
    e.setStationAddress(1);
    e.setRegisterType(reg);
    e.setDataType(type);
    e.setRegisterAddress(address);
    e.VarName.setText(gbk::encode(name));
    e.Period.setText("5");
    return e;
}

using testrecords::sameBytes;

// Each test gets a fresh ProjectDocument and a MainWindow built on it, opened on the variable
// page. Commands run through the window must therefore show up both in the list and in
// state.table().
class ListCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Empties the record of message boxes, because tests count ModalUi::shown() and expect
        // only the boxes their own commands raised.
        ModalUi::clearShown();
        // The window is given `state` itself, so the tests read the table the window's commands
        // change.
        window = std::make_unique<MainWindow>(state);
        // Page 0 is the variable page. The window opens on page 1, as MainWindowTest::InitialState
        // checks.
        control<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    }
    // Destroys the window while the document member it was built on still exists.
    void TearDown() override { window.reset(); }

    // Puts entries into the table and the list, as opening a file does.
    void addEntries(const QStringList &names)
    {
        // Each name is written at index Count, and Count is then raised. The entries follow
        // whatever the table already holds, as the appended row in ColumnsWidenSoNoTextIsCutShort
        // needs.
        setUpTable(state, [&](VariableTable &table) {
            for (const QString &name : names)
                table.Entries[table.Count++] = makeEntry(name);
        });
    }

    // The list and the two dialogs are looked up by object name on every call. A dialog can
    // therefore still be asked for editedRecord() or entryIndex() after its command has returned.
    QTreeView *listView() const { return control<QTreeView>(window, "ListView1"); }
    NewVariableDialog *newDialog() const { return control<NewVariableDialog>(window, "FormNew"); }
    EditVariableDialog *editDialog() const { return control<EditVariableDialog>(window, "FormModify"); }

    // Runs a command; if it opens `dialog`, `act` works on it while it is shown modally. A dialog that act
    // leaves open is cancelled, so no test can hang. Returns whether the dialog was shown.
    bool runCommand(QDialog *dialog, const std::function<void()> &command, const std::function<void()> &act)
    {
        bool opened = false;
        // A zero-delay single-shot timer fires only once an event loop runs. The modal loop of the
        // dialog the command opens provides it, so `act` runs while the dialog is up.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // When the timer fires with the dialog hidden, for example because the command showed
            // no dialog, nothing is done and `opened` stays false.
            if (!dialog->isVisible())
                return;
            opened = true;
            act();
            // Rejecting ends the dialog's modal loop. command() then returns instead of waiting
            // for a user.
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start(0);
        command();
        // A timer that never fired, because the command opened nothing, is stopped before the
        // captured references go out of scope.
        timer.stop();
        return opened;
    }

    // Presses ButtonNew; returns false when no new-variable dialog appears, as at the 128-entry
    // limit.
    bool clickNew(const std::function<void()> &act)
    {
        return runCommand(
            newDialog(), [&] { control<QPushButton>(window, "ButtonNew")->click(); }, act);
    }
    // Presses ButtonModify; returns false when the edit dialog does not open, as with no row
    // selected.
    bool clickModify(const std::function<void()> &act)
    {
        return runCommand(
            editDialog(), [&] { control<QPushButton>(window, "ButtonModify")->click(); }, act);
    }

    // Reads the name column of every row, so tests compare what the list shows and not only the
    // table.
    QStringList names() const
    {
        QStringList list;
        for (int i = 0; i < listlookup::rowCount(listView()); ++i)
            list << listlookup::text(listView(), i, VariableTableModel::NameColumn);
        return list;
    }

    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

} // namespace

// Relative luminance of a colour (sRGB), as contrast ratios are defined.
double luminance(QRgb rgb)
{
    // Turns an 8-bit channel into linear light. For example, 10 gives c = 0.0392, which is under
    // 0.03928, so the result is 0.0392 / 12.92 ≈ 0.0030. 255 gives 1.
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Weights the channels with green counting most, so white gives 1.0 and black gives 0.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 added to both sides keeps black finite. White on black gives (1 + 0.05) / (0 +
    // 0.05) = 21, and a colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The engineer must see which row "删除变量" will delete: the selected row's text stands out from its
// background as the platform's selection does (contrast of at least 3 to 1).
TEST_F(ListCommandsTest, TheSelectedRowsTextContrastsWithItsBackground)
{
    // A name of wide W glyphs fills most of the cell, so its text pixels are many enough to be
    // counted.
    addEntries({QStringLiteral("WWWWWWWW"), QStringLiteral("Second")});
    window->show();
    // The selection is painted only after the window is active and the view has focus. The grabbed
    // image then shows the active highlight.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    listView()->setFocus();
    const QModelIndex row = listlookup::cell(listView(), 0, 0);
    listView()->setCurrentIndex(row);
    ASSERT_TRUE(listView()->selectionModel()->isSelected(row));

    const QImage image = listView()->viewport()->grab().toImage();
    // The name column, inside its grid lines.
    const QRect cell = listView()->visualRect(row.siblingAtColumn(VariableTableModel::NameColumn));
    ASSERT_FALSE(cell.isEmpty());
    std::map<QRgb, int> counts;
    // Stays two pixels inside each edge, so grid lines and any focus frame are not counted as
    // colours.
    for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
        for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
            ++counts[image.pixel(x, y) & 0xFFFFFF];
    // The most frequent colour is taken as the background, since the glyphs cover fewer pixels
    // than the row fill.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    // Starts at 1, the contrast of the background with itself. Colours seen fewer than three times
    // are skipped, so a few stray pixels cannot pass the check alone.
    double best = 1;
    for (const auto &[rgb, count] : counts)
        if (count >= 3)
            best = std::max(best, contrast(rgb, background));
    EXPECT_GE(best, 3.0) << "background " << std::hex << background;
    EXPECT_NE(background, QColor(Qt::white).rgb() & 0xFFFFFF); // the row is highlighted at all
}

TEST_F(ListCommandsTest, ListHasTheElevenColumnsOfAnEntryInOrderThenTheReadValue)
{
    QTreeView *list = listView();
    const QStringList captions = {u("站地址"),         u("本地数据类型"), u("变量地址"), u("小数位数"),
                                  u("32位寄存器顺序"), u("变量名称"),     u("变量单位"), u("读写类型"),
                                  u("启用安全配置"),   u("存储方式"),     u("采集周期"), u("当前值")};
    // Design widths of the eleven entry columns, then the smallest allowed width of the value
    // column.
    const int widths[] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60, 110};
    ASSERT_EQ(list->model()->columnCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(listlookup::caption(list, i), captions.at(i));
        if (i < 11) {
            EXPECT_EQ(list->columnWidth(i), widths[i]) << i;
        } else { // the read value's column starts wide enough for a value with its unit
            EXPECT_GE(list->columnWidth(i), widths[i]);
        }
        // The station and the register address are left-aligned in the header; every other column
        // is centred.
        const Qt::Alignment horizontal = (i == 0 || i == 2) ? Qt::AlignLeft : Qt::AlignHCenter;
        EXPECT_EQ(Qt::Alignment(list->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                      Qt::AlignHorizontal_Mask,
                  horizontal)
            << i;
    }
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection); // Shift and Ctrl pick several rows
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(list->isSortingEnabled());

    // Another project resets the list's model: the view keeps its columns, the value still after the name.
    addEntries({QStringLiteral("A")});
    ASSERT_EQ(listlookup::rowCount(list), 1);
    // The value is logically the last column, yet in visual order it sits right after the name.
    // That placement must survive the model being reset.
    EXPECT_EQ(list->header()->visualIndex(VariableTableModel::ValueColumn),
              list->header()->visualIndex(VariableTableModel::NameColumn) + 1);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(list->columnWidth(i), widths[i]) << i;
}

TEST_F(ListCommandsTest, NewVariableAppendsARowAndRaisesCount)
{
    addEntries({QStringLiteral("A")});
    // A row is selected first, so the test can check that adding leaves the selection on it.
    listlookup::setCurrentRow(listView(), 0);
    const bool opened = clickNew([&] {
        control<QLineEdit>(newDialog(), "EditPlcAddr")->setText(QStringLiteral("1"));
        control<QPushButton>(newDialog(), "ButtonOk")->click();
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(newDialog()->editedRecord().has_value());
    EXPECT_EQ(state.table().Count, 2);
    ASSERT_EQ(listlookup::rowCount(listView()), 2);
    // The new entry appears as row 1, after the existing row, with station 1 as typed and the
    // dialog's other values.
    EXPECT_EQ(listlookup::rowTexts(listView(), 1), QStringList({"1", u("位变量"), "0X(M)0", "0", "NULL", "D", "",
                                                                u("只读"), u("不启用"), u("不存储"), "", ""}));
    // The selection is left as it was.
    EXPECT_EQ(listlookup::selectedRows(listView()), QList<int>{0});
    // A successful add raises no message box.
    EXPECT_TRUE(ModalUi::shown().isEmpty());
}

TEST_F(ListCommandsTest, CancelledNewChangesNothing)
{
    addEntries({QStringLiteral("A")});
    // Slot 1 is where a new entry would go. It must stay byte-identical after Cancel.
    const TVariableRecord spare = state.table().Entries[1];
    const bool opened = clickNew([&] {
        control<QLineEdit>(newDialog(), "EditPlcAddr")->setText(QStringLiteral("1"));
        control<QPushButton>(newDialog(), "ButtonCancel")->click();
    });
    EXPECT_TRUE(opened);
    EXPECT_FALSE(newDialog()->editedRecord().has_value());
    EXPECT_EQ(state.table().Count, 1);
    EXPECT_EQ(listlookup::rowCount(listView()), 1);
    EXPECT_TRUE(sameBytes(state.table().Entries[1], spare));
}

TEST_F(ListCommandsTest, TheHundredTwentyEighthIsTheLast)
{
    QStringList many;
    for (int i = 0; i < 127; ++i)
        many << QStringLiteral("V%1").arg(i);
    // 127 entries plus the one added next make 128, the last slot the command accepts.
    addEntries(many);

    EXPECT_TRUE(clickNew([&] {
        control<QLineEdit>(newDialog(), "EditPlcAddr")->setText(QStringLiteral("1"));
        control<QPushButton>(newDialog(), "ButtonOk")->click();
    }));
    EXPECT_EQ(state.table().Count, 128);
    EXPECT_EQ(listlookup::rowCount(listView()), 128);
    EXPECT_TRUE(ModalUi::shown().isEmpty());

    // At the limit no dialog opens, so the act does nothing. Instead exactly one warning box
    // appears and neither the table nor the list grows.
    EXPECT_FALSE(clickNew([] {}));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().last().text, u("数据变量个数已达到最大！"));
    EXPECT_EQ(ModalUi::shown().last().title, ModalUi::applicationTitle());
    EXPECT_EQ(state.table().Count, 128);
    EXPECT_EQ(listlookup::rowCount(listView()), 128);
}

TEST_F(ListCommandsTest, EditRedrawsTheRowAndLeavesNoSelection)
{
    addEntries({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const TVariableRecord first = state.table().Entries[0];
    const TVariableRecord last = state.table().Entries[2];
    // Row 1 is selected, so the dialog must load entry 1, "B", and write back to that slot only.
    listlookup::setCurrentRow(listView(), 1);

    QString shownName;
    EXPECT_TRUE(clickModify([&] {
        EditVariableDialog *d = editDialog();
        shownName = control<QLineEdit>(d, "EditVarName")->text();
        // Index 3 of the register box is the type the list then shows as 4X(D), with the typed
        // address after it.
        control<QComboBox>(d, "ComboBoxRegType")->setCurrentIndex(3);
        control<QLineEdit>(d, "EditAddr")->setText(QStringLiteral("100"));
        control<QLineEdit>(d, "EditVarName")->setText(QStringLiteral("B2"));
        control<QPushButton>(d, "ButtonOk")->click();
    }));
    EXPECT_EQ(shownName, QStringLiteral("B"));
    // entryIndex is the table slot being edited, which is the selected row's index.
    EXPECT_EQ(editDialog()->entryIndex(), 1);
    EXPECT_EQ(state.table().Count, 3);
    EXPECT_EQ(names(), QStringList({"A", "B2", "C"}));
    EXPECT_EQ(listlookup::text(listView(), 1, VariableTableModel::DataTypeColumn), u("有符号16位"));
    EXPECT_EQ(listlookup::text(listView(), 1, VariableTableModel::RegisterColumn), QStringLiteral("4X(D)100"));
    // After the edit no row is selected or current, so a following Modify or Delete needs a fresh
    // pick.
    EXPECT_TRUE(listlookup::selectedRows(listView()).isEmpty());
    EXPECT_FALSE(listView()->currentIndex().isValid());
    EXPECT_TRUE(sameBytes(state.table().Entries[0], first));
    EXPECT_TRUE(sameBytes(state.table().Entries[2], last));
}

TEST_F(ListCommandsTest, CancelledEditChangesNothing)
{
    addEntries({QStringLiteral("A"), QStringLiteral("B")});
    const TVariableRecord before = state.table().Entries[1];
    listlookup::setCurrentRow(listView(), 1);
    EXPECT_TRUE(clickModify([&] {
        control<QLineEdit>(editDialog(), "EditVarName")->setText(QStringLiteral("Z"));
        control<QPushButton>(editDialog(), "ButtonCancel")->click();
    }));
    // Cancel leaves editedRecord empty, so nothing is written to the table.
    EXPECT_FALSE(editDialog()->editedRecord().has_value());
    EXPECT_EQ(names(), QStringList({"A", "B"}));
    EXPECT_TRUE(sameBytes(state.table().Entries[1], before));
}

TEST_F(ListCommandsTest, DoubleClickOnARowEditsIt)
{
    addEntries({QStringLiteral("A"), QStringLiteral("B")});
    QTreeView *list = listView();
    // Makes the viewport tall enough that (100, 400) lies inside it but below both rows.
    list->resize(819, 489);
    const auto doubleClick = [list](QPoint at) {
        // Sends the press, release, double-click and release of a real double click straight to
        // the viewport. The button state is empty on each release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &event);
        }
    };

    // Below the rows: nothing is selected and nothing opens.
    EXPECT_FALSE(runCommand(
        editDialog(), [&] { doubleClick(QPoint(100, 400)); }, [] {}));
    // A double click on empty space also leaves no row selected.
    EXPECT_TRUE(listlookup::selectedRows(list).isEmpty());

    QString shownName;
    EXPECT_TRUE(runCommand(
        editDialog(), [&] { doubleClick(list->visualRect(listlookup::cell(list, 1, 0)).center()); },
        [&] { shownName = control<QLineEdit>(editDialog(), "EditVarName")->text(); }));
    EXPECT_EQ(shownName, QStringLiteral("B"));
    EXPECT_EQ(editDialog()->entryIndex(), 1);
}

TEST_F(ListCommandsTest, EditAndDeleteWithoutASelectedRowDoNothing)
{
    addEntries({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_FALSE(clickModify([] {}));
    // With no row selected Delete asks no question, so no answer needs to be prepared.
    control<QPushButton>(window, "ButtonDel")->click();
    EXPECT_EQ(state.table().Count, 2);
    EXPECT_EQ(names(), QStringList({"A", "B"}));
    EXPECT_TRUE(ModalUi::shown().isEmpty());
}

TEST_F(ListCommandsTest, DeleteClosesTheGapAndTheNextEditHitsTheRightEntry)
{
    addEntries({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const TVariableRecord a = state.table().Entries[0];
    const TVariableRecord c = state.table().Entries[2];
    listlookup::setCurrentRow(listView(), 1);
    // Prepares the answer to the confirmation question that Delete raises.
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window, "ButtonDel")->click();

    ASSERT_EQ(ModalUi::shown().size(), 1) << "one question before the delete";
    EXPECT_EQ(ModalUi::shown().last().icon, ModalUi::Icon::Question);
    // Cleared, so the single box counted later is the duplicate-name warning.
    ModalUi::clearShown();
    EXPECT_EQ(state.table().Count, 2);
    EXPECT_EQ(names(), QStringList({"A", "C"}));
    EXPECT_TRUE(sameBytes(state.table().Entries[0], a));
    EXPECT_TRUE(sameBytes(state.table().Entries[1], c));
    EXPECT_TRUE(sameBytes(state.table().Entries[2], c)) << "the old last entry stays in storage";
    EXPECT_TRUE(listlookup::selectedRows(listView()).isEmpty());

    // After the delete, row 1 shows C, which now sits at table index 1. The edit must load and
    // change that slot, not the stale copy left at index 2.
    listlookup::setCurrentRow(listView(), 1);
    QString shownName;
    EXPECT_TRUE(clickModify([&] {
        shownName = control<QLineEdit>(editDialog(), "EditVarName")->text();
        control<QLineEdit>(editDialog(), "EditVarName")->setText(QStringLiteral("A"));
        control<QPushButton>(editDialog(), "ButtonOk")->click(); // refused: entry 0 has it
        // The refused OK leaves the dialog open, so a second name can be tried in the same
        // session.
        control<QLineEdit>(editDialog(), "EditVarName")->setText(QStringLiteral("C2"));
        control<QPushButton>(editDialog(), "ButtonOk")->click();
    }));
    EXPECT_EQ(shownName, QStringLiteral("C"));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().last().text, u("变量名称已经存在，请修改！"));
    // Stored as raw bytes; an ASCII name encodes to the same bytes in GBK.
    EXPECT_EQ(state.table().Entries[1].VarName.text(), QByteArray("C2"));
    EXPECT_EQ(names(), QStringList({"A", "C2"}));

    // Delete the last row, then the first: the list and the table stay in step.
    listlookup::setCurrentRow(listView(), 1);
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window, "ButtonDel")->click();
    listlookup::setCurrentRow(listView(), 0);
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    control<QPushButton>(window, "ButtonDel")->click();
    EXPECT_EQ(state.table().Count, 0);
    EXPECT_EQ(listlookup::rowCount(listView()), 0);
}

TEST_F(ListCommandsTest, AddingEditingAndDeletingInTurn)
{
    // A user's session: three new variables, the second edited, the first deleted.
    for (const char *name : {"T1", "T2", "T3"}) {
        EXPECT_TRUE(clickNew([&] {
            NewVariableDialog *d = newDialog();
            // Station 2 and register index 3, the 4X type, for each of the three new variables.
            control<QLineEdit>(d, "EditPlcAddr")->setText(QStringLiteral("2"));
            control<QComboBox>(d, "ComboBoxRegType")->setCurrentIndex(3);
            control<QLineEdit>(d, "EditVarName")->setText(QString::fromLatin1(name));
            control<QPushButton>(d, "ButtonOk")->click();
        }));
    }
    EXPECT_EQ(names(), QStringList({"T1", "T2", "T3"}));
    listlookup::setCurrentRow(listView(), 1);
    EXPECT_TRUE(clickModify([&] {
        // Only the data type and the store mode are changed. The expected row shows what the
        // dialog keeps or fills around them, including the 5-minute period shown once storing is
        // on.
        control<QComboBox>(editDialog(), "ComboBoxDataType")->setCurrentIndex(5);
        control<QComboBox>(editDialog(), "ComboBoxStore")->setCurrentIndex(1);
        control<QPushButton>(editDialog(), "ButtonOk")->click();
    }));
    EXPECT_EQ(listlookup::rowTexts(listView(), 1),
              QStringList({"2", u("10进制浮点数"), "4X(D)0", "4", u("低位前高位后"), "T2", "", u("只读"), u("不启用"),
                           u("存储"), u("5分钟"), ""}));
    listlookup::setCurrentRow(listView(), 0);
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    // Deleting row 0 removes T1 and moves T2 and T3 up.
    control<QPushButton>(window, "ButtonDel")->click();
    EXPECT_EQ(names(), QStringList({"T2", "T3"}));
    EXPECT_EQ(state.table().Count, 2);
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().last().icon, ModalUi::Icon::Question);
}

TEST_F(ListCommandsTest, ColumnsWidenSoNoTextIsCutShort)
{
    QTreeView *list = listView();
    const int widths[] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60};
    addEntries({QStringLiteral("A")});
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(list->columnWidth(i), widths[i]) << "short texts keep the design's width " << i;

    // Long texts, through an edit (rows redrawn) and through appended rows.
    listlookup::setCurrentRow(list, 0);
    EXPECT_TRUE(clickModify([&] {
        EditVariableDialog *d = editDialog();
        control<QComboBox>(d, "ComboBoxRegType")->setCurrentIndex(3);
        // The largest 16-bit address, an 8-digit period and a unit of wide glyphs make the longest
        // texts these columns can show.
        control<QLineEdit>(d, "EditAddr")->setText(QStringLiteral("65535"));
        control<QComboBox>(d, "ComboBoxStore")->setCurrentIndex(1);
        control<QLineEdit>(d, "EditPeriod")->setText(QStringLiteral("12345678"));
        control<QLineEdit>(d, "EditUnit")->setText(QStringLiteral("WWWWWWWW"));
        control<QPushButton>(d, "ButtonOk")->click();
    }));
    // A row added by resetting the model must widen the columns as well.
    addEntries({QStringLiteral("WWWWWWWWWW")});
    for (int row = 0; row < listlookup::rowCount(list); ++row) {
        for (int i = 0; i < 11; ++i) {
            const QString text = listlookup::text(list, row, i);
            // Each column is strictly wider than its text's advance, so nothing is elided. It also
            // never shrinks below its design width.
            EXPECT_GT(list->columnWidth(i), list->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            EXPECT_GE(list->columnWidth(i), widths[i]);
        }
    }
    EXPECT_EQ(listlookup::text(list, 0, VariableTableModel::RegisterColumn), QStringLiteral("4X(D)65535"));
    // A stored entry shows its period with the minute unit appended.
    EXPECT_EQ(listlookup::text(list, 0, VariableTableModel::PeriodColumn), u("12345678分钟"));
}

// --- how a row is drawn ---

// The texts of one entry's row as the list's model gives them, with their alignments.
struct ShownRow {
    QStringList texts;
    QList<Qt::Alignment> alignments;
};

// Builds a one-entry document and a model on it with no window. It reads only columns 0 to
// ValueColumn − 1, the entry's own eleven columns.
ShownRow shownRow(const TVariableRecord &e)
{
    ProjectDocument document;
    setUpTable(document, [&](VariableTable &table) { table.Entries[table.Count++] = e; });
    const VariableTableModel model(document);
    ShownRow row;
    for (int i = 0; i < VariableTableModel::ValueColumn; ++i) {
        row.texts << model.index(0, i).data().toString();
        row.alignments << Qt::Alignment(model.index(0, i).data(Qt::TextAlignmentRole).toInt());
    }
    return row;
}

// A labelled case: `set` fills a zeroed entry, and `texts` is the row that entry must draw.
struct RowCase {
    const char *what;
    std::function<void(TVariableRecord &)> set;
    QStringList texts;
};

TEST(ListRowTexts, EachEntryDrawsElevenTexts)
{
    const RowCase cases[] = {
        {"float, low word first, stored",
         [](TVariableRecord &e) {
             e.setStationAddress(17);
             e.setRegisterType(Reg4X);
             e.setDataType(DataFloat);
             e.setRegisterAddress(100);
             e.setDecimalPlaces(2);
             e.setWordOrder(1);
             e.VarName.setText("Flow");
             e.VarUnit.setText(gbk::encode(u("米")));
             e.ReadWrite = 1;
             e.SafeConfig = 1;
             e.StoreMode = 1;
             e.Period.setText("5");
         },
         {"17", u("10进制浮点数"), "4X(D)100", "2", u("低位前高位后"), "Flow", u("米"), u("读写"), u("启用"), u("存储"),
          u("5分钟")}},
        {"bit, full address, period not stored",
         [](TVariableRecord &e) {
             // The data type is left at zero, and the expected row shows it as a bit variable.
             e.setStationAddress(255);
             e.setRegisterType(Reg1X);
             e.setRegisterAddress(65535);
             e.VarName.setText("B");
             // A period is set but StoreMode stays 0, so the period column is empty: the period is
             // shown only for stored entries.
             e.Period.setText("9");
         },
         {"255", u("位变量"), "1X(M)65535", "0", "NULL", "B", "", u("只读"), u("不启用"), u("不存储"), ""}},
        {"signed 16-bit ignores its word order bit",
         [](TVariableRecord &e) {
             // The word order bit is set, yet a 16-bit type shows "NULL" in that column.
             e.setRegisterType(Reg3X);
             e.setDataType(DataInt16);
             e.setWordOrder(1);
             e.setDecimalPlaces(1);
         },
         {"0", u("有符号16位"), "3X(D)0", "1", "NULL", "", "", u("只读"), u("不启用"), u("不存储"), ""}},
        {"the other types",
         [](TVariableRecord &e) {
             e.setDataType(DataUInt32);
             e.setWordOrder(0);
         },
         {"0", u("无符号32位"), "0X(M)0", "0", u("高位前低位后"), "", "", u("只读"), u("不启用"), u("不存储"), ""}},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.what);
        TVariableRecord e{};
        c.set(e);
        // The model's columns are the core's texts of an entry, then the value.
        ASSERT_EQ(shownVariableRowTexts(e).size(), VariableTableModel::ValueColumn);
        const ShownRow row = shownRow(e);
        EXPECT_EQ(row.texts, c.texts);
        for (int i = 0; i < 11; ++i) {
            const Qt::Alignment horizontal = (i == 0 || i == 2) ? Qt::AlignLeft : Qt::AlignHCenter;
            EXPECT_EQ(row.alignments.at(i) & Qt::AlignHorizontal_Mask, horizontal) << i;
        }
    }
}

TEST(ListRowTexts, CodesOfADamagedFileStillFillEveryColumn)
{
    // Codes 4 to 7 are written as register types. 4 and 5 are paired with a valid data type; 6 and
    // 7 are also used as data types.
    for (unsigned code : {4u, 5u, 6u, 7u}) {
        TVariableRecord e{};
        e.setRegisterType(code);
        e.setDataType(code < 6 ? DataInt32 : code);
        e.setRegisterAddress(7);
        const QStringList texts = shownRow(e).texts;
        const QString address = texts.at(VariableTableModel::RegisterColumn);
        // Whatever the code, the address text must still carry the code's number and end with the
        // address, 7.
        EXPECT_TRUE(address.contains(QString::number(code)) && address.endsWith(QLatin1Char('7')))
            << address.toStdString();
        if (code >= 6) {
            EXPECT_TRUE(texts.at(VariableTableModel::DataTypeColumn).contains(QString::number(code)))
                << texts.at(VariableTableModel::DataTypeColumn).toStdString();
        }
        // Columns 5, 6 and 10 (name, unit, period) may be empty for such a blank entry. Every
        // other entry column must show some text.
        for (int i : {0, 1, 2, 3, 4, 7, 8, 9})
            EXPECT_FALSE(texts.at(i).isEmpty()) << i;
    }
}

TEST_F(ListCommandsTest, NewVariableStartsAtAStationItsCheckTakes)
{
    // Reads the station the new-variable dialog proposes. The act presses nothing, so runCommand
    // cancels the dialog.
    const auto stationShown = [this] {
        QString station;
        clickNew([&] { station = control<QLineEdit>(newDialog(), "EditPlcAddr")->text(); });
        return station;
    };
    // An empty table: station 1.
    EXPECT_EQ(stationShown(), QStringLiteral("1"));
    // Two entries with stations 3 and 7, in that order, so "the last" and "the selected" give
    // different answers.
    setUpTable(state, [](VariableTable &table) {
        for (unsigned station : {3u, 7u}) {
            TVariableRecord e = makeEntry(QStringLiteral("S%1").arg(station));
            e.setStationAddress(station);
            table.Entries[table.Count++] = e;
        }
    });
    // No row selected: the last variable's station; a selected row: its station.
    listView()->clearSelection();
    EXPECT_EQ(stationShown(), QStringLiteral("7"));
    listlookup::setCurrentRow(listView(), 0);
    EXPECT_EQ(stationShown(), QStringLiteral("3"));
}
