#include "SettingsControls.h"

#include "OpenedSettings.h"
#include "ProjectDocument.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The control of each row of the settings table, by the row's qualified name.
struct ControlRow {
    const char *field;
    const char *objectName;
    const char *labelName;
    const char *label;
    QString SettingsControls::*text;
    bool SettingsControls::*flag;
};

// clang-format off
const ControlRow Rows[] = {
    {"SerialWord", "", "", "", nullptr, nullptr},
    {"UploadPeriod", "RzSpinEdit1", "Label7", QT_TRANSLATE_NOOP("SettingsFields", "设备定时上传时间："), nullptr, nullptr},
    {"ReplyWait", "RzSpinEditComInt", "Label27", QT_TRANSLATE_NOOP("SettingsFields", "串口回复等待时间（毫秒）"), nullptr, nullptr},
    {"CommandInterval", "RzSpinEditIInt", "Label28", QT_TRANSLATE_NOOP("SettingsFields", "指令间隔时间（毫秒）"), nullptr, nullptr},
    {"CloudProtocol", "ComboBoxNetChOneNETProt", "lbl67", QT_TRANSLATE_NOOP("SettingsFields", "协议："), nullptr, nullptr},

    {"MqttBlock.HartStep", "EditHartStepMQTT", "Label17", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔："), &SettingsControls::hartStepMqtt, nullptr},
    {"MqttBlock.Addr", "EditAddrMQTT", "Label19", QT_TRANSLATE_NOOP("SettingsFields", "MQTT域名："), &SettingsControls::addrMqtt, nullptr},
    {"MqttBlock.Port", "EditPortMQTT", "Label20", QT_TRANSLATE_NOOP("SettingsFields", "MQTT端口号："), &SettingsControls::portMqtt, nullptr},
    {"MqttBlock.User", "EditUserMQTT", "Label21", QT_TRANSLATE_NOOP("SettingsFields", "MQTT用户名："), &SettingsControls::userMqtt, nullptr},
    {"MqttBlock.Psw", "EditPswMQTT", "Label22", QT_TRANSLATE_NOOP("SettingsFields", "MQTT密码："), &SettingsControls::pswMqtt, nullptr},
    {"MqttBlock.GetMes", "EditGetMesMQTT", "Label23", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息主题："), &SettingsControls::getMesMqtt, nullptr},
    {"MqttBlock.SendMes", "EditSendMesMQTT", "Label24", QT_TRANSLATE_NOOP("SettingsFields", "发布消息主题："), &SettingsControls::sendMesMqtt, nullptr},
    {"MqttBlock.ClientID", "EditClientIDMQTT", "Label25", QT_TRANSLATE_NOOP("SettingsFields", "客户ID："), &SettingsControls::clientIdMqtt, nullptr},
    {"MqttBlock.GetMesReq", "EditGetMesReqMQTT", "Label26", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息回复："), &SettingsControls::getMesReqMqtt, nullptr},

    {"TcpBlock.Hart", "EditHartTCP", "Label8", QT_TRANSLATE_NOOP("SettingsFields", "心跳包："), &SettingsControls::hartTcp, nullptr},
    {"TcpBlock.HartStep", "EditHartStepTCP", "Label14", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔："), &SettingsControls::hartStepTcp, nullptr},
    {"TcpBlock.Addr", "EditAddrTCP", "Label1", QT_TRANSLATE_NOOP("SettingsFields", "域名："), &SettingsControls::addrTcp, nullptr},
    {"TcpBlock.Port", "EditPortTCP", "Label6", QT_TRANSLATE_NOOP("SettingsFields", "端口号："), &SettingsControls::portTcp, nullptr},
    {"TcpBlock.RegEnabled", "CheckBox1", "Label16", QT_TRANSLATE_NOOP("SettingsFields", "注册包："), nullptr, &SettingsControls::regEnabledTcp},
    {"TcpBlock.REGPag", "EditREGPagTCP", "", "", &SettingsControls::regPagTcp, nullptr},

    {"CloudBlock.Addr", "EditAddrZTY", "lbl70", QT_TRANSLATE_NOOP("SettingsFields", "域名："), &SettingsControls::addrZty, nullptr},
    {"CloudBlock.Port", "EditPortZTY", "lbl80", QT_TRANSLATE_NOOP("SettingsFields", "端口号："), &SettingsControls::portZty, nullptr},
    {"CloudBlock.DeviceID", "EditDeviceIDZTY", "lbl76", QT_TRANSLATE_NOOP("SettingsFields", "设备ID："), &SettingsControls::deviceIdZty, nullptr},
    {"CloudBlock.Psw", "EditPswZTY", "lbl73", QT_TRANSLATE_NOOP("SettingsFields", "设备密钥："), &SettingsControls::pswZty, nullptr},
};
// clang-format on

const std::vector<SettingsFieldControl> &controls()
{
    static const std::vector<SettingsFieldControl> all = [] {
        std::vector<SettingsFieldControl> rows;
        for (const SettingsField &f : settingsFields()) {
            const auto row = std::find_if(std::begin(Rows), std::end(Rows), [&](const ControlRow &r) {
                return f.qualifiedName() == QLatin1String(r.field);
            });
            Q_ASSERT(row != std::end(Rows));
            SettingsFieldControl c;
            static_cast<SettingsField &>(c) = f;
            c.objectName = row->objectName;
            c.labelName = row->labelName;
            c.label = row->label;
            c.text = row->text;
            c.flag = row->flag;
            rows.push_back(c);
        }
        return rows;
    }();
    return all;
}

} // namespace

QString SettingsFieldControl::shownLabel() const
{
    return QCoreApplication::translate("SettingsFields", label);
}

std::span<const SettingsFieldControl> settingsFieldControls()
{
    return controls();
}

const SettingsFieldControl *settingsFieldByObjectName(QStringView objectName)
{
    for (const SettingsFieldControl &c : controls())
        if (*c.objectName && objectName == QLatin1StringView(c.objectName))
            return &c;
    return nullptr;
}

const SettingsFieldControl &controlOf(const SettingsField &field)
{
    // A field's place in the settings is its own.
    for (const SettingsFieldControl &c : controls())
        if (c.offset == field.offset)
            return c;
    Q_ASSERT(false);
    return controls().front();
}

quint16 toU16(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    const double wrapped = std::fmod(t, 65536.0);
    const long long v = static_cast<long long>(wrapped < 0 ? wrapped + 65536.0 : wrapped);
    return quint16(v & 0xFFFF);
}

void CollectSettings(const SettingsControls &c, TProjectSettings &s)
{
    s.SerialWord = serialword::pack(c.baudIndex, c.dataBitsIndex, c.parityIndex, c.stopBitsIndex);
    s.UploadPeriod = toU16(c.uploadPeriod);
    s.ReplyWait = toU16(c.replyWait);
    s.CommandInterval = toU16(c.commandInterval);
    s.CloudProtocol = quint16(c.protocolIndex);

    // Only the selected protocol's block: the others keep what they held (no protocol selected: none).
    for (const SettingsField &f : settingsFields()) {
        if (f.protocol == int(s.CloudProtocol))
            setSettingText(s, f, controlText(c, f));
    }
}

void collectSettingsInto(const SettingsControls &controls, ProjectDocument &document)
{
    TProjectSettings settings = document.settings();
    CollectSettings(controls, settings);
    document.setSettings(settings);
}

TProjectSettings settingsShownBy(const SettingsControls &c)
{
    TProjectSettings s;
    CollectSettings(c, s);
    for (const SettingsField &f : settingsFields())
        if (f.protocol >= 0 && f.protocol != int(s.CloudProtocol))
            setSettingText(s, f, controlText(c, f));
    return s;
}

QString controlText(const SettingsControls &c, const SettingsField &f)
{
    const SettingsFieldControl &control = controlOf(f);
    if (control.text)
        return c.*control.text;
    if (control.flag)
        return (c.*control.flag) ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

void setControlText(SettingsControls &c, const SettingsField &f, const QString &text)
{
    const SettingsFieldControl &control = controlOf(f);
    if (control.text)
        c.*control.text = text;
    else if (control.flag)
        c.*control.flag = !text.isEmpty() && text != QLatin1String("0");
}

SettingsControls initialControls()
{
    SettingsControls c;
    for (const SettingsField &f : settingsFields())
        setControlText(c, f, QString::fromUtf8(f.initial));
    return c;
}

void applyOpenedSettings(const TProjectSettings &s, SettingsControls &c)
{
    // The serial boxes as the word opens: an index that names no item selects the box's initial item.
    const quint16 w = serialword::opened(s.SerialWord);
    c.baudIndex = baudIndexFromCode(serialword::baudCode(w));
    c.dataBitsIndex = int(serialword::dataBitsIndex(w));
    c.parityIndex = int(serialword::parityIndex(w));
    c.stopBitsIndex = int(serialword::stopBitsIndex(w));
    c.baudText = serialword::baudText(w);
    c.dataBitsText = serialword::dataBitsText(w);
    c.stopBitsText = serialword::stopBitsText(w);

    c.protocolIndex = s.CloudProtocol <= ProtocolCloud ? int(s.CloudProtocol) : -1;

    c.replyWait = s.ReplyWait;
    c.commandInterval = s.CommandInterval;
    const int period = qBound(UploadPeriodMin, int(s.UploadPeriod), UploadPeriodMax);
    c.uploadPeriod = period;
    c.uploadPeriodText = QString::number(period);

    // The stored protocol's panel; with no block stored the panels keep their texts. The TCP packet is the
    // stored one, also when its check box is unchecked.
    for (const SettingsField &f : settingsFields()) {
        if (f.protocol == int(s.CloudProtocol))
            setControlText(c, f, settingText(s, f));
    }
}
