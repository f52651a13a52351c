// The New Variable and Edit Variable dialogs on their own, offscreen, with message boxes recorded.
#include "ControlLookup.h"
#include "EditVariableDialog.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "TestRecords.h"
#include "Utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using testrecords::markedEntry;
using testrecords::sameBytes;

// Builds a table entry with an empty unit and period "5".
// FreshDialogStoresItsDefaultsAtTheFirstFreeEntry compares entry 0 byte for byte against a second
// call with the same arguments, so the result must depend only on the arguments.
TVariableRecord makeEntry(const char *name, unsigned reg, unsigned type, unsigned station = 1, quint16 address = 0)
{
    // Starts value-initialised, so fields the setters below do not touch start out the same on
    // every call.
    TVariableRecord e{};
    e.setStationAddress(station);
    e.setRegisterType(reg);
    e.setDataType(type);
    e.setRegisterAddress(address);
    e.VarName.setText(name);
    e.Period.setText("5");
    return e;
}

// sendEvent delivers synchronously, so the edit has handled both press and release before this
// returns, and no event loop needs to run. The line edit inserts the event's text; the key code
// matters only for keys such as Backspace.
void typeKey(QWidget *w, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// ASCII letters and digits are sent with their Qt key code, which equals the upper-case character
// code: 'a' goes as Key_A (0x41) with text "a". Every other character, such as 'é' or '_', goes as
// Key_unknown carrying only its text.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        typeKey(w, c.isLetterOrNumber() && c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown),
                QString(c));
}

// Base fixture shared by both dialogs. It owns the project table that accepted dialogs write into
// and clears the record of message boxes before each test.
class DialogTest : public ::testing::Test {
protected:
    // Tests count ModalUi::shown(), so each test must start from an empty list.
    void SetUp() override { ModalUi::clearShown(); }

    // The last message shown, or an empty record.
    static ModalUi::Shown lastShown()
    {
        // last() on an empty QList is not allowed, hence the check before reading it.
        return ModalUi::shown().isEmpty() ? ModalUi::Shown{} : ModalUi::shown().last();
    }

    // Entries are filled in order, and Count is the next free index. The New dialog's store target
    // reads that same index, so an accept lands just after the last added entry.
    void addEntry(const TVariableRecord &e) { state.Table.Entries[state.Table.Count++] = e; }

    // Stores what OK accepts where the list command does, at entry target().
    void storeAccepted(VariableDialog &d, std::function<int()> target)
    {
        // target() runs when OK is accepted, not when this is connected. For the New dialog it
        // therefore reads the Count current at that moment. The record is copied out of the dialog
        // into the table entry.
        QObject::connect(&d, &QDialog::accepted,
                         [this, &d, target] { state.Table.Entries[size_t(target())] = *d.editedRecord(); });
    }

    // The table that both dialogs read through prepare and that the accepted handler writes to.
    ProjectState state;
};

// The New dialog is created, wired and shown before every test. Accepted records go to
// Entries[Count], and Count is never raised here, as the list command would do.
class FormNewTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<NewVariableDialog>();
        // Stores at the first free entry, as the list command does for a new variable.
        storeAccepted(*dialog, [this] { return int(state.Table.Count); });
        showDialog();
    }
    // Destroys the dialog at the end of each test, which also removes its accepted connection.
    void TearDown() override { dialog.reset(); }
    // prepare runs before every show. Tests call this again to reopen the same dialog and expect
    // the previous result to be cleared by it.
    void showDialog()
    {
        dialog->prepare(state.Table);
        dialog->show();
    }
    // Acceptance is judged by whether the dialog holds an edited record, not by QDialog's result
    // code.
    bool accepted() const { return dialog->editedRecord().has_value(); }

    std::unique_ptr<NewVariableDialog> dialog;
};

// OK and Cancel lie side by side, OK first, under every other control of the dialog.
void expectButtonsBelowTheControls(QDialog *dialog)
{
    // Forces the layout to assign geometries now, so positions can be read without waiting for the
    // event loop.
    dialog->layout()->activate();
    const QWidget *ok = control<QWidget>(dialog, "ButtonOk");
    const QWidget *cancel = control<QWidget>(dialog, "ButtonCancel");
    EXPECT_EQ(ok->y(), cancel->y());
    // OK's right edge lies left of Cancel's left edge, so OK comes first with no overlap.
    EXPECT_LT(ok->geometry().right(), cancel->x());
    // Only direct children are checked. Controls inside a group box are covered by checking the
    // group box itself.
    for (const QWidget *c : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // Top-level windows and hidden controls, such as the hidden decimal and word-order rows,
        // are left out because they take no place in the layout.
        if (c != ok && c != cancel && !c->isWindow() && !c->isHidden()) {
            // QRect::bottom() is the last pixel row, so a control may end on the row just above
            // OK.
            EXPECT_LE(c->geometry().bottom(), ok->y()) << c->objectName().toStdString();
        }
    }
    // Cancel must also lie fully inside the dialog, not cut off at its edge.
    EXPECT_TRUE(dialog->rect().contains(cancel->geometry()));
}

} // namespace

