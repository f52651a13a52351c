#include "SettingsPage.h"

#include "ComboIndex.h"
#include "Defaults.h"
#include "DesignPlace.h"
#include "GbkValidator.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>

#include <iterator>

using design::label;
using design::named;
using design::place;

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// One labelled edit of a protocol panel. Rows lie 24 pixels apart; the label sits at x 16, the edit at x 136.
struct PanelRow {
    const char *labelName;
    const char *caption;
    const char *editName;
    int editWidth;
    int fieldWidth; // bytes of the stored field, terminator included
    const char *initial;
    QString SettingsControls::*value;
    bool secret = false;
};

constexpr int Short = 161;
constexpr int Long = 409;
const char *const Server = DefaultCloudServerAddress;

const PanelRow MqttRows[] = {
    {"Label17", "心跳间隔：", "EditHartStepMQTT", Short, decltype(TMqttBlock::HartStep)::width, "300",
     &SettingsControls::hartStepMqtt},
    {"Label19", "MQTT域名：", "EditAddrMQTT", Long, decltype(TMqttBlock::Addr)::width, Server,
     &SettingsControls::addrMqtt},
    {"Label20", "MQTT端口号：", "EditPortMQTT", Short, decltype(TMqttBlock::Port)::width, "1811",
     &SettingsControls::portMqtt},
    {"Label21", "MQTT用户名：", "EditUserMQTT", Long, decltype(TMqttBlock::User)::width, "user",
     &SettingsControls::userMqtt},
    {"Label22", "MQTT密码：", "EditPswMQTT", Long, decltype(TMqttBlock::Psw)::width, DefaultMqttPassword,
     &SettingsControls::pswMqtt, true},
    {"Label23", "订阅消息主题：", "EditGetMesMQTT", Long, decltype(TMqttBlock::GetMes)::width, "sub",
     &SettingsControls::getMesMqtt},
    {"Label24", "发布消息主题：", "EditSendMesMQTT", Long, decltype(TMqttBlock::SendMes)::width, "pub",
     &SettingsControls::sendMesMqtt},
    {"Label25", "客户ID：", "EditClientIDMQTT", Long, decltype(TMqttBlock::ClientID)::width, "",
     &SettingsControls::clientIdMqtt},
    {"Label26", "订阅消息回复：", "EditGetMesReqMQTT", Long, decltype(TMqttBlock::GetMesReq)::width, "none",
     &SettingsControls::getMesReqMqtt},
};

const PanelRow TcpRows[] = {
    {"Label8", "心跳包：", "EditHartTCP", Long, decltype(TTcpBlock::Hart)::width, "", &SettingsControls::hartTcp},
    {"Label14", "心跳间隔：", "EditHartStepTCP", Short, decltype(TTcpBlock::HartStep)::width, "0",
     &SettingsControls::hartStepTcp},
    {"Label1", "域名：", "EditAddrTCP", Long, decltype(TTcpBlock::Addr)::width, Server, &SettingsControls::addrTcp},
    {"Label6", "端口号：", "EditPortTCP", Short, decltype(TTcpBlock::Port)::width, "1811", &SettingsControls::portTcp},
};

const PanelRow CloudRows[] = {
    {"lbl70", "域名：", "EditAddrZTY", Long, decltype(TCloudBlock::Addr)::width, Server, &SettingsControls::addrZty},
    {"lbl80", "端口号：", "EditPortZTY", Short, decltype(TCloudBlock::Port)::width, "1811", &SettingsControls::portZty},
    {"lbl76", "设备ID：", "EditDeviceIDZTY", Long, decltype(TCloudBlock::DeviceID)::width, "user",
     &SettingsControls::deviceIdZty},
    {"lbl73", "设备密钥：", "EditPswZTY", Long, decltype(TCloudBlock::Psw)::width, DefaultDeviceKey,
     &SettingsControls::pswZty, true},
};

struct PanelDesign {
    const char *name;
    const PanelRow *rows;
    int rowCount;
};

const PanelDesign Panels[] = {
    {"PanelMQTT", MqttRows, int(std::size(MqttRows))},
    {"PanelTCP", TcpRows, int(std::size(TcpRows))},
    {"PanelZTY", CloudRows, int(std::size(CloudRows))},
};

// Notes to the right of a row's short edit: panel, row, name, text.
struct RowNote {
    int panel;
    int row;
    const char *name;
    const char *text;
};
const RowNote Notes[] = {{ProtocolMqtt, 0, "Label18", "（秒），默认300"},
                         {ProtocolTcp, 1, "Label15", "6-300秒，0表示关闭"}};

int rowY(int row)
{
    return 8 + 24 * row;
}

