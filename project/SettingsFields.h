#pragma once
// One description per stored setting: where it lies, how wide it is, the value a new project starts with,
// its limits, whether it is a secret, where a comma may stand in it and how messages name it. Everything
// that treats the settings alike loops over this table: cloudcfg-cli's show and set, the devices sheet, the
// download plan's check of the texts it sends, and the window (app/SettingsControls.h adds what it needs
// to find each field's control).
//
// How a value travels, e.g. the MQTT client ID:
//   the line edit of the client ID, on every change (app/SettingsPage.cpp, ProjectDocument::setSetting)
//     -> TProjectSettings::MqttBlock.ClientID (GBK, refused when it does not fit)
//     -> the project file, byte for byte      (ProjectFile.cpp writes the whole block)
//     -> the wire: "AT+DTUID@<ClientID>\r\n"  (device/DownloadPlan.cpp sends the stored bytes as they are)
#include "Model.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <span>

enum class SettingKind {
    Number, // a u16 of the settings' head, shown in decimal
    Text,   // a fixed-width GBK text of a protocol block, edited in a line edit
    Flag,   // a byte of a protocol block, edited in a check box (0 or 1)
};

struct SettingsField {
    const char *block; // "MqttBlock", "TcpBlock" or "CloudBlock"; empty for the five numbers of the head
    const char *name;  // the field's name in its block: "ClientID"
    SettingKind kind;
    int protocol;              // the protocol whose block holds the field; -1 for the numbers
    int width;                 // bytes it takes in the file (a text's terminator included)
    const char *initial;       // the value a new project starts with (UTF-8)
    const char *messageLabel;  // how messages name it ("MQTT域名"; UTF-8, translated where shown)
    bool secret;               // masked on screen and in `show` unless asked
    std::size_t offset;        // where the value lies in TProjectSettings
    int minimum = 0;           // Number and Flag: the smallest value the window lets the user enter
    int maximum = 0;           // Number and Flag: the largest
    bool commaAllowed = false; // Text: sent as a command of its own, not between commas

    // The most GBK bytes a Text holds (its width less the terminator).
    int maxBytes() const { return width - 1; }

    // "SerialWord", "MqttBlock.ClientID": the name `cloudcfg-cli show` prints.
    QString qualifiedName() const;
    // messageLabel in the language installed.
    QString shownMessageLabel() const;
};

// Every stored setting in file order: the five numbers, then the MQTT, TCP and cloud blocks' fields.
std::span<const SettingsField> settingsFields();

// The row of this qualified name; null when there is none.
const SettingsField *settingsFieldByName(QStringView qualifiedName);

// The block name stored for a protocol value ("MqttBlock", ...); empty for a value that stores no block.
QString blockName(quint16 cloudProtocol);

// A field's value as text: numbers and flags in decimal, texts decoded from GBK.
QString settingText(const TProjectSettings &settings, const SettingsField &field);
// Stores text into the field. False, and the field unchanged, when a text has no GBK form or does not fit
// (the bytes after its terminator keep what they held), or a number or flag is no decimal in its range.
bool setSettingText(TProjectSettings &settings, const SettingsField &field, const QString &text);

// A number brought into the field's minimum..maximum, to the nearer bound: the one clamp of the settings, for
// what the user types and for what a file holds alike.
quint16 boundedNumber(const SettingsField &field, qint64 value);

// Copies the field's value from one set of settings to another as it is: a text up to its terminator (the
// bytes after it keep what they held).
void copySetting(const TProjectSettings &from, TProjectSettings &to, const SettingsField &field);

// What is wrong with text as a value of the field, as the window's controls check it: a number or flag that
// is no whole decimal number or lies outside minimum..maximum, a text GBK cannot hold, longer than
// maxBytes() in GBK, or holding what would change the command it is sent in (a control character; a comma
// unless commaAllowed). Empty when the value is fine. The message names the field by its qualified name.
QString settingValueProblem(const SettingsField &field, const QString &text);

// How a secret (the MQTT password, the device key) is shown wherever it is not needed in the clear.
inline const char *const MaskedSecretText = "******";
// s with every non-empty secret replaced by MaskedSecretText.
TProjectSettings withSecretsMasked(const TProjectSettings &s);

// The settings of a new project as the window starts with them: every field at its initial value, the
// blocks of all three protocols filled.
TProjectSettings initialSettings();
