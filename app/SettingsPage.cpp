#include "SettingsPage.h"

#include "ComboIndex.h"
#include "ControlNames.h"
#include "Defaults.h"
#include "GbkValidator.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"
#include "ProjectDocument.h"
#include "SettingsFields.h"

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

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

QComboBox *serialBox(QWidget *parent, const char *name, std::span<const char *const> items)
{
    // The PLC's line is chosen from the items only: a typed text would name no line the device's serial
    // word can hold. The choice goes into the word the download sends in "AT+UARTCFG@".
    auto *box = named(new QComboBox(parent), name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const char *item : items)
        box->addItem(QString::fromLatin1(item));
    return box;
}

} // namespace

SettingsPage::SettingsPage(ProjectDocument &document, QWidget *parent) : QWidget(parent), m_document(document)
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
    connectStores();
    showSettings();
    // Another project, or settings changed elsewhere (a line applied from the scan): the controls show them.
    connect(&m_document, &ProjectDocument::settingsChanged, this, [this] {
        if (!m_storing)
            showSettings();
    });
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
        int row, column;
        QComboBox *SettingsPage::*box;
    } boxes[] = {
        {"Label2", QT_TR_NOOP("波特率："), "ComboBoxBaud", BaudItems, 0, 0, &SettingsPage::m_baudBox},
        {"Label4", QT_TR_NOOP("校验位："), "ComboBoxCheck", ParityItems, 0, 2, &SettingsPage::m_parityBox},
        {"Label3", QT_TR_NOOP("数据位："), "ComboBoxBits", DataBitsItems, 1, 0, &SettingsPage::m_dataBitsBox},
        {"Label5", QT_TR_NOOP("停止位："), "ComboBoxStop", StopBitsItems, 1, 2, &SettingsPage::m_stopBitsBox},
    };
    for (const auto &b : boxes) {
        QLabel *l = caption(group, b.labelName, tr(b.caption));
        this->*b.box = serialBox(group, b.boxName, b.items);
        labelControl(l, this->*b.box);
        grid->addWidget(l, b.row, b.column);
        grid->addWidget(this->*b.box, b.row, b.column + 1);
    }
    const SettingsFieldControl &replyWait = field("RzSpinEditComInt");
    const SettingsFieldControl &interval = field("RzSpinEditIInt");
    QLabel *replyWaitLabel = caption(group, replyWait.labelName, replyWait.shownLabel());
    m_replyWaitEdit = named(new NumericEdit(group), replyWait.objectName);
    // The bounds are the settings table's; the edit brings a typed value into them when it is left.
    m_replyWaitEdit->setRange(replyWait.minimum, replyWait.maximum);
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
    m_commandIntervalEdit->setEnabled(false);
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
    auto *edit = named(new QLineEdit(panel), f.objectName);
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
    m_uploadPeriodSpin->setRange(period.minimum, period.maximum); // the settings table's bounds
    m_uploadPeriodSpin->setSingleStep(1);
    m_uploadPeriodSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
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
    const int index = selectedIndex(m_protocolBox);
    showProtocolPanel(index);
    // No selected item (a typed text that names none) is stored as no protocol, 0xFFFF: Save writes no block.
    storeText(field("ComboBoxNetChOneNETProt"), QString::number(quint16(index)));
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

