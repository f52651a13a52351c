#include "SettingsPage.h"

#include "ComboIndex.h"
#include "Defaults.h"
#include "DesignPlace.h"
#include "GbkValidator.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"
#include "PendingEdits.h"
#include "SettingsFields.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>

#include <span>

using design::label;
using design::named;
using design::place;

namespace {

// The edits of short values are narrower than the others.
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

int editWidth(const SettingsFieldControl &f)
{
    for (const char *name : ShortEdits) {
        if (qstrcmp(name, f.objectName) == 0)
            return 161;
    }
    return 409;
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

int rowY(int row)
{
    return 8 + 24 * row;
}

QComboBox *serialBox(QWidget *parent, const char *name, std::span<const char *const> items, int initial)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const char *item : items)
        box->addItem(QString::fromLatin1(item));
    box->setCurrentIndex(initial);
    // Nothing enables these: the PLC-side line is set only by an opened project.
    box->setEnabled(false);
    return box;
}

} // namespace

SettingsPage::SettingsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TabSheet3"));
    buildSerialGroup();
    buildCloudGroup();
    connectRules();
    connectEditSignals();
}

void SettingsPage::buildSerialGroup()
{
    auto *group = named(new QGroupBox(tr("PLC端参数设置"), this), "GroupBoxComSet");
    place(group, 136, 16, 561, 81);
    // Each box lies to the right of its label, a little higher.
    const struct {
        const char *labelName, *caption, *boxName;
        std::span<const char *const> items;
        int initial, x, y, width;
        QComboBox *SettingsPage::*box;
    } boxes[] = {
        {"Label2", QT_TR_NOOP("波特率："), "ComboBoxBaud", BaudItems, 0, 16, 24, 97, &SettingsPage::m_baudBox},
        {"Label3", QT_TR_NOOP("数据位："), "ComboBoxBits", DataBitsItems, 1, 16, 52, 97, &SettingsPage::m_dataBitsBox},
        {"Label4", QT_TR_NOOP("校验位："), "ComboBoxCheck", ParityItems, 0, 176, 24, 89, &SettingsPage::m_parityBox},
        {"Label5", QT_TR_NOOP("停止位："), "ComboBoxStop", StopBitsItems, 0, 176, 52, 89, &SettingsPage::m_stopBitsBox},
    };
    for (const auto &b : boxes) {
        label(group, b.labelName, tr(b.caption), b.x, b.y, 48);
        this->*b.box = serialBox(group, b.boxName, b.items, b.initial);
        place(this->*b.box, b.x + 56, b.y - 4, b.width, 21);
    }
    const SettingsFieldControl &replyWait = field("RzSpinEditComInt");
    const SettingsFieldControl &interval = field("RzSpinEditIInt");
    label(group, replyWait.labelName, replyWait.shownLabel(), 336, 24, 161);
    label(group, interval.labelName, interval.shownLabel(), 336, 52, 137);

    // The reply wait lies over the group on the row of its label, as a child of the page.
    m_replyWaitEdit = named(new NumericEdit(this), replyWait.objectName);
    m_replyWaitEdit->setRange(100, 1000);
    place(m_replyWaitEdit, 640, 40, 41, 21);
    m_commandIntervalEdit = named(new NumericEdit(group), interval.objectName);
    place(m_commandIntervalEdit, 504, 48, 41, 21);
    m_commandIntervalEdit->setValue(initialNumber(interval));
    m_commandIntervalEdit->setEnabled(false);
    m_replyWaitEdit->setValue(initialNumber(replyWait));

    // Beside the group: finding the line these boxes should show.
    auto *scan = named(new QPushButton(tr("搜索PLC"), this), "ButtonScanPlc");
    place(scan, 712, 36, 97, 25);
    connect(scan, &QPushButton::clicked, this, &SettingsPage::scanRequested);
}

void SettingsPage::buildCloudGroup()
{
    auto *group = named(new QGroupBox(tr("云端参数设置"), this), "GroupBox1");
    place(group, 136, 104, 561, 297);
    const SettingsFieldControl &protocol = field("ComboBoxNetChOneNETProt");
    label(group, protocol.labelName, protocol.shownLabel(), 16, 24, 57);
    m_protocolBox = named(new QComboBox(group), protocol.objectName);
    m_protocolBox->setEditable(true);
    m_protocolBox->setInsertPolicy(QComboBox::NoInsert);
    m_protocolBox->addItems({tr("MQTT协议"), tr("TCP协议"), tr("组态云协议")});
    m_protocolBox->setCurrentIndex(initialNumber(protocol));
    place(m_protocolBox, 136, 16, 161, 21);

    for (int panel = 0; panel < 3; ++panel)
        m_panels[panel] = buildPanel(group, panel);
    m_panels[ProtocolTcp]->hide();
    m_panels[ProtocolCloud]->hide();
    // Built after the panels so that the Tab key goes from the protocol box into the shown panel.
    buildUploadPeriod(group);
}

QFrame *SettingsPage::buildPanel(QWidget *group, int protocol)
{
    auto *panel = named(new QFrame(group), PanelNames[protocol]);
    place(panel, 0, 40, 561, 225);
    // The panel's fields in file order, one row each, 24 pixels apart; a text without a label of its own
    // lies across the panel under the row before it.
    int row = 0;
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (f.protocol != protocol)
            continue;
        if (f.kind == SettingKind::Flag) {
            buildSwitchRow(panel, f, rowY(row++));
        } else if (!*f.labelName) {
            // The registration packet, enabled by the switch in the row before it.
            m_registrationPacketEdit = buildTextEdit(panel, f);
            place(m_registrationPacketEdit, 16, rowY(row - 1) + 21, 529, 21);
            m_registrationPacketEdit->setEnabled(false);
        } else {
            label(panel, f.labelName, f.shownLabel(), 16, rowY(row), 113);
            place(buildTextEdit(panel, f), 136, rowY(row), editWidth(f), 21);
            for (const EditNote &note : Notes) {
                if (qstrcmp(note.editName, f.objectName) == 0)
                    label(panel, note.name, tr(note.text), 304, rowY(row), 217);
            }
            ++row;
        }
    }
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

void SettingsPage::buildSwitchRow(QWidget *panel, const SettingsFieldControl &f, int y)
{
    label(panel, f.labelName, f.shownLabel(), 16, y, 65);
    m_registrationSwitch = named(new QCheckBox(tr("允许"), panel), f.objectName);
    m_registrationSwitch->setChecked(QString::fromLatin1(f.initial) != QLatin1String("0"));
    place(m_registrationSwitch, 81, y, 56, 17);
    m_switchField = &f;
}

void SettingsPage::buildUploadPeriod(QWidget *group)
{
    const SettingsFieldControl &period = field("RzSpinEdit1");
    label(group, period.labelName, period.shownLabel(), 16, 276, 121);
    m_uploadPeriodSpin = named(new QSpinBox(group), period.objectName);
    m_uploadPeriodSpin->setRange(UploadPeriodMin, UploadPeriodMax);
    m_uploadPeriodSpin->setSingleStep(1);
    m_uploadPeriodSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_uploadPeriodSpin->setKeyboardTracking(false);
    m_uploadPeriodSpin->setValue(initialNumber(period));
    place(m_uploadPeriodSpin, 144, 268, 57, 21);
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
