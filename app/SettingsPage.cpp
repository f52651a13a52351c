#include "SettingsPage.h"

#include "ComboIndex.h"
#include "ControlNames.h"
#include "Defaults.h"
#include "GbkValidator.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"
#include "PendingEdits.h"
#include "SettingsFields.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <span>

using controlnames::labelControl;
using controlnames::named;

namespace {

// The edits of short values are narrower than the others and have room for a note beside them.
const char *const ShortEdits[] = {"EditHartStepMQTT", "EditPortMQTT", "EditHartStepTCP", "EditPortTCP", "EditPortZTY"};

// Notes to the right of a short edit: the edit's objectName, the note's objectName and text.
struct EditNote {
    const char *editName;
    const char *name;
    const char *text;
};
const EditNote Notes[] = {{"EditHartStepMQTT", "Label18", QT_TRANSLATE_NOOP("SettingsPage", "（秒），默认300")},
                          {"EditHartStepTCP", "Label15", QT_TRANSLATE_NOOP("SettingsPage", "6-300秒，0表示关闭")}};

const char *const PanelNames[] = {"PanelMQTT", "PanelTCP", "PanelZTY"};

// The grid columns of a protocol panel: the labels, the short edits, the notes; a long edit spans the last two.
enum PanelColumn { LabelColumn, EditColumn, NoteColumn };

// Rows of edits lie close together, as on the form (21-pixel edits 24 pixels apart).
constexpr int RowSpacing = 3;

bool isShortEdit(const SettingsFieldControl &f)
{
    for (const char *name : ShortEdits) {
        if (qstrcmp(name, f.objectName) == 0)
            return true;
    }
    return false;
}

const SettingsFieldControl &field(const char *objectName)
{
    const SettingsFieldControl *f = settingsFieldByObjectName(QString::fromLatin1(objectName));
    Q_ASSERT(f);
    return *f;
}

int initialNumber(const SettingsField &f)
{
    return QString::fromLatin1(f.initial).toInt();
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

QComboBox *serialBox(QWidget *parent, const char *name, std::span<const char *const> items, int initial)
{
    // The PLC's line is chosen from the items only: a typed text would name no line the device's serial
    // word can hold. The choice goes into the word the download sends in "AT+UARTCFG@".
    auto *box = named(new QComboBox(parent), name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char *item : items)
        box->addItem(QString::fromLatin1(item));
    box->setCurrentIndex(initial);
    return box;
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet3"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(6, 6, 6, 6);
    // The groups keep their width and stand in the middle of the page; the device panel below takes the rest.
    auto *groups = new QVBoxLayout;
    groups->addWidget(buildSerialGroup());
    groups->addWidget(buildCloudGroup());
    auto *middle = new QHBoxLayout;
    middle->addStretch(1);
    middle->addLayout(groups);
    middle->addStretch(1);
    m_layout->addLayout(middle);
    connectRules();
    connectEditSignals();
}

void SettingsPage::addDevicePanel(QWidget *panel)
{
    m_layout->addWidget(panel, 1);
}

QGroupBox *SettingsPage::buildSerialGroup()
{
    auto *group = named(new QGroupBox(tr("PLC端参数设置"), this), "GroupBoxComSet");
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(RowSpacing);
    // Two rows of label and box pairs, read left to right: baud, parity, reply wait; data bits, stop bits,
    // command interval.
    const struct {
        const char *labelName, *caption, *boxName;
        std::span<const char *const> items;
        int initial, row, column;
        QComboBox *SettingsPage::*box;
    } boxes[] = {
        {"Label2", QT_TR_NOOP("波特率："), "ComboBoxBaud", BaudItems, 0, 0, 0, &SettingsPage::m_baudBox},
        {"Label4", QT_TR_NOOP("校验位："), "ComboBoxCheck", ParityItems, 0, 0, 2, &SettingsPage::m_parityBox},
        {"Label3", QT_TR_NOOP("数据位："), "ComboBoxBits", DataBitsItems, 1, 1, 0, &SettingsPage::m_dataBitsBox},
        {"Label5", QT_TR_NOOP("停止位："), "ComboBoxStop", StopBitsItems, 0, 1, 2, &SettingsPage::m_stopBitsBox},
    };
    for (const auto &b : boxes) {
        QLabel *l = caption(group, b.labelName, tr(b.caption));
        this->*b.box = serialBox(group, b.boxName, b.items, b.initial);
        labelControl(l, this->*b.box);
        grid->addWidget(l, b.row, b.column);
        grid->addWidget(this->*b.box, b.row, b.column + 1);
    }
    const SettingsFieldControl &replyWait = field("RzSpinEditComInt");
    const SettingsFieldControl &interval = field("RzSpinEditIInt");
    QLabel *replyWaitLabel = caption(group, replyWait.labelName, replyWait.shownLabel());
    m_replyWaitEdit = named(new NumericEdit(group), replyWait.objectName);
    m_replyWaitEdit->setRange(100, 1000);
    QLabel *intervalLabel = caption(group, interval.labelName, interval.shownLabel());
    m_commandIntervalEdit = named(new NumericEdit(group), interval.objectName);
    for (NumericEdit *edit : {m_replyWaitEdit, m_commandIntervalEdit})
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00,000")) + 16);
    labelControl(replyWaitLabel, m_replyWaitEdit);
    labelControl(intervalLabel, m_commandIntervalEdit);
    grid->addWidget(replyWaitLabel, 0, 4);
    grid->addWidget(m_replyWaitEdit, 0, 5);
    grid->addWidget(intervalLabel, 1, 4);
    grid->addWidget(m_commandIntervalEdit, 1, 5);
    grid->setColumnStretch(6, 1);
    m_commandIntervalEdit->setValue(initialNumber(interval));
    m_commandIntervalEdit->setEnabled(false);
    m_replyWaitEdit->setValue(initialNumber(replyWait));
    // Beside the boxes: finding the line they should show.
    auto *scan = named(new QPushButton(tr("搜索PLC"), group), "ButtonScanPlc");
    grid->addWidget(scan, 0, 7);
    connect(scan, &QPushButton::clicked, this, &SettingsPage::scanRequested);
    return group;
}

QGroupBox *SettingsPage::buildCloudGroup()
{
    auto *group = named(new QGroupBox(tr("云端参数设置"), this), "GroupBox1");
    auto *grid = new QGridLayout(group);
    grid->setVerticalSpacing(RowSpacing);
    const SettingsFieldControl &protocol = field("ComboBoxNetChOneNETProt");
    QLabel *protocolLabel = caption(group, protocol.labelName, protocol.shownLabel());
    m_protocolBox = named(new QComboBox(group), protocol.objectName);
    m_protocolBox->setEditable(true);
    m_protocolBox->setInsertPolicy(QComboBox::NoInsert);
    m_protocolBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_protocolBox->addItems({tr("MQTT协议"), tr("TCP协议"), tr("组态云协议")});
    m_protocolBox->setCurrentIndex(initialNumber(protocol));
    labelControl(protocolLabel, m_protocolBox);
    grid->addWidget(protocolLabel, 0, 0);
    grid->addWidget(m_protocolBox, 0, 1, Qt::AlignLeft);

    // The three panels share one place; it keeps the height of the tallest, so nothing below moves when
    // another protocol is chosen.
    for (int panel = 0; panel < 3; ++panel) {
        m_panels[panel] = buildPanel(group, panel);
        QSizePolicy policy = m_panels[panel]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_panels[panel]->setSizePolicy(policy);
        grid->addWidget(m_panels[panel], 1, 0, 1, 3);
    }
    m_panels[ProtocolTcp]->hide();
    m_panels[ProtocolCloud]->hide();
    // Built after the panels so that the Tab key goes from the protocol box into the shown panel.
    buildUploadPeriod(group, grid);
    grid->setColumnStretch(2, 1);
    return group;
}

QFrame *SettingsPage::buildPanel(QWidget *group, int protocol)
{
    auto *panel = named(new QFrame(group), PanelNames[protocol]);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(RowSpacing);
    grid->setColumnStretch(NoteColumn, 1);
    // The panel's fields in file order, one row each; a text without a label of its own lies across the
    // panel under the row before it.
    int row = 0;
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (f.protocol != protocol)
            continue;
        if (f.kind == SettingKind::Flag) {
            buildSwitchRow(panel, f, grid, row++);
        } else if (!*f.labelName) {
            // The registration packet, enabled by the switch in the row before it.
            m_registrationPacketEdit = buildTextEdit(panel, f);
            controlnames::nameControl(m_registrationPacketEdit, tr("注册包内容"));
            grid->addWidget(m_registrationPacketEdit, row++, LabelColumn, 1, 3);
            m_registrationPacketEdit->setEnabled(false);
        } else {
            QLabel *l = caption(panel, f.labelName, f.shownLabel());
            QLineEdit *edit = buildTextEdit(panel, f);
            labelControl(l, edit);
            grid->addWidget(l, row, LabelColumn);
            if (isShortEdit(f))
                grid->addWidget(edit, row, EditColumn);
            else
                grid->addWidget(edit, row, EditColumn, 1, 2);
            for (const EditNote &note : Notes) {
                if (qstrcmp(note.editName, f.objectName) == 0)
                    grid->addWidget(caption(panel, note.name, tr(note.text)), row, NoteColumn);
            }
            ++row;
        }
    }
    grid->setRowStretch(row, 1); // a panel with fewer rows keeps them at the top
    return panel;
}

QLineEdit *SettingsPage::buildTextEdit(QWidget *panel, const SettingsFieldControl &f)
{
    auto *edit = named(new QLineEdit(u(f.initial), panel), f.objectName);
    // Room for the terminator; nothing that would change the command the text is sent in.
    // Where a comma may stand is the settings table's rule (only a text sent alone may hold one).
    limitToSentField(edit, f.width - 1, !f.commaAllowed);
    if (f.secret)
        edit->setEchoMode(QLineEdit::Password);
    m_textEdits.append({&f, edit});
    return edit;
}

void SettingsPage::buildSwitchRow(QWidget *panel, const SettingsFieldControl &f, QGridLayout *grid, int row)
{
    QLabel *l = caption(panel, f.labelName, f.shownLabel());
    m_registrationSwitch = named(new QCheckBox(tr("允许"), panel), f.objectName);
    m_registrationSwitch->setChecked(QString::fromLatin1(f.initial) != QLatin1String("0"));
    labelControl(l, m_registrationSwitch);
    grid->addWidget(l, row, LabelColumn);
    grid->addWidget(m_registrationSwitch, row, EditColumn);
    m_switchField = &f;
}

void SettingsPage::buildUploadPeriod(QWidget *group, QGridLayout *grid)
{
    const SettingsFieldControl &period = field("RzSpinEdit1");
    QLabel *l = caption(group, period.labelName, period.shownLabel());
    m_uploadPeriodSpin = named(new QSpinBox(group), period.objectName);
    m_uploadPeriodSpin->setRange(UploadPeriodMin, UploadPeriodMax);
    m_uploadPeriodSpin->setSingleStep(1);
    m_uploadPeriodSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_uploadPeriodSpin->setKeyboardTracking(false);
    m_uploadPeriodSpin->setValue(initialNumber(period));
    labelControl(l, m_uploadPeriodSpin);
    grid->addWidget(l, 2, 0);
    grid->addWidget(m_uploadPeriodSpin, 2, 1, Qt::AlignLeft);
}

void SettingsPage::connectRules()
{
    connect(m_protocolBox, &QComboBox::currentIndexChanged, this, &SettingsPage::onProtocolChanged);
    connect(m_protocolBox, &QComboBox::editTextChanged, this, &SettingsPage::onProtocolChanged);
    connect(m_registrationSwitch, &QCheckBox::toggled, this, &SettingsPage::onRegistrationSwitched);
    connect(m_replyWaitEdit, &QLineEdit::textChanged, this, &SettingsPage::onReplyWaitChanged);
}

void SettingsPage::showProtocolPanel(int index)
{
    if (index < 0 || index > 2)
        return;
    for (int protocol = 0; protocol < 3; ++protocol)
        m_panels[protocol]->setVisible(protocol == index);
}

void SettingsPage::onProtocolChanged()
{
    showProtocolPanel(selectedIndex(m_protocolBox));
}

void SettingsPage::onRegistrationSwitched()
{
    if (m_registrationSwitch->isChecked()) {
        m_registrationPacketEdit->setEnabled(true);
    } else {
        m_registrationPacketEdit->setText(QStringLiteral("00"));
        m_registrationPacketEdit->setEnabled(false);
    }
}

void SettingsPage::onReplyWaitChanged()
{
    // The value the text holds right now, before any bound.
    m_commandIntervalEdit->setValue(m_replyWaitEdit->value() * 2);
}

void SettingsPage::setUploadPeriod(int period)
{
    const QScopedValueRollback showing(m_showingValues, true);
    m_uploadPeriodSpin->setValue(period);
}

SettingsControls SettingsPage::values()
{
    commitPendingEdits(this);
    return valuesAsTyped();
}

SettingsControls SettingsPage::valuesAsTyped() const
{
    SettingsControls c;
    c.baudIndex = selectedIndex(m_baudBox);
    c.dataBitsIndex = selectedIndex(m_dataBitsBox);
    c.parityIndex = selectedIndex(m_parityBox);
    c.stopBitsIndex = selectedIndex(m_stopBitsBox);
    c.baudText = m_baudBox->currentText();
    c.dataBitsText = m_dataBitsBox->currentText();
    c.stopBitsText = m_stopBitsBox->currentText();
    c.replyWait = m_replyWaitEdit->value();
    c.commandInterval = m_commandIntervalEdit->value();
    c.uploadPeriod = m_uploadPeriodSpin->value();
    c.uploadPeriodText = m_uploadPeriodSpin->text();
    c.protocolIndex = selectedIndex(m_protocolBox);
    for (const auto &[f, edit] : m_textEdits)
        setControlText(c, *f, edit->text());
    setControlText(c, *m_switchField, m_registrationSwitch->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return c;
}

void SettingsPage::setValues(const SettingsControls &c)
{
    const QScopedValueRollback showing(m_showingValues, true);
    {
        // An opened project arranges the panels itself; the change rule must not run.
        const QSignalBlocker blocker(m_protocolBox);
        m_protocolBox->setCurrentIndex(c.protocolIndex);
        if (c.protocolIndex < 0)
            m_protocolBox->setEditText(QString()); // no item selected, none shown
    }
    showProtocolPanel(c.protocolIndex);
    setPanelValues(c);

    m_baudBox->setCurrentIndex(c.baudIndex);
    m_dataBitsBox->setCurrentIndex(c.dataBitsIndex);
    m_parityBox->setCurrentIndex(c.parityIndex);
    m_stopBitsBox->setCurrentIndex(c.stopBitsIndex);

    // The reply wait first: its change rule sets the interval to twice its value, and the stored interval
    // set next is what remains.
    m_replyWaitEdit->setValue(c.replyWait);
    m_commandIntervalEdit->setValue(c.commandInterval);
    m_uploadPeriodSpin->setValue(int(c.uploadPeriod));
}

void SettingsPage::setPanelValues(const SettingsControls &c)
{
    // In file order, so the packet is set after its switch: unchecking puts "00" into the packet, and the
    // stored packet set afterwards is what remains.
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (f.protocol != c.protocolIndex)
            continue;
        if (&f == m_switchField) {
            m_registrationSwitch->setChecked(controlText(c, f) != QLatin1String("0"));
            continue;
        }
        for (const auto &[field, edit] : m_textEdits) {
            if (field == &f)
                edit->setText(controlText(c, f));
        }
    }
    if (c.protocolIndex == ProtocolTcp)
        m_registrationPacketEdit->setEnabled(m_registrationSwitch->isChecked());
}

void SettingsPage::connectEditSignals()
{
    // Connected before the device panel is put on the page: the port box is no part of the project.
    // Only what the user does counts: typing (textEdited), choosing an item (activated), clicking the switch.
    // A spin box cannot tell a user's step from a value set in code, so values shown by this page are
    // left out by hand.
    const auto emitEdited = [this] { emit edited(); };
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        connect(edit, &QLineEdit::textEdited, this, emitEdited);
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, &QComboBox::activated, this, emitEdited);
    connect(m_registrationSwitch, &QCheckBox::clicked, this, emitEdited);
    connect(m_uploadPeriodSpin, &QSpinBox::valueChanged, this, [this] {
        if (!m_showingValues)
            emit edited();
    });
}
