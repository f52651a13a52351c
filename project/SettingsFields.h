#pragma once
// One description per stored setting: where it lies, how wide it is, what its control starts with, the
// control's objectName and its label. Everything that treats the settings alike loops over this table: the
// settings page builds, reads and fills its controls by objectName, CollectSettings and applyOpenedSettings
// copy values between the controls and the model, and `cloudcfg-cli show` prints them.
//
// How a value travels, e.g. the MQTT client ID:
//   the line edit "EditClientIDMQTT" (its text)
//     -> SettingsControls::clientIdMqtt      (the settings page's values(), via the row's `text` member)
//     -> TProjectSettings::MqttBlock.ClientID (CollectSettings: GBK, refused when it does not fit)
//     -> the project file, byte for byte      (ProjectFile.cpp writes the whole block)
//     -> the wire: "AT+DTUID@<ClientID>\r\n"  (device/DownloadPlan.cpp sends the stored bytes as they are)
// Opening a file goes the other way: ProjectFile.cpp reads the block, applyOpenedSettings decodes it into
// SettingsControls, and the settings page's setValues() puts it into the edit.
#include "Model.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <span>

struct SettingsControls;

enum class SettingKind {
    Number, // a u16 of the settings' head, shown in decimal
    Text,   // a fixed-width GBK text of a protocol block, edited in a line edit
    Flag,   // a byte of a protocol block, edited in a check box (0 or 1)
};

struct SettingsField {
    const char *block; // "MqttBlock", "TcpBlock" or "CloudBlock"; empty for the five numbers of the head
    const char *name;  // the field's name in its block: "ClientID"
    SettingKind kind;
    int protocol;                    // the protocol whose block holds the field; -1 for the numbers
    int width;                       // bytes it takes in the file (a text's terminator included)
    const char *initial;             // what the control shows before any project is opened (UTF-8)
    const char *objectName;          // the control's objectName; empty for SerialWord, which four boxes make up
    const char *labelName;           // the objectName of the label in front of the control
    const char *label;               // that label's text (UTF-8)
    bool secret;                     // masked on screen and in `show` unless asked
    std::size_t offset;              // where the value lies in TProjectSettings
    QString SettingsControls::*text; // Text: the control value that holds it
    bool SettingsControls::*flag;    // Flag: the control value that holds it
    int minimum = 0;                 // Number and Flag: the smallest value the window lets the user enter
    int maximum = 0;                 // Number and Flag: the largest
    bool commaAllowed = false;       // Text: sent as a command of its own, not between commas

    // The most GBK bytes a Text holds (its width less the terminator).
    int maxBytes() const { return width - 1; }

    // "SerialWord", "MqttBlock.ClientID": the name `cloudcfg-cli show` prints.
    QString qualifiedName() const;
    // The label as the window shows it, in the language installed.
    QString shownLabel() const;
};

// Every stored setting in file order: the five numbers, then the MQTT, TCP and cloud blocks' fields.
std::span<const SettingsField> settingsFields();

// The row of the control with this objectName, or of this qualified name; null when there is none.
const SettingsField *settingsFieldByObjectName(QStringView objectName);
const SettingsField *settingsFieldByName(QStringView qualifiedName);

// The block name stored for a protocol value ("MqttBlock", ...); empty for a value that stores no block.
QString blockName(quint16 cloudProtocol);

// A field's value as text: numbers and flags in decimal, texts decoded from GBK.
QString settingText(const TProjectSettings &settings, const SettingsField &field);
// Stores text into the field. False, and the field unchanged, when a text has no GBK form or does not fit
// (the bytes after its terminator keep what they held), or a number or flag is no decimal in its range.
bool setSettingText(TProjectSettings &settings, const SettingsField &field, const QString &text);

// What is wrong with text as a value of the field, as the window's controls check it: a number or flag that
// is no whole decimal number or lies outside minimum..maximum, a text GBK cannot hold, longer than
// maxBytes() in GBK, or holding what would change the command it is sent in (a control character; a comma
// unless commaAllowed). Empty when the value is fine. The message names the field by its qualified name.
QString settingValueProblem(const SettingsField &field, const QString &text);

// How a secret (the MQTT password, the device key) is shown wherever it is not needed in the clear.
inline const char *const MaskedSecretText = "******";
// s with every non-empty secret replaced by MaskedSecretText.
TProjectSettings withSecretsMasked(const TProjectSettings &s);

// The settings controls as the window starts: every panel's edits with their initial texts.
SettingsControls initialControls();

// The control value a Text or Flag row stands for, as text ("0"/"1" for a flag); empty for a number.
QString controlText(const SettingsControls &controls, const SettingsField &field);
// Sets the control value of a Text or Flag row (a flag is set by any text other than "0" or empty).
void setControlText(SettingsControls &controls, const SettingsField &field, const QString &text);
