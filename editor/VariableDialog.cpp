/*
 * This is the shared base of the variable dialogs: it builds the address groups, a details grid
 * that subclasses can extend, and OK and Cancel. The shown state lives only in the controls,
 * written by showDraft() and read back as a VariableDraft by draft(). A use calls begin() with the
 * table and the index whose name may be kept, then runModal(). OK asks the subclass's baseRecord()
 * for the record to start from, checks the draft with checkVariableDraft and keeps the record only
 * when it passes, so runModal returns that record or nothing. The register type and data type
 * rules react to user changes only.
 */
#include "VariableDialog.h"

#include "ControlNames.h"
#include "GbkValidator.h"
#include "ModalUi.h"
#include "Utf8.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

using controlnames::labelControl;
using controlnames::named;

namespace {

QComboBox *combo(QWidget *parent, const char *name, std::initializer_list<const char *> items, int index)
{
    auto *c = named(new QComboBox(parent), name);
    c->setEditable(false);
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char *item : items)
        c->addItem(VariableDialog::tr(item));
    // Each item passes through tr() here; the callers' QT_TR_NOOP marks only let the texts be
    // found for translation.
    c->setCurrentIndex(index);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name, const char *text)
{
    return named(new QLineEdit(u(text), parent), name);
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

// A group holding one control, named for screen readers by the group's title.
QGroupBox *group(QWidget *parent, const char *name, const char *title)
{
    return named(new QGroupBox(VariableDialog::tr(title), parent), name);
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = named(new QPushButton(VariableDialog::tr(caption), parent), name);
    b->setMinimumSize(97, 33);
    return b;
}

// Single-line texts that later travel inside AT commands: a pasted line break or other control character
// would split the command, so none gets in.
QRegularExpression noControlCharacters()
{
    // \A and \z anchor the whole text, so a single byte from 0x00 to 0x1F, or 0x7F, anywhere
    // rejects it. For example, "12 kg" passes but "12\nkg" does not.
    return QRegularExpression(QStringLiteral("\\A[^\\x00-\\x1F\\x7F]*\\z"));
}

} // namespace

VariableDialog::VariableDialog(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the dialog fits its controls, whatever the language
    buildAddressGroups(layout);
    m_details = new QGridLayout;
    layout->addLayout(m_details);
    // buildDetails fills m_details once the grid is in the layout; rows that a subclass adds later
    // with addDetailsRow appear below these.
    buildDetails();
    layout->addStretch(1);
    // The buttons come after the stretch, so they stay at the bottom, below any rows a subclass
    // adds to the grid.
    buildButtons(layout);

    // The rules follow changes of the selection; the dialog's own selections are made with the signals
    // blocked (selectQuietly), so only the user's choices run them.
    connect(m_registerTypeBox, &QComboBox::currentIndexChanged, this, &VariableDialog::onRegisterTypeChanged);
    connect(m_dataTypeBox, &QComboBox::currentIndexChanged, this, &VariableDialog::onDataTypeChanged);
    connect(m_storeModeBox, &QComboBox::currentIndexChanged, this, &VariableDialog::onStoreModeChanged);
}

void VariableDialog::buildAddressGroups(QVBoxLayout *layout)
{
    // The group titles are marked with QT_TR_NOOP and translated inside group().
    auto *station = group(this, "GroupBoxPlcAddr", QT_TR_NOOP("站地址（1-255）"));
    auto *stationRow = new QHBoxLayout(station);
    QLabel *stationLabel = caption(station, "Label12", tr("地址"));
    m_stationEdit = edit(station, "EditPlcAddr", "0");
    labelControl(stationLabel, m_stationEdit);
    stationRow->addWidget(stationLabel);
    stationRow->addWidget(m_stationEdit);

    auto *registerType = group(this, "GroupBox1", QT_TR_NOOP("寄存器类型"));
    m_registerTypeBox = combo(registerType, "ComboBoxRegType", {"0X (M)", "1X (M)  ", "3X (D)  ", "4X (D) "}, 0);
    // The combo is named from its group's title, since no label stands beside it.
    controlnames::nameControl(m_registerTypeBox, controlnames::nameFromCaption(registerType->title()));
    (new QHBoxLayout(registerType))->addWidget(m_registerTypeBox);

    auto *dataType = group(this, "GroupBox3", QT_TR_NOOP("数据类型"));
    m_dataTypeBox = combo(dataType, "ComboBoxDataType",
                          {QT_TR_NOOP("位变量"), QT_TR_NOOP("有符号16位整数"), QT_TR_NOOP("无符号16位整数"),
                           QT_TR_NOOP("有符号32位整数"), QT_TR_NOOP("无符号32位整数"), QT_TR_NOOP("10进制浮点数")},
                          0);
    controlnames::nameControl(m_dataTypeBox, controlnames::nameFromCaption(dataType->title()));
    (new QHBoxLayout(dataType))->addWidget(m_dataTypeBox);

    auto *top = new QHBoxLayout;
    for (QGroupBox *g : {station, registerType, dataType})
        top->addWidget(g);
    layout->addLayout(top);
    // The link group (address, decimals, word order) sits below the row of the three groups.
    layout->addWidget(buildLinkGroup());
}