void SettingsPage::connectStores()
{
    // Every change of a control goes into the document, the user's and that of a rule (the packet "00", the
    // interval); what showSettings fills in does not. A number still being typed goes in as leaving its
    // control would bring it, so a command started from the menu or a key meanwhile uses that value.
    for (const auto &[f, edit] : m_textEdits)
        connect(edit, &QLineEdit::textChanged, this, [this, f](const QString &text) { storeText(*f, text); });
    connect(m_registrationSwitch, &QCheckBox::toggled, this,
            [this](bool on) { storeText(*m_switchField, on ? QStringLiteral("1") : QStringLiteral("0")); });
    for (QComboBox *box : {m_baudBox, m_dataBitsBox, m_parityBox, m_stopBitsBox})
        connect(box, &QComboBox::currentIndexChanged, this, &SettingsPage::storeSerialWord);
    connect(m_replyWaitEdit, &QLineEdit::textChanged, this,
            [this] { storeNumber(field("RzSpinEditComInt"), qint64(m_replyWaitEdit->value())); });
    connect(m_commandIntervalEdit, &QLineEdit::textChanged, this,
            [this] { storeNumber(field("RzSpinEditIInt"), qint64(m_commandIntervalEdit->value())); });
    // The spin box's own text, keystroke by keystroke (its value follows only a text within the bounds), and
    // its value, which a step or the program sets without a change of that text being said.
    connect(m_uploadPeriodSpin->findChild<QLineEdit *>(), &QLineEdit::textChanged, this, [this](const QString &text) {
        storeNumber(field("RzSpinEdit1"), m_uploadPeriodSpin->locale().toLongLong(text.trimmed()));
    });
    connect(m_uploadPeriodSpin, &QSpinBox::valueChanged, this,
            [this](int value) { storeNumber(field("RzSpinEdit1"), value); });
    // A finished edit shows what the document holds: the typed value brought into its bounds.
    connect(m_replyWaitEdit, &QLineEdit::editingFinished, this,
            [this] { m_replyWaitEdit->setValue(m_document.settings().ReplyWait); });
    connect(m_uploadPeriodSpin, &QAbstractSpinBox::editingFinished, this,
            [this] { m_uploadPeriodSpin->setValue(m_document.settings().UploadPeriod); });
}

void SettingsPage::storeText(const SettingsField &f, const QString &text)
{
    if (m_showing)
        return;
    const QScopedValueRollback storing(m_storing, true);
    m_document.setSetting(f, text);
}

void SettingsPage::storeNumber(const SettingsField &f, qint64 value)
{
    if (m_showing)
        return;
    const QScopedValueRollback storing(m_storing, true);
    m_document.setNumber(f, value);
}

void SettingsPage::storeSerialWord()
{
    storeNumber(*settingsFieldByName(u"SerialWord"),
                serialword::pack(selectedIndex(m_baudBox), selectedIndex(m_dataBitsBox), selectedIndex(m_parityBox),
                                 selectedIndex(m_stopBitsBox)));
}

void SettingsPage::showSettings()
{
    const QScopedValueRollback showing(m_showing, true);
    const TProjectSettings &s = m_document.settings();
    const int protocol = s.CloudProtocol <= ProtocolCloud ? int(s.CloudProtocol) : -1;
    {
        // The panels are arranged below, as the protocol's change rule would.
        const QSignalBlocker blocker(m_protocolBox);
        m_protocolBox->setCurrentIndex(protocol);
        if (protocol < 0)
            m_protocolBox->setEditText(QString()); // no item selected, none shown
    }
    showProtocolPanel(protocol);

    // The switch before the texts: unchecking it puts "00" into the packet, and the stored packet set
    // afterwards is what remains. A text is set only where it differs, so an edit being typed keeps its cursor.
    m_registrationSwitch->setChecked(settingText(s, *m_switchField) != QLatin1String("0"));
    for (const auto &[f, edit] : m_textEdits) {
        const QString text = settingText(s, *f);
        if (edit->text() != text)
            edit->setText(text);
    }
    m_registrationPacketEdit->setEnabled(m_registrationSwitch->isChecked());

    // The items the word names; a damaged index shows the box's initial item (OpenedSettings.h).
    const quint16 word = serialword::opened(s.SerialWord);
    m_baudBox->setCurrentIndex(baudIndexFromCode(serialword::baudCode(word)));
    m_dataBitsBox->setCurrentIndex(int(serialword::dataBitsIndex(word)));
    m_parityBox->setCurrentIndex(int(serialword::parityIndex(word)));
    m_stopBitsBox->setCurrentIndex(int(serialword::stopBitsIndex(word)));

    // The reply wait first: its change rule sets the interval to twice its value, and the stored interval
    // set next is what remains.
    m_replyWaitEdit->setValue(s.ReplyWait);
    m_commandIntervalEdit->setValue(s.CommandInterval);
    m_uploadPeriodSpin->setValue(s.UploadPeriod);
}
