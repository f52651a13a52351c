/*
 * Holds the one table of stored settings, and the functions that read, write, check and copy a
 * field through it. Each row reaches its bytes by an offset into TProjectSettings: at() turns a
 * row into a pointer. settingText, setSettingText and copySetting then switch on the row's kind to
 * handle a u16, one byte or a fixed-width GBK text. settingValueProblem checks a text the way the
 * controls would. initialSettings and withSecretsMasked loop over the whole table. Row order is
 * file order, and settingKeys and applyAssignments depend on it.
 */
#include "SettingsFields.h"

#include "CellText.h"
#include "Defaults.h"
#include "Gbk.h"
#include "OpenedSettings.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// A block's start is added to each field's offset inside that block to give the field's place in
// the whole settings.
constexpr std::size_t MqttAt = offsetof(TProjectSettings, MqttBlock);
constexpr std::size_t TcpAt = offsetof(TProjectSettings, TcpBlock);
constexpr std::size_t CloudAt = offsetof(TProjectSettings, CloudBlock);

// Number rows have an empty block, so qualifiedName is the bare name; protocol -1 matches no
// protocol value; width 2 holds the u16.
constexpr SettingsField number(const char *name, std::size_t offset, int minimum, int maximum, const char *initial,
                               const char *messageLabel)
{
    return {"", name, SettingKind::Number, -1, 2, initial, messageLabel, false, offset, minimum, maximum, false};
}

// What sets a text row apart: a secret, or one sent as a command of its own (a comma may stand in it).
enum TextRow { PlainText, SecretText, AloneText };

// Text rows leave minimum and maximum at 0, since only numbers and flags use them. The row kind
// sets secret and commaAllowed.
constexpr SettingsField text(const char *block, const char *name, int protocol, std::size_t offset, int width,
                             const char *initial, const char *messageLabel, TextRow row = PlainText)
{
    return {block, name, SettingKind::Text, protocol, width, initial, messageLabel, row == SecretText, offset,
            0,     0,    row == AloneText};
}

// Expands to two arguments, the offset and the width, filling two parameters of text(). A member
// of 33 bytes gives width 33 and maxBytes() 32.
#define FIELD_AT(Block, Field) offsetof(Block, Field), int(sizeof(Block::Field))