QComboBox *serialBox(QWidget *parent, const char *name, const char *const *items, int count, int initial)
{
    auto *box = named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromLatin1(items[i]));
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
    auto *group = named(new QGroupBox(u("PLC端参数设置"), this), "GroupBoxComSet");
    place(group, 136, 16, 561, 81);
    label(group, "Label2", "波特率：", 16, 24, 48);
    m_baudBox = serialBox(group, "ComboBoxBaud", BaudItems, int(std::size(BaudItems)), 0);
    place(m_baudBox, 72, 20, 97, 21);
    label(group, "Label3", "数据位：", 16, 52, 48);
    m_dataBitsBox = serialBox(group, "ComboBoxBits", DataBitsItems, int(std::size(DataBitsItems)), 1);
    place(m_dataBitsBox, 72, 48, 97, 21);
    label(group, "Label4", "校验位：", 176, 24, 48);
    m_parityBox = serialBox(group, "ComboBoxCheck", ParityItems, int(std::size(ParityItems)), 0);
    place(m_parityBox, 232, 20, 89, 21);
    label(group, "Label5", "停止位：", 176, 52, 48);
    m_stopBitsBox = serialBox(group, "ComboBoxStop", StopBitsItems, int(std::size(StopBitsItems)), 0);
    place(m_stopBitsBox, 232, 48, 89, 21);
    label(group, "Label27", "串口回复等待时间（毫秒）", 336, 24, 161);
    label(group, "Label28", "指令间隔时间（毫秒）", 336, 52, 137);

    // The reply wait lies over the group on the row of its label, as a child of the page.
    m_replyWaitEdit = named(new NumericEdit(this), "RzSpinEditComInt");
    m_replyWaitEdit->setRange(100, 1000);
    place(m_replyWaitEdit, 640, 40, 41, 21);
    m_commandIntervalEdit = named(new NumericEdit(group), "RzSpinEditIInt");
    place(m_commandIntervalEdit, 504, 48, 41, 21);
    m_commandIntervalEdit->setValue(200);
    m_commandIntervalEdit->setEnabled(false);
    m_replyWaitEdit->setValue(100);
}

void SettingsPage::buildCloudGroup()
{
    auto *group = named(new QGroupBox(u("云端参数设置"), this), "GroupBox1");
    place(group, 136, 104, 561, 297);
    label(group, "lbl67", "协议：", 16, 24, 57);
    m_protocolBox = named(new QComboBox(group), "ComboBoxNetChOneNETProt");
    m_protocolBox->setEditable(true);
    m_protocolBox->setInsertPolicy(QComboBox::NoInsert);
    m_protocolBox->addItems({u("MQTT协议"), u("TCP协议"), u("组态云协议")});
    m_protocolBox->setCurrentIndex(0);
    place(m_protocolBox, 136, 16, 161, 21);

    for (int protocol = 0; protocol < 3; ++protocol)
        m_panels[protocol] = buildPanel(group, protocol);
    buildRegistrationRow(m_panels[ProtocolTcp]);
    m_panels[ProtocolTcp]->hide();
    m_panels[ProtocolCloud]->hide();
    // Built after the panels so that the Tab key goes from the protocol box into the shown panel.
    buildUploadPeriod(group);
}

QFrame *SettingsPage::buildPanel(QWidget *group, int protocol)
{
    const PanelDesign &design = Panels[protocol];
    auto *panel = named(new QFrame(group), design.name);
    place(panel, 0, 40, 561, 225);
    for (int i = 0; i < design.rowCount; ++i) {
        const PanelRow &row = design.rows[i];
        label(panel, row.labelName, row.caption, 16, rowY(i), 113);
        auto *edit = named(new QLineEdit(QString::fromUtf8(row.initial), panel), row.editName);
        limitToGbk(edit, row.fieldWidth - 1);
        if (row.secret)
            edit->setEchoMode(QLineEdit::Password);
        place(edit, 136, rowY(i), row.editWidth, 21);
        m_panelEdits[protocol].append(edit);
        for (const RowNote &note : Notes) {
            if (note.panel == protocol && note.row == i)
                label(panel, note.name, note.text, 304, rowY(i), 217);
        }
    }
    return panel;
}

void SettingsPage::buildRegistrationRow(QFrame *tcpPanel)
{
    label(tcpPanel, "Label16", "注册包：", 16, 104, 65);
    m_registrationSwitch = named(new QCheckBox(u("允许"), tcpPanel), "CheckBox1");
    place(m_registrationSwitch, 81, 104, 56, 17);
    m_registrationPacketEdit = named(new QLineEdit(QStringLiteral("00"), tcpPanel), "EditREGPagTCP");
    limitToGbk(m_registrationPacketEdit, decltype(TTcpBlock::REGPag)::width - 1);
    place(m_registrationPacketEdit, 16, 125, 529, 21);
    m_registrationPacketEdit->setEnabled(false);
}

void SettingsPage::buildUploadPeriod(QWidget *group)
{
    label(group, "Label7", "设备定时上传时间：", 16, 276, 121);
    m_uploadPeriodSpin = named(new QSpinBox(group), "RzSpinEdit1");
    m_uploadPeriodSpin->setRange(UploadPeriodMin, UploadPeriodMax);
    m_uploadPeriodSpin->setSingleStep(1);
    m_uploadPeriodSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_uploadPeriodSpin->setKeyboardTracking(false);
    m_uploadPeriodSpin->setValue(UploadPeriodMin);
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

SettingsControls SettingsPage::values() const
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
    for (int protocol = 0; protocol < 3; ++protocol) {
        for (int i = 0; i < Panels[protocol].rowCount; ++i)
            c.*(Panels[protocol].rows[i].value) = m_panelEdits[protocol].at(i)->text();
    }
    c.regEnabledTcp = m_registrationSwitch->isChecked();
    c.regPagTcp = m_registrationPacketEdit->text();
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
    const int protocol = c.protocolIndex;
    if (protocol < 0 || protocol > 2)
        return;
    for (int i = 0; i < Panels[protocol].rowCount; ++i)
        m_panelEdits[protocol].at(i)->setText(c.*(Panels[protocol].rows[i].value));
    if (protocol == ProtocolTcp) {
        // Unchecking puts "00" into the packet; the stored packet set afterwards is what remains.
        m_registrationSwitch->setChecked(c.regEnabledTcp);
        m_registrationPacketEdit->setText(c.regPagTcp);
        m_registrationPacketEdit->setEnabled(m_registrationSwitch->isChecked());
    }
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