// Checks the fresh dialog: titles, combo items with their starting choices, edit texts, and which
// rows start hidden or disabled.
TEST_F(FormNewTest, ControlsCarryTheirNamesItemsAndFirstValues)
{
    EXPECT_EQ(dialog->windowTitle(), u("新建变量"));
    EXPECT_EQ(control<QGroupBox>(dialog, "GroupBoxPlcAddr")->title(), u("站地址（1-255）"));
    EXPECT_EQ(control<QGroupBox>(dialog, "GroupBox1")->title(), u("寄存器类型"));
    EXPECT_EQ(control<QGroupBox>(dialog, "GroupBox3")->title(), u("数据类型"));
    EXPECT_EQ(control<QGroupBox>(dialog, "GroupBoxByte")->title(), u("连接变量"));

    struct Combo {
        const char *name;
        QStringList items;
        int index;
    };
    // Item texts are compared exactly, including the trailing spaces of some register type items.
    const Combo combos[] = {
        {"ComboBoxRegType", {"0X (M)", "1X (M)  ", "3X (D)  ", "4X (D) "}, 0},
        {"ComboBoxDataType",
         {u("位变量"), u("有符号16位整数"), u("无符号16位整数"), u("有符号32位整数"), u("无符号32位整数"),
          u("10进制浮点数")},
         0},
        {"ComboBoxDecimal", {u("无小数"), u("1位小数"), u("2位小数"), u("3位小数"), u("4位小数")}, 0},
        {"ComboBoxAli32Bit", {u("高位前低位后"), u("低位前高位后")}, 1},
        {"ComboBoxWrite", {u("只读"), u("读写")}, 0},
        {"ComboBoxSafe", {u("不启用"), u("启用")}, 0},
        {"ComboBoxStore", {u("不存储"), u("存储")}, 0},
    };
    for (const Combo &c : combos) {
        SCOPED_TRACE(c.name);
        auto *box = dialog->findChild<QComboBox *>(QString::fromLatin1(c.name));
        // ASSERT stops the whole test if a combo is not found, rather than dereferencing null
        // below.
        ASSERT_NE(box, nullptr);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->currentIndex(), c.index);
        // None of the combos accept free text, so only listed items can be chosen.
        EXPECT_FALSE(box->isEditable());
    }

    struct Edit {
        const char *name;
        const char *text;
        bool enabled;
    };
    // The period starts disabled with "5" because storing starts off. The station edit starts at
    // "0", which OK refuses until it is changed.
    const Edit edits[] = {{"EditPlcAddr", "0", true},
                          {"EditAddr", "0", true},
                          {"EditVarName", "D", true},
                          {"EditUnit", "", true},
                          {"EditPeriod", "5", false}};
    for (const Edit &e : edits) {
        SCOPED_TRACE(e.name);
        auto *edit = dialog->findChild<QLineEdit *>(QString::fromLatin1(e.name));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), u(e.text));
        EXPECT_EQ(edit->isEnabled(), e.enabled);
    }

    // The first register type is a bit register, which fixes the data type to bits and locks the
    // combo.
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    // isVisible is meaningful here only because SetUp already showed the dialog.
    for (const char *hidden : {"LabelDecimal", "ComboBoxDecimal", "LabelAli32Bit", "ComboBoxAli32Bit"})
        EXPECT_FALSE(dialog->findChild<QWidget *>(QString::fromLatin1(hidden))->isVisible()) << hidden;
    // The word-order label keeps its text while hidden.
    EXPECT_EQ(control<QLabel>(dialog, "LabelAli32Bit")->text(), u("32位寄存器高低字节顺序"));
    EXPECT_EQ(control<QPushButton>(dialog, "ButtonOk")->text(), u("确定"));
    EXPECT_EQ(control<QPushButton>(dialog, "ButtonCancel")->text(), u("取消"));
    expectButtonsBelowTheControls(dialog.get());
    EXPECT_TRUE(dialog->isModal());
}

