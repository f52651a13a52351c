/*
 * Builds the controls shared by the New and Edit variable dialogs at fixed positions, ties the
 * register type, data type and store mode boxes together, and on OK writes one entry of
 * State.Table. The subclass supplies FormShow, run from showEvent, plus targetIndex, the entry
 * written, and ownIndex, the entry the name check skips. OK parses and checks every field first
 * and only then writes the entry and sets State.EditAccepted, so a refusal leaves both untouched
 * and the dialog open. The rule slots are connected only at the end of the constructor, so the
 * initial selections run none of them.
 */
#include "VariableDialogBase.h"

#include "DesignPlace.h"
#include "Gbk.h"
#include "GbkValidator.h"
#include "ModalUi.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <limits>

namespace {

// Every caption and item here is a UTF-8 literal; this turns it into a QString.
QString u(const char *text) { return QString::fromUtf8(text); }

using design::label;
using design::named;
using design::place;

// A non-editable box, so its value is one of items, or index -1 when nothing is selected; setting
// index here runs no rule, as the constructor connects the signals only after building every
// control.
QComboBox *combo(QWidget *parent, const char *name, std::initializer_list<const char *> items, int index)
{
    auto *c = named(new QComboBox(parent), name);
    c->setEditable(false);
    for (const char *item : items)
        c->addItem(u(item));
    c->setCurrentIndex(index);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name, const char *text)
{
    return named(new QLineEdit(u(text), parent), name);
}

QGroupBox *group(QWidget *parent, const char *name, const char *title, int x, int y, int w, int h)
{
    auto *g = named(new QGroupBox(u(title), parent), name);
    g->setGeometry(x, y, w, h);
    return g;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption, int x, int y, int w, int h)
{
    auto *b = named(new QPushButton(u(caption), parent), name);
    b->setGeometry(x, y, w, h);
    return b;
}

// Single-line texts that later travel inside AT commands: a pasted line break or other control character
// would split the command, so none gets in.
QRegularExpression noControlCharacters() { return QRegularExpression(QStringLiteral("\\A[^\\x00-\\x1F\\x7F]*\\z")); }

// GBK bytes of a text for a field of `width` bytes; empty when it has no GBK form or does not fit.
std::optional<QByteArray> fieldBytes(const QString &text, int width)
{
    // The text must leave at least one byte of the field unused: for a field of width 12, 11 bytes
    // pass and 12 do not. A text that gbk::encode reports as not encodable also gives nullopt.
    bool ok = false;
    QByteArray bytes = gbk::encode(text, &ok);
    if (!ok || bytes.size() > width - 1)
        return std::nullopt;
    return bytes;
}

} // namespace