QGroupBox *VariableDialog::buildLinkGroup()
{
    auto *link = group(this, "GroupBoxByte", QT_TR_NOOP("连接变量"));
    auto *grid = new QGridLayout(link);
    QLabel *addressLabel = caption(link, "Label10", tr("变量地址"));
    m_addressEdit = edit(link, "EditAddr", "0");
    m_decimalsLabel = caption(link, "LabelDecimal", tr("数据格式"));
    m_decimalsBox = combo(link, "ComboBoxDecimal",
                          {QT_TR_NOOP("无小数"), QT_TR_NOOP("1位小数"), QT_TR_NOOP("2位小数"), QT_TR_NOOP("3位小数"),
                           QT_TR_NOOP("4位小数")},
                          0);
    m_wordOrderLabel = caption(link, "LabelAli32Bit", tr("32位寄存器高低字节顺序"));
    // Word order opens at its second item, low word first.
    m_wordOrderBox = combo(link, "ComboBoxAli32Bit", {QT_TR_NOOP("高位前低位后"), QT_TR_NOOP("低位前高位后")}, 1);
    labelControl(addressLabel, m_addressEdit);
    labelControl(m_decimalsLabel, m_decimalsBox);
    labelControl(m_wordOrderLabel, m_wordOrderBox);
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(m_addressEdit, 0, 1);
    grid->addWidget(m_decimalsLabel, 0, 2);
    grid->addWidget(m_decimalsBox, 0, 3);
    grid->addWidget(m_wordOrderLabel, 1, 0, 1, 2);
    grid->addWidget(m_wordOrderBox, 1, 2, 1, 2);
    // Column 4 takes the spare width, so columns 0 to 3 keep their natural size.
    grid->setColumnStretch(4, 1);
    // The group keeps its height while decimals and word order come and go with the data type.
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_decimalsLabel, m_decimalsBox, m_wordOrderLabel, m_wordOrderBox}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        // All four start hidden; applyDataTypeVisibility shows them according to the data type.
        w->setVisible(false);
    }
    return link;
}

void VariableDialog::addDetailsRow(QLabel *label, QWidget *control, QLabel *note)
{
    // rowCount grows with each call, so rows appear in call order: the constructor's buildDetails
    // rows first, then any a subclass adds.
    const int row = m_details->rowCount();
    labelControl(label, control);
    m_details->addWidget(label, row, 0);
    m_details->addWidget(control, row, 1);
    if (note)
        m_details->addWidget(note, row, 2);
    // Column 3, past the optional note, absorbs the spare width; setting it again on later rows
    // changes nothing.
    m_details->setColumnStretch(3, 1);
}