// Entry 0 is taken, so OK must write to entry 1. That entry is prefilled with marker bytes so the
// test can see exactly which bytes the dialog overwrites.
TEST_F(FormNewTest, FreshDialogStoresItsDefaultsAtTheFirstFreeEntry)
{
    addEntry(makeEntry("A", Reg4X, DataInt16));
    state.Table.Entries[1] = markedEntry();
    // The default station "0" is out of range, so it is set to 1 to let OK through.
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
    control<QPushButton>(dialog, "ButtonOk")->click();

    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_TRUE(accepted());
    EXPECT_FALSE(dialog->isVisible());
    // The fixture's handler only writes the entry; raising Count is left to the caller.
    EXPECT_EQ(state.Table.Count, 1) << "the caller raises Count";
    const TVariableRecord &e = state.Table.Entries[1];
    EXPECT_EQ(e.StationAddress(), 1u);
    // Each combo's index is stored directly as the field's code, so index 0 gives code 0 and the
    // word order's default index 1 gives 1.
    EXPECT_EQ(e.RegisterType(), 0u);
    EXPECT_EQ(e.DataType(), 0u);
    EXPECT_EQ(e.RegisterAddress(), 0u);
    EXPECT_EQ(e.DecimalPlaces(), 0u);
    EXPECT_EQ(e.WordOrder(), 1u);
    EXPECT_EQ(e.VarName.text(), QByteArray("D"));
    EXPECT_EQ(e.ReadWrite, 0);
    EXPECT_EQ(e.SafeConfig, 0);
    EXPECT_EQ(e.StoreMode, 0);
    EXPECT_EQ(e.VarUnit.text(), QByteArray());
    EXPECT_EQ(e.Period.text(), QByteArray("5"));
    // Only the fields' own bits and bytes are written: spare bits and the bytes after a terminator stay.
    EXPECT_EQ(e.packedWord() & 0xC000u, 0xC000u);
    EXPECT_EQ(e.PackedByte & 0xE0u, 0xE0u);
    // "D" takes byte 0 and its terminator byte 1, so byte 2 keeps the marker 0xEE. For the period
    // "5", byte 5 likewise lies past the text.
    EXPECT_EQ(quint8(e.VarName.bytes[2]), 0xEE);
    EXPECT_EQ(quint8(e.Period.bytes[5]), 0xEE);
    // The earlier entry must be left untouched by an accept aimed at entry 1.
    EXPECT_TRUE(sameBytes(state.Table.Entries[0], makeEntry("A", Reg4X, DataInt16)));
}

// Sets every control to a choice other than its default and checks each value reaches its own
// field of entry 0.
TEST_F(FormNewTest, EveryChoiceLandsInItsField)
{
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("255"));
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(3);
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(4);
    // 40001 is within the 0 to 65535 range the address check allows.
    control<QLineEdit>(dialog, "EditAddr")->setText(QStringLiteral("40001"));
    control<QComboBox>(dialog, "ComboBoxDecimal")->setCurrentIndex(3);
    control<QComboBox>(dialog, "ComboBoxAli32Bit")->setCurrentIndex(0);
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("Temp1"));
    control<QComboBox>(dialog, "ComboBoxWrite")->setCurrentIndex(1);
    control<QComboBox>(dialog, "ComboBoxSafe")->setCurrentIndex(1);
    control<QComboBox>(dialog, "ComboBoxStore")->setCurrentIndex(1);
    control<QLineEdit>(dialog, "EditUnit")->setText(u("摄氏度"));
    control<QLineEdit>(dialog, "EditPeriod")->setText(QStringLiteral("15"));
    control<QPushButton>(dialog, "ButtonOk")->click();

    ASSERT_TRUE(accepted());
    const TVariableRecord &e = state.Table.Entries[0];
    EXPECT_EQ(e.StationAddress(), 255u);
    EXPECT_EQ(e.RegisterType(), 3u);
    EXPECT_EQ(e.DataType(), 4u);
    EXPECT_EQ(e.RegisterAddress(), 40001u);
    EXPECT_EQ(e.DecimalPlaces(), 3u);
    EXPECT_EQ(e.WordOrder(), 0u);
    EXPECT_EQ(e.VarName.text(), QByteArray("Temp1"));
    EXPECT_EQ(e.ReadWrite, 1);
    EXPECT_EQ(e.SafeConfig, 1);
    EXPECT_EQ(e.StoreMode, 1);
    EXPECT_EQ(gbk::decode(e.VarUnit.text()), u("摄氏度"));
    // Each of the three CJK characters takes two bytes in GBK, so the stored unit is 6 bytes long.
    EXPECT_EQ(e.VarUnit.text().size(), 6);
    EXPECT_EQ(e.Period.text(), QByteArray("15"));
}

// --- the register address and the station address ---

struct NumberCase {
    // Text typed into the register address edit.
    const char *address;
    // Text typed into the station address edit.
    const char *station;
    // Whether OK should store the record and close the dialog.
    bool accepted;
    const char *title; // of the refusal; nullptr for the conversion error
    // Expected message text. For a conversion error, this is the offending input that is quoted in
    // the message.
    const char *text;
};

// Lets gtest print a case as its two inputs in failure output.
void PrintTo(const NumberCase &c, std::ostream *os)
{
    *os << '"' << c.address << "\" station \"" << c.station << '"';
}