VariableDialogBase::VariableDialogBase(ProjectState &state, const QString &caption, int okButtonLeft, QWidget *parent)
    : QDialog(parent), State(state)
{
    setWindowTitle(caption);
    setModal(true);

    GroupBoxPlcAddr = group(this, "GroupBoxPlcAddr", "站地址（1-255）", 16, 16, 113, 49);
    Label12 = label(GroupBoxPlcAddr, "Label12", "地址", 16, 24, 41);
    EditPlcAddr = edit(GroupBoxPlcAddr, "EditPlcAddr", "0");
    EditPlcAddr->setGeometry(56, 20, 41, 21);

    GroupBox1 = group(this, "GroupBox1", "寄存器类型", 136, 16, 105, 49);
    // The item order is the register type code OK stores: index 0 and 1 are bit registers, 2 and 3
    // word registers, which is what ComboBoxRegTypeChange tests with >= 2.
    ComboBoxRegType = combo(GroupBox1, "ComboBoxRegType", {"0X (M)", "1X (M)  ", "3X (D)  ", "4X (D) "}, 0);
    ComboBoxRegType->setGeometry(8, 20, 89, 21);

    GroupBox3 = group(this, "GroupBox3", "数据类型", 248, 16, 153, 49);
    // The index is the data type code OK stores: 0 is a bit, 1 to 4 the 16- and 32-bit integers, 5
    // the decimal float; indices 3 and up are the types that show the word order.
    ComboBoxDataType =
        combo(GroupBox3, "ComboBoxDataType",
              {"位变量", "有符号16位整数", "无符号16位整数", "有符号32位整数", "无符号32位整数", "10进制浮点数"}, 0);
    ComboBoxDataType->setGeometry(8, 20, 137, 21);

    GroupBoxByte = group(this, "GroupBoxByte", "连接变量", 16, 72, 385, 73);
    Label10 = label(GroupBoxByte, "Label10", "变量地址", 8, 24, 57);
    EditAddr = edit(GroupBoxByte, "EditAddr", "0");
    EditAddr->setGeometry(80, 20, 49, 21);
    LabelDecimal = label(GroupBoxByte, "LabelDecimal", "数据格式", 144, 24, 57);
    ComboBoxDecimal = combo(GroupBoxByte, "ComboBoxDecimal", {"无小数", "1位小数", "2位小数", "3位小数", "4位小数"}, 0);
    ComboBoxDecimal->setGeometry(216, 20, 97, 21);
    LabelAli32Bit = label(GroupBoxByte, "LabelAli32Bit", "32位寄存器高低字节顺序", 8, 48, 169);
    // Starts at index 1, low word first.
    ComboBoxAli32Bit = combo(GroupBoxByte, "ComboBoxAli32Bit", {"高位前低位后", "低位前高位后"}, 1);
    ComboBoxAli32Bit->setGeometry(192, 44, 121, 21);
    // Hidden to match the initial data type 0, a bit, for which applyDataTypeVisibility shows
    // neither.
    for (QWidget *w : {static_cast<QWidget *>(LabelDecimal), static_cast<QWidget *>(ComboBoxDecimal),
                       static_cast<QWidget *>(LabelAli32Bit), static_cast<QWidget *>(ComboBoxAli32Bit)})
        w->setVisible(false);

    Label9 = label(this, "Label9", "变量名称", 24, 152, 57);
    EditVarName = edit(this, "EditVarName", "D");
    EditVarName->setGeometry(88, 148, 121, 21);
    // Letters and digits only, 10 bytes: a key or a paste that breaks this never reaches the text.
    // Anchored with \A and \z, as $ would let a trailing line break through.
    EditVarName->setValidator(
        new GbkValidator(NameLimit, QRegularExpression(QStringLiteral("\\A[0-9A-Za-z]*\\z")), EditVarName));

    Label1 = label(this, "Label1", "读写类型", 24, 176, 57);
    ComboBoxWrite = combo(this, "ComboBoxWrite", {"只读", "读写"}, 0);
    ComboBoxWrite->setGeometry(88, 172, 73, 21);
    Label3 = label(this, "Label3", "安全配置", 24, 200, 57);
    ComboBoxSafe = combo(this, "ComboBoxSafe", {"不启用", "启用"}, 0);
    ComboBoxSafe->setGeometry(88, 196, 73, 21);
    Label2 = label(this, "Label2", "存储方式", 24, 224, 57);
    ComboBoxStore = combo(this, "ComboBoxStore", {"不存储", "存储"}, 0);
    ComboBoxStore->setGeometry(88, 220, 73, 21);
    Label7 = label(this, "Label7", "单位", 24, 248, 57);
    EditUnit = edit(this, "EditUnit", "");
    EditUnit->setGeometry(88, 244, 73, 21);
    EditUnit->setValidator(new GbkValidator(UnitLimit, noControlCharacters(), EditUnit));
    Label4 = label(this, "Label4", "采集周期", 24, 272, 57);
    EditPeriod = edit(this, "EditPeriod", "5");
    EditPeriod->setGeometry(88, 268, 73, 21);
    EditPeriod->setValidator(new GbkValidator(PeriodLimit, noControlCharacters(), EditPeriod));
    // Disabled to match the initial store mode 0; ComboBoxStoreChange enables it once storing is
    // chosen.
    EditPeriod->setEnabled(false);
    Label11 = label(this, "Label11", "分钟", 168, 272, 57);

    // Only OK's left edge comes from the subclass; Cancel stays at 224.
    ButtonOk = button(this, "ButtonOk", "确定", okButtonLeft, 344, 97, 33);
    ButtonOk->setDefault(true);
    ButtonCancel = button(this, "ButtonCancel", "取消", 224, 344, 97, 33);
    // With auto-default off on Cancel, Enter presses OK even while Cancel has focus.
    ButtonCancel->setAutoDefault(false);

    setFixedSize(418, 430);

    // The rules follow changes of the selection; the dialog's own selections are made with the signals
    // blocked (selectQuietly, the show handler), so only the user's choices run them.
    connect(ComboBoxRegType, &QComboBox::currentIndexChanged, this, &VariableDialogBase::ComboBoxRegTypeChange);
    connect(ComboBoxDataType, &QComboBox::currentIndexChanged, this, &VariableDialogBase::ComboBoxDataTypeChange);
    connect(ComboBoxStore, &QComboBox::currentIndexChanged, this, &VariableDialogBase::ComboBoxStoreChange);
    connect(ButtonOk, &QPushButton::clicked, this, &VariableDialogBase::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &VariableDialogBase::ButtonCancelClick);
}