// clang-format off
const SettingsField Fields[] = {
    number("SerialWord", offsetof(TProjectSettings, SerialWord), 0, 0xFFFF, "2064", QT_TRANSLATE_NOOP("SettingsFields", "PLC端参数设置")),
    number("UploadPeriod", offsetof(TProjectSettings, UploadPeriod), UploadPeriodMin, UploadPeriodMax, "8", QT_TRANSLATE_NOOP("SettingsFields", "设备定时上传时间")),
    number("ReplyWait", offsetof(TProjectSettings, ReplyWait), ReplyWaitMin, ReplyWaitMax, "100", QT_TRANSLATE_NOOP("SettingsFields", "串口回复等待时间")),
    number("CommandInterval", offsetof(TProjectSettings, CommandInterval), 0, 0xFFFF, "200", QT_TRANSLATE_NOOP("SettingsFields", "指令间隔时间")),
    number("CloudProtocol", offsetof(TProjectSettings, CloudProtocol), ProtocolMqtt, ProtocolCloud, "0", QT_TRANSLATE_NOOP("SettingsFields", "协议")),

    text("MqttBlock", "HartStep", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, HartStep), "300", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔")),
    text("MqttBlock", "Addr", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, Addr), DefaultCloudServerAddress, QT_TRANSLATE_NOOP("SettingsFields", "MQTT域名")),
    text("MqttBlock", "Port", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, Port), "1811", QT_TRANSLATE_NOOP("SettingsFields", "MQTT端口号")),
    text("MqttBlock", "User", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, User), "user", QT_TRANSLATE_NOOP("SettingsFields", "MQTT用户名")),
    text("MqttBlock", "Psw", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, Psw), DefaultMqttPassword, QT_TRANSLATE_NOOP("SettingsFields", "MQTT密码"), SecretText),
    text("MqttBlock", "GetMes", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, GetMes), "sub", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息主题")),
    text("MqttBlock", "SendMes", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, SendMes), "pub", QT_TRANSLATE_NOOP("SettingsFields", "发布消息主题")),
    text("MqttBlock", "ClientID", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, ClientID), "", QT_TRANSLATE_NOOP("SettingsFields", "客户ID"), AloneText),
    text("MqttBlock", "GetMesReq", ProtocolMqtt, MqttAt + FIELD_AT(TMqttBlock, GetMesReq), "none", QT_TRANSLATE_NOOP("SettingsFields", "订阅消息回复")),

    text("TcpBlock", "Hart", ProtocolTcp, TcpAt + FIELD_AT(TTcpBlock, Hart), "", QT_TRANSLATE_NOOP("SettingsFields", "心跳包")),
    text("TcpBlock", "HartStep", ProtocolTcp, TcpAt + FIELD_AT(TTcpBlock, HartStep), "0", QT_TRANSLATE_NOOP("SettingsFields", "心跳间隔")),
    text("TcpBlock", "Addr", ProtocolTcp, TcpAt + FIELD_AT(TTcpBlock, Addr), DefaultCloudServerAddress, QT_TRANSLATE_NOOP("SettingsFields", "域名")),
    text("TcpBlock", "Port", ProtocolTcp, TcpAt + FIELD_AT(TTcpBlock, Port), "1811", QT_TRANSLATE_NOOP("SettingsFields", "端口号")),
    {"TcpBlock", "RegEnabled", SettingKind::Flag, ProtocolTcp, 1, "0", QT_TRANSLATE_NOOP("SettingsFields", "注册包"), false, TcpAt + offsetof(TTcpBlock, RegEnabled), 0, 1, false},
    text("TcpBlock", "REGPag", ProtocolTcp, TcpAt + FIELD_AT(TTcpBlock, REGPag), "00", QT_TRANSLATE_NOOP("SettingsFields", "注册包")),

    text("CloudBlock", "Addr", ProtocolCloud, CloudAt + FIELD_AT(TCloudBlock, Addr), DefaultCloudServerAddress, QT_TRANSLATE_NOOP("SettingsFields", "域名")),
    text("CloudBlock", "Port", ProtocolCloud, CloudAt + FIELD_AT(TCloudBlock, Port), "1811", QT_TRANSLATE_NOOP("SettingsFields", "端口号")),
    text("CloudBlock", "DeviceID", ProtocolCloud, CloudAt + FIELD_AT(TCloudBlock, DeviceID), "user", QT_TRANSLATE_NOOP("SettingsFields", "设备ID")),
    text("CloudBlock", "Psw", ProtocolCloud, CloudAt + FIELD_AT(TCloudBlock, Psw), DefaultDeviceKey, QT_TRANSLATE_NOOP("SettingsFields", "设备密钥"), SecretText),
};
// clang-format on

#undef FIELD_AT

char *at(TProjectSettings &s, const SettingsField &f)
{
    // There is no bounds check: the pointer is valid only because every offset in the table comes
    // from offsetof on TProjectSettings.
    return reinterpret_cast<char *>(&s) + f.offset;
}

const char *at(const TProjectSettings &s, const SettingsField &f)
{
    return reinterpret_cast<const char *>(&s) + f.offset;
}

} // namespace

QString SettingsField::qualifiedName() const
{
    const QString own = QString::fromLatin1(name);
    // An empty block marks one of the head's numbers, named without a prefix.
    return *block ? QString::fromLatin1(block) + QLatin1Char('.') + own : own;
}

std::span<const SettingsField> settingsFields()
{
    return Fields;
}

// A linear, case-sensitive search that builds each row's qualified name as it goes.
const SettingsField *settingsFieldByName(QStringView qualifiedName)
{
    const auto found = std::find_if(std::begin(Fields), std::end(Fields),
                                    [&](const SettingsField &f) { return qualifiedName == f.qualifiedName(); });
    return found == std::end(Fields) ? nullptr : &*found;
}

QString blockName(quint16 cloudProtocol)
{
    for (const SettingsField &f : Fields) {
        // The first matching row gives the block. Number rows carry -1, which int(cloudProtocol)
        // never equals, so a value with no block returns empty.
        if (f.protocol == int(cloudProtocol))
            return QString::fromLatin1(f.block);
    }
    return {};
}

QString settingText(const TProjectSettings &s, const SettingsField &f)
{
    switch (f.kind) {
    case SettingKind::Number:
        // Numbers are read and written through qFromUnaligned/qToUnaligned, so their offset needs
        // no u16 alignment.
        return QString::number(qFromUnaligned<quint16>(at(s, f)));
    case SettingKind::Flag:
        return QString::number(quint8(*at(s, f)));
    case SettingKind::Text:
        break;
    }
    return gbk::decode(fixedText(at(s, f), f.width));
}