// Builds its own dialog in each case rather than using FormNewTest's.
class NumberFieldTest : public DialogTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberFieldTest, OnlyWholeNumbersInRangePass)
{
    const NumberCase &c = GetParam();
    // A local dialog, destroyed at the end of the test together with its accepted connection.
    NewVariableDialog dialog;
    storeAccepted(dialog, [this] { return int(state.Table.Count); });
    dialog.prepare(state.Table);
    dialog.show();
    // Count is 0, so an accept would write entry 0. Marking that entry first lets a refusal be
    // checked as leaving every byte in place.
    const TVariableRecord before = markedEntry();
    state.Table.Entries[0] = before;
    control<QLineEdit>(&dialog, "EditAddr")->setText(QString::fromUtf8(c.address));
    control<QLineEdit>(&dialog, "EditPlcAddr")->setText(QString::fromUtf8(c.station));
    control<QPushButton>(&dialog, "ButtonOk")->click();

    EXPECT_EQ(dialog.editedRecord().has_value(), c.accepted);
    // A refusal keeps the dialog open, while an accept hides it.
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    if (c.accepted) {
        EXPECT_TRUE(ModalUi::shown().isEmpty());
        // Accepted text converts plainly: "65535" is stored as 65535.
        EXPECT_EQ(state.Table.Entries[0].RegisterAddress(), QString::fromUtf8(c.address).toUInt());
        EXPECT_EQ(state.Table.Entries[0].StationAddress(), QString::fromUtf8(c.station).toUInt());
        return;
    }
    // Exactly one message box: the first failed check is reported and no others.
    ASSERT_EQ(ModalUi::shown().size(), 1);
    const ModalUi::Shown shown = lastShown();
    EXPECT_EQ(shown.icon, ModalUi::Icon::Error);
    if (c.title) {
        EXPECT_EQ(shown.title, u(c.title));
        EXPECT_EQ(shown.text, u(c.text));
    } else {
        // Text that is not a whole number gets the application's title and a generic conversion
        // message instead of the dialog's own refusal.
        EXPECT_EQ(shown.title, ModalUi::applicationTitle());
        EXPECT_EQ(shown.text, QStringLiteral("'%1' is not a valid integer value").arg(u(c.text)));
    }
    EXPECT_TRUE(sameBytes(state.Table.Entries[0], before));
    // After a refusal the edits keep what the user typed, so it can be corrected.
    EXPECT_EQ(control<QLineEdit>(&dialog, "EditAddr")->text(), u(c.address));
    EXPECT_EQ(control<QLineEdit>(&dialog, "EditPlcAddr")->text(), u(c.station));
}

// Covers the address limits 0 and 65535 and the station limits 1 and 255, plus just past each
// limit. Text that does not parse gets the conversion error: "99999999999" does not fit a 32-bit
// int, so it is reported as not an integer rather than as out of range.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, NumberFieldTest,
    ::testing::Values(NumberCase{"65535", "1", true, nullptr, ""}, NumberCase{"0", "255", true, nullptr, ""},
                      NumberCase{"65536", "1", false, "变量地址错误！", "变量地址超过范围，请修改！"},
                      NumberCase{"-1", "1", false, "变量地址错误！", "变量地址超过范围，请修改！"},
                      NumberCase{"12a", "1", false, nullptr, "12a"}, NumberCase{"", "1", false, nullptr, ""},
                      NumberCase{"99999999999", "1", false, nullptr, "99999999999"},
                      NumberCase{"100", "0", false, "站地址错误！", "站地址超过范围，请修改！"},
                      NumberCase{"100", "256", false, "站地址错误！", "站地址超过范围，请修改！"},
                      NumberCase{"100", "-1", false, "站地址错误！", "站地址超过范围，请修改！"},
                      NumberCase{"100", "x1", false, nullptr, "x1"}, NumberCase{"100", "", false, nullptr, ""},
                      // The address is checked before the station.
                      NumberCase{"70000", "0", false, "变量地址错误！", "变量地址超过范围，请修改！"}));

// Accepts an optional single sign followed by ASCII digits within the int range. Surrounding
// spaces, a decimal point, hex, a doubled sign, the full-width digit and 2147483648 (one past
// INT_MAX) all yield no value.
TEST(WholeNumber, ReadsSignAndDigitsOnly)
{
    EXPECT_EQ(parseWholeNumber(QStringLiteral("0")), 0);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("+17")), 17);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("-5")), -5);
    EXPECT_EQ(parseWholeNumber(QStringLiteral("2147483647")), 2147483647);
    for (const char *bad : {"", " 1", "1 ", "1.0", "0x10", "2147483648", "--1", "１"})
        EXPECT_FALSE(parseWholeNumber(QString::fromUtf8(bad)).has_value()) << bad;
}

// --- the name ---