void VariableDialogBase::selectQuietly(QComboBox *box, int index)
{
    // The blocker unblocks the box's signals when it goes out of scope, so the currentIndexChanged
    // of this selection reaches no slot.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

void VariableDialogBase::applyDataTypeVisibility()
{
    // Example: index 2, unsigned 16-bit, shows the decimals and hides the word order; index 4,
    // unsigned 32-bit, shows both; index 0 hides both.
    const int dataType = ComboBoxDataType->currentIndex();
    const bool decimals = dataType != 0;
    const bool wordOrder = dataType >= 3;
    LabelDecimal->setVisible(decimals);
    ComboBoxDecimal->setVisible(decimals);
    LabelAli32Bit->setVisible(wordOrder);
    ComboBoxAli32Bit->setVisible(wordOrder);
}

void VariableDialogBase::ComboBoxRegTypeChange()
{
    // Runs on every change of register type, so moving between 3X and 4X also puts the data type
    // back to 1, whatever word type was chosen before.
    if (ComboBoxRegType->currentIndex() >= 2) {
        // A word register: 16-bit signed to start with, and the user may pick another type.
        ComboBoxDataType->setEnabled(true);
        selectQuietly(ComboBoxDataType, 1);
    } else {
        // A bit register holds bits only.
        ComboBoxDataType->setEnabled(false);
        selectQuietly(ComboBoxDataType, 0);
    }
    // Needed because the quiet selections above did not run ComboBoxDataTypeChange.
    applyDataTypeVisibility();
}

void VariableDialogBase::ComboBoxDataTypeChange()
{
    // A word register cannot hold a bit variable.
    if (ComboBoxRegType->currentIndex() >= 2 && ComboBoxDataType->currentIndex() == 0)
        selectQuietly(ComboBoxDataType, 1);
    // Runs after the correction, so the controls follow the data type finally selected.
    applyDataTypeVisibility();
    // Choosing the decimal float selects 4 decimal places; the user may change them afterwards,
    // and only another change of data type to float sets them again.
    if (ComboBoxDataType->currentIndex() == 5)
        selectQuietly(ComboBoxDecimal, 4);
}

// Only disables the editor: its text stays, and OK still writes it into the entry's Period.
void VariableDialogBase::ComboBoxStoreChange() { EditPeriod->setEnabled(ComboBoxStore->currentIndex() != 0); }

void VariableDialogBase::showEvent(QShowEvent *event)
{
    // Only the program's own show, not a window system's restore.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void VariableDialogBase::refuse(QWidget *field, const QString &title, const QString &text)
{
    // After the message box closes, focus goes to the field at fault so the user can correct it.
    ModalUi::showBox(this, title, text, ModalUi::Icon::Error);
    field->setFocus();
}

bool VariableDialogBase::nameTaken(const QByteArray &name) const
{
    // Count comes from the project as stored, so it is clamped to the storage before Entries is
    // indexed.
    const int count = std::min<int>(State.Table.Count, VariableTable::Capacity);
    for (int i = 0; i < count; ++i) {
        // With ownIndex -1 no entry is skipped. The stored name bytes are compared with the GBK
        // bytes fieldBytes produced.
        if (i != ownIndex() && State.Table.Entries[size_t(i)].VarName.text() == name)
            return true;
    }
    return false;
}

void VariableDialogBase::ButtonOkClick()
{
    // Rejecting here writes no entry and leaves State.EditAccepted as it was.
    const int target = targetIndex();
    if (target < 0 || target >= VariableTable::Capacity) {
        // The caller broke its promise (table full or no entry chosen): store nothing.
        reject();
        return;
    }

    // 1. Register address, 0..65535.
    const std::optional<int> address = parseWholeNumber(EditAddr->text());
    // A text that is not a whole number gets its own message, before the range check below.
    if (!address) {
        ModalUi::showError(this, notAnIntegerText(EditAddr->text()));
        EditAddr->setFocus();
        return;
    }
    if (*address < 0 || *address > 65535) {
        refuse(EditAddr, u("变量地址错误！"), u("变量地址超过范围，请修改！"));
        return;
    }

    // 2. A name is required.
    if (EditVarName->text().isEmpty()) {
        refuse(EditVarName, u("变量名称错误！"), u("变量名称不允许为空，请修改！"));
        return;
    }
    // The validator limits typing to NameLimit bytes; this holds the text to the record field's
    // own width and GBK form.
    const std::optional<QByteArray> name = fieldBytes(EditVarName->text(), decltype(TVariableRecord::VarName)::width);
    if (!name) {
        refuse(EditVarName, u("变量名称错误！"), u("变量名称过长或含有无法保存的字符，请修改！"));
        return;
    }

    // 3. Names are unique, compared byte for byte (so case-sensitive).
    if (nameTaken(*name)) {
        refuse(EditVarName, u("变量名称错误！"), u("变量名称已经存在，请修改！"));
        return;
    }

    // 4. Everything is checked before the first field is written, so a refusal leaves the entry whole.
    const std::optional<int> station = parseWholeNumber(EditPlcAddr->text());
    if (!station) {
        ModalUi::showError(this, notAnIntegerText(EditPlcAddr->text()));
        EditPlcAddr->setFocus();
        return;
    }
    // The station is checked after address and name although its control comes first, so those
    // faults are reported before a bad station.
    if (*station < 1 || *station > 255) {
        refuse(EditPlcAddr, u("站地址错误！"), u("站地址超过范围，请修改！"));
        return;
    }
    const std::optional<QByteArray> unit = fieldBytes(EditUnit->text(), decltype(TVariableRecord::VarUnit)::width);
    if (!unit) {
        refuse(EditUnit, u("变量单位错误！"), u("变量单位过长或含有无法保存的字符，请修改！"));
        return;
    }
    const std::optional<QByteArray> period = fieldBytes(EditPeriod->text(), decltype(TVariableRecord::Period)::width);
    if (!period) {
        refuse(EditPeriod, u("采集周期错误！"), u("采集周期过长或含有无法保存的字符，请修改！"));
        return;
    }

    // A reference into the table: from here on the entry is overwritten field by field, and no
    // check follows.
    TVariableRecord &e = State.Table.Entries[size_t(target)];
    e.setStationAddress(unsigned(*station));
    // A box without a selected item (a value only a damaged file holds) keeps what the entry has.
    if (const int i = ComboBoxRegType->currentIndex(); i >= 0)
        e.setRegisterType(unsigned(i));
    if (const int i = ComboBoxDataType->currentIndex(); i >= 0)
        e.setDataType(unsigned(i));
    // The 0..65535 check above makes this cast exact.
    e.setRegisterAddress(quint16(*address));
    if (const int i = ComboBoxDecimal->currentIndex(); i >= 0)
        e.setDecimalPlaces(unsigned(i));
    if (const int i = ComboBoxAli32Bit->currentIndex(); i >= 0)
        e.setWordOrder(unsigned(i));
    e.VarName.setText(*name);
    // Each of these three boxes has two items; any index but 0 is stored as 1.
    e.ReadWrite = ComboBoxWrite->currentIndex() != 0 ? 1 : 0;
    e.SafeConfig = ComboBoxSafe->currentIndex() != 0 ? 1 : 0;
    e.StoreMode = ComboBoxStore->currentIndex() != 0 ? 1 : 0;
    e.VarUnit.setText(*unit);
    // The period text is written even when the store mode is 0 and its editor is disabled.
    e.Period.setText(*period);

    // 5.
    State.EditAccepted = true;
    // accept() closes the dialog as Accepted only after EditAccepted is set.
    accept();
}

// Closes without touching the table or State.EditAccepted.
void VariableDialogBase::ButtonCancelClick() { reject(); }