void VariableDialog::buildDetails()
{
    m_nameEdit = edit(this, "EditVarName", "D");
    // Letters and digits only, 10 bytes: a key or a paste that breaks this never reaches the text.
    m_nameEdit->setValidator(new GbkValidator(variablelimits::Name, nameCharacters(), m_nameEdit));
    addDetailsRow(caption(this, "Label9", tr("变量名称")), m_nameEdit);

    m_accessBox = combo(this, "ComboBoxWrite", {QT_TR_NOOP("只读"), QT_TR_NOOP("读写")}, 0);
    addDetailsRow(caption(this, "Label1", tr("读写类型")), m_accessBox);
    m_safetyBox = combo(this, "ComboBoxSafe", {QT_TR_NOOP("不启用"), QT_TR_NOOP("启用")}, 0);
    addDetailsRow(caption(this, "Label3", tr("安全配置")), m_safetyBox);
    m_storeModeBox = combo(this, "ComboBoxStore", {QT_TR_NOOP("不存储"), QT_TR_NOOP("存储")}, 0);
    addDetailsRow(caption(this, "Label2", tr("存储方式")), m_storeModeBox);
    m_unitEdit = edit(this, "EditUnit", "");
    // Unit and period are held to their variablelimits lengths and may contain any character
    // except control characters.
    m_unitEdit->setValidator(new GbkValidator(variablelimits::Unit, noControlCharacters(), m_unitEdit));
    addDetailsRow(caption(this, "Label7", tr("单位")), m_unitEdit);
    m_periodEdit = edit(this, "EditPeriod", "5");
    m_periodEdit->setValidator(new GbkValidator(variablelimits::Period, noControlCharacters(), m_periodEdit));
    // The period starts disabled to match the store box's first item, no storage;
    // onStoreModeChanged and showDraft keep the two in step.
    m_periodEdit->setEnabled(false);
    // The note in column 2 gives the period's unit, minutes.
    addDetailsRow(caption(this, "Label4", tr("采集周期")), m_periodEdit, caption(this, "Label11", tr("分钟")));
}

void VariableDialog::buildButtons(QVBoxLayout *layout)
{
    auto *ok = button(this, "ButtonOk", QT_TR_NOOP("确定"));
    // OK is the default button, so Enter in a line edit runs onOkClicked; Cancel is kept from
    // becoming the default when it has focus.
    ok->setDefault(true);
    auto *cancel = button(this, "ButtonCancel", QT_TR_NOOP("取消"));
    cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addStretch(1);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &VariableDialog::onOkClicked);
    // Cancel rejects without setting m_edited, which begin() has cleared, so runModal returns
    // nothing.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void VariableDialog::begin(const VariableTable &table, int ownIndex)
{
    // The table is kept by pointer, so it must outlive this use of the dialog; onOkClicked checks
    // the draft against it.
    m_table = &table;
    // ownIndex is passed to checkVariableDraft as the entry being rewritten; it is -1 for a new
    // entry.
    m_ownIndex = ownIndex;
    // Clearing the last result makes a cancelled use return nothing, even after an earlier OK.
    m_edited.reset();
}

std::optional<TVariableRecord> VariableDialog::runModal()
{
    // exec()'s own result is ignored; only onOkClicked sets m_edited, just before accept().
    exec();
    return m_edited;
}

void VariableDialog::setDataTypeEnabled(bool on)
{
    m_dataTypeBox->setEnabled(on);
}

void VariableDialog::selectQuietly(QComboBox *box, int index)
{
    // The blocker lasts until the function returns, so this selection's currentIndexChanged
    // reaches none of the rule slots.
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(index);
}

void VariableDialog::showDraft(const VariableDraft &d)
{
    m_stationEdit->setText(d.station);
    // Register type and data type are both selected quietly, so onRegisterTypeChanged cannot
    // replace the data type just shown.
    selectQuietly(m_registerTypeBox, d.registerType);
    selectQuietly(m_dataTypeBox, d.dataType);
    m_addressEdit->setText(d.address);
    selectQuietly(m_decimalsBox, d.decimalPlaces);
    selectQuietly(m_wordOrderBox, d.wordOrder);
    m_nameEdit->setText(d.name);
    selectQuietly(m_accessBox, d.readWrite);
    selectQuietly(m_safetyBox, d.safeConfig);
    selectQuietly(m_storeModeBox, d.storeMode);
    // The period's enabled state is set by hand because the quiet store selection ran no slot.
    m_periodEdit->setEnabled(d.storeMode != 0);
    m_unitEdit->setText(d.unit);
    m_periodEdit->setText(d.period);
    // Only word registers (index 2 and 3, 3X and 4X) let the data type change, the same rule
    // onRegisterTypeChanged applies.
    m_dataTypeBox->setEnabled(m_registerTypeBox->currentIndex() >= 2);
    applyDataTypeVisibility();
}