TEST_F(FormNewTest, EmptyNameIsRefused)
{
    // The station is made valid so the message seen comes from the name.
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
    control<QLineEdit>(dialog, "EditVarName")->clear();
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(lastShown().title, u("变量名称错误！"));
    EXPECT_EQ(lastShown().text, u("变量名称不允许为空，请修改！"));
    EXPECT_EQ(lastShown().icon, ModalUi::Icon::Error);
    EXPECT_FALSE(accepted());
    EXPECT_TRUE(dialog->isVisible());
}

// Two entries exist, so an accepted new name lands at entry 2.
TEST_F(FormNewTest, NamesAreUniqueAndCaseSensitive)
{
    addEntry(makeEntry("D1", Reg0X, DataBit));
    addEntry(makeEntry("x", Reg0X, DataBit));
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));

    // Matching an existing name exactly is refused, and the typed name is kept.
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("D1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(lastShown().title, u("变量名称错误！"));
    EXPECT_EQ(lastShown().text, u("变量名称已经存在，请修改！"));
    EXPECT_FALSE(accepted());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("D1"));

    // Differs from "D1" only in case and is accepted, so the comparison is case-sensitive.
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("d1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    // Still one message: the second OK raised none.
    EXPECT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(accepted());
    EXPECT_EQ(state.Table.Entries[2].VarName.text(), QByteArray("d1"));
}

// One dialog object is reused. Its controls keep the last choices across OK, Cancel and reopening;
// only the result is cleared.
TEST_F(FormNewTest, KeepsItsStateFromOneUseToTheNext)
{
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("3"));
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(2);
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(5);
    control<QComboBox>(dialog, "ComboBoxStore")->setCurrentIndex(1);
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_TRUE(accepted());
    // Entry 0 now counts as used, so the next accept would go to entry 1.
    ++state.Table.Count; // as the list command does

    showDialog();
    EXPECT_FALSE(accepted()) << "cleared on show";
    EXPECT_EQ(control<QLineEdit>(dialog, "EditPlcAddr")->text(), QStringLiteral("3"));
    // "D" was not changed by the first accept, so it is still shown.
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("D"));
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxRegType")->currentIndex(), 2);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 5);
    // Register index 2 is a word register, so the data type can be changed.
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    // The float type is 32-bit, so the word-order row stays visible.
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());
    // Choosing the float type set four decimals, and that choice is kept.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), 4);
    // Storing was left on, so the period stays editable.
    EXPECT_TRUE(control<QLineEdit>(dialog, "EditPeriod")->isEnabled());

    // Same name again: refused, and Cancel keeps the state too.
    control<QPushButton>(dialog, "ButtonOk")->click();
    EXPECT_EQ(lastShown().text, u("变量名称已经存在，请修改！"));
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("E"));
    control<QPushButton>(dialog, "ButtonCancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted());
    // Cancel stores nothing, so Count is still only what the test raised it to.
    EXPECT_EQ(state.Table.Count, 1);
    showDialog();
    // The name typed before Cancel survives into the next showing.
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("E"));
}

// Both Cancel and closing the window leave the dialog without a result and leave the table
// untouched.
TEST_F(FormNewTest, CancelAndCloseStoreNothing)
{
    const TVariableRecord before = markedEntry();
    state.Table.Entries[0] = before;
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
    control<QPushButton>(dialog, "ButtonCancel")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted());

    showDialog();
    // Closing the window takes the same no-store path as Cancel.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(accepted());
    EXPECT_TRUE(sameBytes(state.Table.Entries[0], before));
}

// --- the type rules ---

TEST_F(FormNewTest, RegisterTypeSetsTheDataType)
{
    // A word register: 16-bit signed, changeable, decimals shown, word order hidden.
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(3);
    // Register index 3 is a word register, so the data type unlocks and switches to signed 16-bit
    // (index 1).
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 1);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDecimal")->isVisible());
    EXPECT_TRUE(control<QLabel>(dialog, "LabelDecimal")->isVisible());
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());

    // Again from a 32-bit type.
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(3);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());
    EXPECT_TRUE(control<QLabel>(dialog, "LabelAli32Bit")->isVisible());
    // Changing to another word register resets a 32-bit choice to signed 16-bit, which hides the
    // word-order row again.
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(2);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 1);
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());
    EXPECT_FALSE(control<QLabel>(dialog, "LabelAli32Bit")->isVisible());

    // A bit register: bits only, fixed.
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(4);
    // Register index 1 is a bit register. It forces the bit type even from a 32-bit choice and
    // locks the combo.
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(1);
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 0);
    // Cast so that all four widgets share one element type in the initializer list.
    for (QWidget *w : {static_cast<QWidget *>(control<QLabel>(dialog, "LabelDecimal")),
                       static_cast<QWidget *>(control<QComboBox>(dialog, "ComboBoxDecimal")),
                       static_cast<QWidget *>(control<QLabel>(dialog, "LabelAli32Bit")),
                       static_cast<QWidget *>(control<QComboBox>(dialog, "ComboBoxAli32Bit"))})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// On a word register: a bit is refused, the 32-bit types show word order, only the float type