bool setSettingText(TProjectSettings &s, const SettingsField &f, const QString &text)
{
    bool ok = false;
    switch (f.kind) {
    case SettingKind::Number: {
        // toUShort fails on a sign-less text over 65535 and on negatives. The row's own minimum
        // and maximum are checked by settingValueProblem, not here.
        const ushort v = text.toUShort(&ok, 10);
        if (ok)
            qToUnaligned<quint16>(v, at(s, f));
        return ok;
    }
    case SettingKind::Flag: {
        const ushort v = text.toUShort(&ok, 10);
        // Any byte 0..255 is stored, although the window offers only 0 or 1; the tighter range is
        // settingValueProblem's.
        if (!ok || v > 0xFF)
            return false;
        *at(s, f) = char(v);
        return true;
    }
    case SettingKind::Text:
        break;
    }
    // The settings page's edits only accept what fits in GBK; the field refuses anything else rather than
    // overrun or lose its terminator.
    const QByteArray bytes = gbk::encode(text, &ok);
    // When encoding fails nothing is written, so the field keeps its value.
    return ok && setFixedText(at(s, f), f.width, bytes);
}

quint16 boundedNumber(const SettingsField &f, qint64 value)
{
    // Example for CommandInterval (0..0xFFFF): 70000 becomes 65535 and -5 becomes 0.
    return quint16(std::clamp<qint64>(value, f.minimum, f.maximum));
}

void copySetting(const TProjectSettings &from, TProjectSettings &to, const SettingsField &f)
{
    switch (f.kind) {
    case SettingKind::Number:
        qToUnaligned<quint16>(qFromUnaligned<quint16>(at(from, f)), at(to, f));
        return;
    case SettingKind::Flag:
        *at(to, f) = *at(from, f);
        return;
    case SettingKind::Text:
        // The text goes through fixedText and setFixedText, not a byte copy of the whole width.
        setFixedText(at(to, f), f.width, fixedText(at(from, f), f.width));
        return;
    }
}

namespace {

// The texts of this file are translated under the context "SettingsFields".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(SettingsFields)
};

} // namespace

QString settingValueProblem(const SettingsField &f, const QString &text)
{
    const QString name = f.qualifiedName();
    if (f.kind != SettingKind::Text) {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        // toInt takes a leading sign and surrounding blanks; a value is digits only.
        const bool digitsOnly =
            !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
        if (!ok || !digitsOnly)
            return Tr::tr("%1：“%2”不是整数").arg(name, celltext::quoted(text));
        if (value < f.minimum || value > f.maximum)
            return Tr::tr("%1：%2 超出范围 %3 到 %4").arg(name).arg(value).arg(f.minimum).arg(f.maximum);
        return {};
    }
    // A secret is not repeated in a message: messages end up in scripts' logs.
    const QString shown = f.secret ? QString::fromLatin1(MaskedSecretText) : celltext::quoted(text);
    for (const QChar c : text) {
        // A control character would end the command and start another; a comma would shift the fields after it.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return Tr::tr("%1：含有控制字符").arg(name);
        if (c == QLatin1Char(',') && !f.commaAllowed)
            return Tr::tr("%1：“%2”含有逗号（逗号是命令中字段的分隔符）").arg(name, shown);
    }
    const int bytes = gbk::byteLength(text);
    if (bytes < 0)
        return Tr::tr("%1：“%2”含有 GBK 无法表示的字符").arg(name, shown);
    // Example: width 33 allows 32 bytes, so 17 Chinese characters at two GBK bytes each (34 bytes)
    // are refused.
    if (bytes > f.maxBytes())
        return Tr::tr("%1：“%2”占 %3 字节（GBK），最多 %4 字节").arg(name, shown).arg(bytes).arg(f.maxBytes());
    return {};
}

TProjectSettings initialSettings()
{
    TProjectSettings s;
    // Every row is written, so the blocks of all three protocols are filled, unlike in
    // CollectSettings.
    for (const SettingsField &f : Fields)
        setSettingText(s, f, QString::fromUtf8(f.initial));
    return s;
}

QString SettingsField::shownMessageLabel() const
{
    // The context must match the one QT_TRANSLATE_NOOP uses in the table, or the label stays
    // untranslated.
    return QCoreApplication::translate("SettingsFields", messageLabel);
}

TProjectSettings withSecretsMasked(const TProjectSettings &s)
{
    TProjectSettings masked = s;
    for (const SettingsField &f : Fields) {
        // An empty secret stays empty, so the masked copy still shows whether a secret is set.
        if (f.secret && !settingText(masked, f).isEmpty())
            setSettingText(masked, f, QString::fromLatin1(MaskedSecretText));
    }
    return masked;
}
