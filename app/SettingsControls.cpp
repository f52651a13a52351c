/*
 * Joins each row of the settings table from settingsFields() with the window's names for it and
 * its label text, by matching the row's qualified name against the fixed Rows table. The joined
 * list is built once, on first use, and then never changes. The three lookups walk that one list:
 * all rows in table order, a row by its control's objectName, or a row by qualified name.
 * shownLabel translates in the "SettingsFields" context, the same context the labels in Rows are
 * marked with.
 */
#include "SettingsControls.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// The control of each row of the settings table, by the row's qualified name.
struct ControlRow {
    const char *field;
    // Empty when no single control edits the row, as for SerialWord; the objectName lookup skips
    // such rows.
    const char *objectName;
    const char *labelName;
    // The untranslated text, only marked for translation; shownLabel translates it when it is
    // shown.
    const char *label;
};

// clang-format off
const ControlRow Rows[] = {
    {"SerialWord", "", "", ""},
    {"UploadPeriod", "RzSpinEdit1", "Label7", QT_TRANSLATE_NOOP("SettingsFields", "设备定时上传时间：")},
    {"ReplyWait", "RzSpinEditComInt", "Label27", QT_TRANSLATE_NOOP("SettingsFields", "串口回复等待时间（毫秒）")},
    {"CommandInterval", "RzSpinEditIInt", "Label28", QT_TRANSLATE_NOOP("SettingsFields", "指令间隔时间（毫秒）")},
    {"CloudProtocol", "ComboBoxNetChOneNETProt", "lbl67", QT_TRANSLATE_NOOP("SettingsFields", "协议：")},

    {"MqttBlock.HartStep", "EditHartStepMQTT", "Label17", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔：")},
    {"MqttBlock.Addr", "EditAddrMQTT", "Label19", QT_TRANSLATE_NOOP("SettingsFields", "MQTT域名：")},
    {"MqttBlock.Port", "EditPortMQTT", "Label20", QT_TRANSLATE_NOOP("SettingsFields", "MQTT端口号：")},
    {"MqttBlock.User", "EditUserMQTT", "Label21", QT_TRANSLATE_NOOP("SettingsFields", "MQTT用户名：")},
    {"MqttBlock.Psw", "EditPswMQTT", "Label22", QT_TRANSLATE_NOOP("SettingsFields", "MQTT密码：")},
    {"MqttBlock.GetMes", "EditGetMesMQTT", "Label23", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息主题：")},
    {"MqttBlock.SendMes", "EditSendMesMQTT", "Label24", QT_TRANSLATE_NOOP("SettingsFields", "发布消息主题：")},
    {"MqttBlock.ClientID", "EditClientIDMQTT", "Label25", QT_TRANSLATE_NOOP("SettingsFields", "客户ID：")},
    {"MqttBlock.GetMesReq", "EditGetMesReqMQTT", "Label26", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息回复：")},

    {"TcpBlock.Hart", "EditHartTCP", "Label8", QT_TRANSLATE_NOOP("SettingsFields", "心跳包：")},
    {"TcpBlock.HartStep", "EditHartStepTCP", "Label14", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔：")},
    {"TcpBlock.Addr", "EditAddrTCP", "Label1", QT_TRANSLATE_NOOP("SettingsFields", "域名：")},
    {"TcpBlock.Port", "EditPortTCP", "Label6", QT_TRANSLATE_NOOP("SettingsFields", "端口号：")},
    {"TcpBlock.RegEnabled", "CheckBox1", "Label16", QT_TRANSLATE_NOOP("SettingsFields", "注册包：")},
    {"TcpBlock.REGPag", "EditREGPagTCP", "", ""},

    {"CloudBlock.Addr", "EditAddrZTY", "lbl70", QT_TRANSLATE_NOOP("SettingsFields", "域名：")},
    {"CloudBlock.Port", "EditPortZTY", "lbl80", QT_TRANSLATE_NOOP("SettingsFields", "端口号：")},
    {"CloudBlock.DeviceID", "EditDeviceIDZTY", "lbl76", QT_TRANSLATE_NOOP("SettingsFields", "设备ID：")},
    {"CloudBlock.Psw", "EditPswZTY", "lbl73", QT_TRANSLATE_NOOP("SettingsFields", "设备密钥：")},
};
// clang-format on

const std::vector<SettingsFieldControl> &controls()
{
    // A function-local static, so it is built on the first call only. Its order is
    // settingsFields()' order, not the order of Rows.
    static const std::vector<SettingsFieldControl> all = [] {
        std::vector<SettingsFieldControl> rows;
        for (const SettingsField &f : settingsFields()) {
            // Linear search by name; "TcpBlock.Port", for example, finds the row whose control is
            // "EditPortTCP".
            const auto row = std::find_if(std::begin(Rows), std::end(Rows), [&](const ControlRow &r) {
                return f.qualifiedName() == QLatin1String(r.field);
            });
            // Each settings field needs a row in Rows; the assertion checks this in debug builds.
            Q_ASSERT(row != std::end(Rows));
            SettingsFieldControl c;
            // Assigning through the base reference copies only the SettingsField part of f into c.
            static_cast<SettingsField &>(c) = f;
            c.objectName = row->objectName;
            c.labelName = row->labelName;
            c.label = row->label;
            rows.push_back(c);
        }
        return rows;
    }();
    // Callers keep spans and pointers into this vector, which holds because it is never changed
    // after it is built.
    return all;
}

} // namespace

QString SettingsFieldControl::shownLabel() const
{
    // Finds a translation in the installed translators; the source text comes back when there is
    // none.
    return QCoreApplication::translate("SettingsFields", label);
}

std::span<const SettingsFieldControl> settingsFieldControls()
{
    return controls();
}

const SettingsFieldControl *settingsFieldByObjectName(QStringView objectName)
{
    // The first test skips rows without a control, so even an empty objectName never finds
    // SerialWord.
    for (const SettingsFieldControl &c : controls())
        if (*c.objectName && objectName == QLatin1StringView(c.objectName))
            return &c;
    return nullptr;
}

const SettingsFieldControl &controlOf(const SettingsField &field)
{
    // Matching by qualified name also finds the row for a SettingsField copy that is not in this
    // list.
    for (const SettingsFieldControl &c : controls())
        if (c.qualifiedName() == field.qualifiedName())
            return c;
    // Reaching here means the field has no row; the first row is returned so that the reference
    // stays valid.
    Q_ASSERT(false);
    return controls().front();
}