// touches the decimals, and the decimals are stored as chosen.
TEST_F(FormNewTest, DataTypeRules)
{
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(2);

    // A word register cannot hold a bit.
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(0);
    // Selecting the bit type on a word register is turned back into signed 16-bit.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 1);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDecimal")->isVisible());

    struct Row {
        int type;
        bool decimals;
        bool wordOrder;
    };
    // Types 2 and 1 are 16-bit, so only the decimals show. Types 3 and 4 are 32-bit, so word order
    // shows as well. Each row expects the decimals still at index 0.
    for (const Row r : {Row{2, true, false}, Row{3, true, true}, Row{4, true, true}, Row{1, true, false}}) {
        control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(r.type);
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->isVisible(), r.decimals) << r.type;
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible(), r.wordOrder) << r.type;
        EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), 0)
            << "other types leave the decimals alone";
    }

    // Float sets four decimals; the user may lower them, and they stay when the type changes again.
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(5);
    // Choosing the float type moves the decimals to index 4.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), 4);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());
    control<QComboBox>(dialog, "ComboBoxDecimal")->setCurrentIndex(0);
    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(state.Table.Entries[0].DataType(), 5u);
    // The decimals lowered to 0 after choosing float are stored as 0, not forced back to four.
    EXPECT_EQ(state.Table.Entries[0].DecimalPlaces(), 0u);
    EXPECT_EQ(state.Table.Entries[0].RegisterType(), 2u);

    // The decimals are still 0 from the last use. They are set to 2, and a change of type to
    // 16-bit keeps them at 2.
    showDialog();
    control<QComboBox>(dialog, "ComboBoxDecimal")->setCurrentIndex(2);
    control<QComboBox>(dialog, "ComboBoxDataType")->setCurrentIndex(1);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), 2);
}

// The period edit is enabled only while storing is on, but its text is stored whatever the storing
// choice.
TEST_F(FormNewTest, StorageEnablesThePeriodWhichIsStoredEitherWay)
{
    control<QComboBox>(dialog, "ComboBoxStore")->setCurrentIndex(1);
    EXPECT_TRUE(control<QLineEdit>(dialog, "EditPeriod")->isEnabled());
    control<QLineEdit>(dialog, "EditPeriod")->setText(QStringLiteral("30"));
    control<QComboBox>(dialog, "ComboBoxStore")->setCurrentIndex(0);
    EXPECT_FALSE(control<QLineEdit>(dialog, "EditPeriod")->isEnabled());
    // Disabling the edit keeps the text the user entered.
    EXPECT_EQ(control<QLineEdit>(dialog, "EditPeriod")->text(), QStringLiteral("30"));

    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_TRUE(accepted());
    EXPECT_EQ(state.Table.Entries[0].StoreMode, 0);
    // The period text is written even though storing is off.
    EXPECT_EQ(state.Table.Entries[0].Period.text(), QByteArray("30"));
}

// --- keys and limits ---