VariableDraft VariableDialog::draft() const
{
    // Texts are taken as typed and combos as indexes; checking and converting them is left to
    // checkVariableDraft.
    VariableDraft d;
    d.station = m_stationEdit->text();
    d.registerType = m_registerTypeBox->currentIndex();
    d.dataType = m_dataTypeBox->currentIndex();
    d.address = m_addressEdit->text();
    d.decimalPlaces = m_decimalsBox->currentIndex();
    d.wordOrder = m_wordOrderBox->currentIndex();
    d.name = m_nameEdit->text();
    d.readWrite = m_accessBox->currentIndex();
    d.safeConfig = m_safetyBox->currentIndex();
    d.storeMode = m_storeModeBox->currentIndex();
    d.unit = m_unitEdit->text();
    d.period = m_periodEdit->text();
    return d;
}

void VariableDialog::applyDataTypeVisibility()
{
    const int dataType = m_dataTypeBox->currentIndex();
    // For example, index 0 (bit) hides both rows, 1 or 2 (16-bit) shows decimals only, and 3 to 5
    // (32-bit integers and float) show decimals and word order.
    const bool decimals = dataType != 0;
    const bool wordOrder = dataType >= 3;
    m_decimalsLabel->setVisible(decimals);
    m_decimalsBox->setVisible(decimals);
    m_wordOrderLabel->setVisible(wordOrder);
    m_wordOrderBox->setVisible(wordOrder);
}

void VariableDialog::onRegisterTypeChanged()
{
    // Index 2 and 3 are the word registers 3X and 4X.
    if (m_registerTypeBox->currentIndex() >= 2) {
        // A word register: 16-bit signed to start with, and the user may pick another type.
        m_dataTypeBox->setEnabled(true);
        selectQuietly(m_dataTypeBox, 1);
    } else {
        // A bit register holds bits only.
        m_dataTypeBox->setEnabled(false);
        selectQuietly(m_dataTypeBox, 0);
    }
    applyDataTypeVisibility();
    // Subclasses follow the new type here as well; SeriesDialog, for one, resets its step.
    dataTypeChanged();
}

void VariableDialog::onDataTypeChanged()
{
    // A word register cannot hold a bit variable.
    if (m_registerTypeBox->currentIndex() >= 2 && m_dataTypeBox->currentIndex() == 0)
        selectQuietly(m_dataTypeBox, 1);
    // Visibility follows the corrected type, so a word register never shows the bit layout even
    // when bit was picked.
    applyDataTypeVisibility();
    // Picking the float type (index 5) sets four decimal places, which the user may lower
    // afterwards.
    if (m_dataTypeBox->currentIndex() == 5)
        selectQuietly(m_decimalsBox, 4);
    dataTypeChanged();
}

void VariableDialog::onStoreModeChanged()
{
    // Any store choice but the first enables the period.
    m_periodEdit->setEnabled(m_storeModeBox->currentIndex() != 0);
}

void VariableDialog::report(const DraftProblem &problem)
{
    // A problem without its own title gets the standard error box.
    if (problem.title.isEmpty())
        ModalUi::showError(this, problem.text);
    else
        ModalUi::showBox(this, problem.title, problem.text, ModalUi::Icon::Error);
    // Focus then goes to the field at fault.
    editOf(problem.field)->setFocus();
}

QLineEdit *VariableDialog::editOf(DraftField field) const
{
    switch (field) {
    case DraftField::Address:
        return m_addressEdit;
    case DraftField::Name:
        return m_nameEdit;
    case DraftField::Station:
        return m_stationEdit;
    case DraftField::Unit:
        return m_unitEdit;
    case DraftField::Period:
        break;
    }
    // Period, and any value outside the listed cases, fall through to the period edit, so editOf
    // never returns null.
    return m_periodEdit;
}

void VariableDialog::onOkClicked()
{
    // Without begin() there is no table, and so no base record.
    const TVariableRecord *base = m_table ? baseRecord() : nullptr;
    if (!base) {
        // No entry to write (the storage is full or no entry was chosen): store nothing.
        reject();
        return;
    }
    // base is the record the checked values start from; m_ownIndex names the entry being
    // rewritten, or -1.
    const VariableCheck check = checkVariableDraft(draft(), *m_table, m_ownIndex, *base);
    if (!check.ok()) {
        report(*check.problem);
        // On a problem the dialog stays open with what the user typed.
        return;
    }
    // The record is kept only here, right before accept(), so runModal returns it.
    m_edited = check.record;
    accept();
}