TEST_F(FormNewTest, NameTakesLettersDigitsAndBackspaceOnly)
{
    // Keys and inserted text are filtered the same way: ASCII letters and digits only, and a text
    // holding anything else is refused as a whole.
    QLineEdit *name = control<QLineEdit>(dialog, "EditVarName");
    name->clear();
    typeText(name, QStringLiteral("aZ9"));
    EXPECT_EQ(name->text(), QStringLiteral("aZ9"));

    // Each of these is sent as Key_unknown carrying the character, as typeText would send it.
    for (const QString &bad : {QStringLiteral(" "), QStringLiteral("_"), QStringLiteral("-"), u("温"), u("，"),
                               QStringLiteral("\t"), QStringLiteral("é")})
        typeKey(name, Qt::Key_unknown, bad);
    EXPECT_EQ(name->text(), QStringLiteral("aZ9"));

    // Backspace is let through and removes the last character.
    typeKey(name, Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(name->text(), QStringLiteral("aZ"));

    // Pasted text obeys the same rule: a text with anything else never reaches the edit.
    name->insert(QStringLiteral("b c"));
    name->insert(u("温度"));
    name->insert(QStringLiteral("b\n"));
    EXPECT_EQ(name->text(), QStringLiteral("aZ"));
    QGuiApplication::clipboard()->setText(QStringLiteral("x_y"));
    // A paste containing '_' is refused whole.
    name->paste();
    EXPECT_EQ(name->text(), QStringLiteral("aZ"));
    QGuiApplication::clipboard()->setText(QStringLiteral("Ok12"));
    name->paste();
    // An allowed paste is appended at the cursor, which sits at the end.
    EXPECT_EQ(name->text(), QStringLiteral("aZOk12"));
}

// Limits are counted in GBK bytes, not characters. The name holds 10, and the unit and period hold
// 8 bytes each.
TEST_F(FormNewTest, TextLimitsCountGbkBytes)
{
    QLineEdit *name = control<QLineEdit>(dialog, "EditVarName");
    name->clear();
    typeText(name, QStringLiteral("abcdefghijk"));
    // The eleventh letter is dropped at the 10-byte limit.
    EXPECT_EQ(name->text(), QStringLiteral("abcdefghij"));

    QLineEdit *unit = control<QLineEdit>(dialog, "EditUnit");
    unit->insert(u("摄氏度"));
    unit->insert(QStringLiteral("ab"));
    // Three CJK characters are 6 bytes, and "ab" makes 8, which just fits.
    EXPECT_EQ(unit->text(), u("摄氏度ab"));
    unit->insert(QStringLiteral("c"));
    // A 9th byte is refused, and the text stays as it was.
    EXPECT_EQ(unit->text(), u("摄氏度ab"));
    unit->clear();
    // "a\n" is refused as a whole, so even its 'a' does not get in.
    for (const char *control : {"a\n", "\r", "\t", "\x7f"})
        unit->insert(QString::fromLatin1(control));
    EXPECT_EQ(unit->text(), QString()) << "no control characters";
    unit->insert(u("一二三四五"));
    EXPECT_EQ(unit->text(), QString()) << "10 bytes do not fit in 8";

    QLineEdit *period = control<QLineEdit>(dialog, "EditPeriod");
    // The period starts disabled because storing is off, so it is enabled here to type into it.
    period->setEnabled(true);
    period->clear();
    period->insert(QStringLiteral("12345678"));
    period->insert(QStringLiteral("9"));
    period->backspace();
    period->insert(QStringLiteral("\r\n"));
    // Eight digits fit, and "9" would make nine so it is refused. Backspace leaves seven digits,
    // and the line break is refused as control characters.
    EXPECT_EQ(period->text(), QStringLiteral("1234567"));
    period->insert(QStringLiteral("8"));
    EXPECT_EQ(period->text(), QStringLiteral("12345678"));
    period->clear();
    // The period takes any printable text, not only digits: four CJK characters are exactly 8
    // bytes, so "x" no longer fits.
    period->insert(u("五分"));
    period->insert(u("钟半"));
    EXPECT_EQ(period->text(), u("五分钟半"));
    period->insert(QStringLiteral("x"));
    EXPECT_EQ(period->text(), u("五分钟半"));
}

// --- the edit dialog ---

class FormModifyTest : public DialogTest {
protected:
    // The Edit dialog is created but not shown; each test first adds entries and picks editIndex.
    void SetUp() override
    {
        DialogTest::SetUp();
        dialog = std::make_unique<EditVariableDialog>();
        // Accepted records are written back to the entry under edit, read at accept time.
        storeAccepted(*dialog, [this] { return editIndex; });
    }
    void TearDown() override { dialog.reset(); }
    void showDialog()
    {
        // prepare loads the entry at editIndex from the table into the controls.
        dialog->prepare(state.Table, editIndex);
        dialog->show();
    }
    bool accepted() const { return dialog->editedRecord().has_value(); }
    // -1 until a test chooses an entry to edit.
    int editIndex = -1;

    std::unique_ptr<EditVariableDialog> dialog;
};

TEST_F(FormModifyTest, ShowLoadsTheEntryUnderEdit)
{
    // The title and button layout are checked before any entry is loaded.
    EXPECT_EQ(dialog->windowTitle(), u("修改变量"));
    expectButtonsBelowTheControls(dialog.get());

    addEntry(makeEntry("A", Reg0X, DataBit));
    // Station 200 and address 65535 are at or near the top of their ranges, and the float type is
    // 32-bit.
    TVariableRecord e = makeEntry("Flow2", Reg4X, DataFloat, 200, 65535);
    e.setDecimalPlaces(2);
    e.setWordOrder(0);
    e.ReadWrite = 1;
    e.SafeConfig = 1;
    e.StoreMode = 1;
    // The unit is stored as GBK bytes, and the edit must show it decoded.
    e.VarUnit.setText(gbk::encode(u("米/秒")));
    e.Period.setText("60");
    addEntry(e);
    editIndex = 1;
    showDialog();

    EXPECT_FALSE(accepted());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditPlcAddr")->text(), QStringLiteral("200"));
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxRegType")->currentIndex(), 3);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), 5);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditAddr")->text(), QStringLiteral("65535"));
    // The stored two decimals are shown. Only a user's choice of the float type sets four.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), 2)
        << "loading a float does not force four decimals";
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxAli32Bit")->currentIndex(), 0);
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxDecimal")->isVisible());
    EXPECT_TRUE(control<QComboBox>(dialog, "ComboBoxAli32Bit")->isVisible());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("Flow2"));
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxWrite")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxSafe")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxStore")->currentIndex(), 1);
    EXPECT_TRUE(control<QLineEdit>(dialog, "EditPeriod")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditUnit")->text(), u("米/秒"));
    EXPECT_EQ(control<QLineEdit>(dialog, "EditPeriod")->text(), QStringLiteral("60"));

    // OK unchanged rewrites the same values and keeps the name.
    control<QPushButton>(dialog, "ButtonOk")->click();
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_TRUE(accepted());
    // OK with nothing changed writes back exactly the stored bytes, and the entry's own name does
    // not count as taken.
    EXPECT_TRUE(sameBytes(state.Table.Entries[1], e));

    // Another entry: a bit variable, controls rebuilt from it.
    editIndex = 0;
    // Reopening on another entry rebuilds every control from that entry, including its enabled and
    // visible states.
    showDialog();
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("A"));
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxDataType")->isEnabled());
    EXPECT_FALSE(control<QComboBox>(dialog, "ComboBoxDecimal")->isVisible());
    // makeEntry leaves storing off, so the period is disabled.
    EXPECT_FALSE(control<QLineEdit>(dialog, "EditPeriod")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(dialog, "EditUnit")->text(), QString());
}

// Names taken by other entries are refused; the check is case-sensitive, as in the New dialog.
TEST_F(FormModifyTest, RenamingToAnotherEntrysNameIsRefused)
{
    addEntry(makeEntry("D1", Reg0X, DataBit));
    addEntry(makeEntry("Level", Reg0X, DataBit));
    // A copy is kept to prove the refusal leaves the entry byte for byte.
    const TVariableRecord before = state.Table.Entries[1];
    editIndex = 1;
    showDialog();
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("D1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(lastShown().text, u("变量名称已经存在，请修改！"));
    EXPECT_EQ(lastShown().title, u("变量名称错误！"));
    EXPECT_TRUE(sameBytes(state.Table.Entries[1], before));
    EXPECT_TRUE(dialog->isVisible());

    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("d1"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    EXPECT_TRUE(accepted());
    EXPECT_EQ(state.Table.Entries[1].VarName.text(), QByteArray("d1"));
    // The other entry keeps its name after the rename to a case variant.
    EXPECT_EQ(state.Table.Entries[0].VarName.text(), QByteArray("D1"));
}

TEST_F(FormModifyTest, CodesOnlyADamagedFileHoldsAreKept)
{
    // Register type 6, data type 7 and 11 decimals match no combo item.
    TVariableRecord e = makeEntry("X", 6, 7, 9, 12);
    e.setDecimalPlaces(11);
    e.ReadWrite = 2;
    addEntry(e);
    editIndex = 0;
    showDialog();
    // A code with no matching item shows as no selection (-1) rather than being changed.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxRegType")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDataType")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxDecimal")->currentIndex(), -1);
    // ReadWrite 2 is shown as the second item, so it is saved back as 1.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxWrite")->currentIndex(), 1);

    control<QLineEdit>(dialog, "EditAddr")->setText(QStringLiteral("13"));
    control<QPushButton>(dialog, "ButtonOk")->click();
    ASSERT_TRUE(accepted());
    const TVariableRecord &after = state.Table.Entries[0];
    // Codes shown as no selection are written back unchanged, while the edited address takes its
    // new value.
    EXPECT_EQ(after.RegisterType(), 6u);
    EXPECT_EQ(after.DataType(), 7u);
    EXPECT_EQ(after.DecimalPlaces(), 11u);
    EXPECT_EQ(after.RegisterAddress(), 13u);
    EXPECT_EQ(after.ReadWrite, 1);
}

// Cancel leaves the table entry as it was, and reopening rebuilds the controls from the table
// rather than from what was typed.
TEST_F(FormModifyTest, CancelLeavesTheEntry)
{
    addEntry(makeEntry("A", Reg3X, DataInt16, 7, 100));
    const TVariableRecord before = state.Table.Entries[0];
    editIndex = 0;
    showDialog();
    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("B"));
    control<QComboBox>(dialog, "ComboBoxRegType")->setCurrentIndex(0);
    control<QPushButton>(dialog, "ButtonCancel")->click();
    EXPECT_FALSE(accepted());
    EXPECT_TRUE(sameBytes(state.Table.Entries[0], before));

    showDialog();
    EXPECT_EQ(control<QLineEdit>(dialog, "EditVarName")->text(), QStringLiteral("A")) << "rebuilt from the table";
    // Reg3X is the third register item, index 2; the index 0 chosen before Cancel is gone.
    EXPECT_EQ(control<QComboBox>(dialog, "ComboBoxRegType")->currentIndex(), 2);
}
