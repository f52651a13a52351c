#pragma once
// The values of the main window's settings controls, without the widgets, and how they map to the model:
// which control (by objectName) and which member of SettingsControls stands for each row of the settings
// table, the copy of the values into the project settings (CollectSettings) and back (applyOpenedSettings).
// The window reads its controls into SettingsControls and hands the core the settings made of them.
#include "Model.h"
#include "SettingsFields.h"

#include <QString>
#include <QStringView>

#include <span>

class ProjectDocument;

struct SettingsControls {
    // PLC-side serial boxes: item indexes (-1 = no selected item) and the texts they show.
    int baudIndex = 0;
    int dataBitsIndex = 1;
    int parityIndex = 0;
    int stopBitsIndex = 0;
    QString baudText = QStringLiteral("9600");
    QString dataBitsText = QStringLiteral("8");
    QString stopBitsText = QStringLiteral("1");

    double replyWait = 100;       // RzSpinEditComInt
    double commandInterval = 200; // RzSpinEditIInt
    double uploadPeriod = 8;      // RzSpinEdit1
    QString uploadPeriodText = QStringLiteral("8");

    int protocolIndex = 0; // ComboBoxNetChOneNETProt, -1 = no selected item

    // PanelMQTT
    QString hartStepMqtt, addrMqtt, portMqtt, userMqtt, pswMqtt, getMesMqtt, sendMesMqtt, clientIdMqtt, getMesReqMqtt;
    // PanelTCP
    QString hartTcp, hartStepTcp, addrTcp, portTcp, regPagTcp;
    bool regEnabledTcp = false;
    // PanelZTY
    QString addrZty, portZty, deviceIdZty, pswZty;
};

// A row of the settings table with what the window adds: the control that edits it.
struct SettingsFieldControl : SettingsField {
    const char *objectName = "";       // the control's objectName; empty for SerialWord, which four boxes make up
    const char *labelName = "";        // the objectName of the label in front of the control
    const char *label = "";            // that label's text (UTF-8)
    QString SettingsControls::*text{}; // Text: the control value that holds it
    bool SettingsControls::*flag{};    // Flag: the control value that holds it

    // The label as the window shows it, in the language installed.
    QString shownLabel() const;
};

// Every row of the settings table with its control, in the table's order.
std::span<const SettingsFieldControl> settingsFieldControls();
// The row of the control with this objectName; null when there is none.
const SettingsFieldControl *settingsFieldByObjectName(QStringView objectName);
// The control of a row of the settings table.
const SettingsFieldControl &controlOf(const SettingsField &field);

// Copies the controls into the settings: SerialWord, the three numbers (truncated toward zero, low 16 bits),
// CloudProtocol, and only the selected protocol's block (its fields as the settings table describes them).
void CollectSettings(const SettingsControls &controls, TProjectSettings &settings);
// The same into the project document's settings; a difference marks the project modified.
void collectSettingsInto(const SettingsControls &controls, ProjectDocument &document);

// The settings as the controls show them: the numbers as CollectSettings stores them and every panel's
// fields, those of the protocols not selected too (a text that does not fit its field is left empty).
TProjectSettings settingsShownBy(const SettingsControls &controls);

// A number as the settings store it: truncated toward zero and kept to its low 16 bits.
quint16 toU16(double value);

// The settings controls as the window starts: every panel's edits with their initial texts.
SettingsControls initialControls();

// The control value a Text or Flag row stands for, as text ("0"/"1" for a flag); empty for a number.
QString controlText(const SettingsControls &controls, const SettingsField &field);
// Sets the control value of a Text or Flag row (a flag is set by any text other than "0" or empty).
void setControlText(SettingsControls &controls, const SettingsField &field, const QString &text);

// Fills c with what the controls show once s has been opened:
//  - the serial boxes from SerialWord (indexes and the texts baudText, dataBitsText, stopBitsText); an index
//    that names no item of its box selects the box's initial item ("9600", "8", "NONE", "1"), for the
//    reason given in OpenedSettings.h;
//  - protocolIndex = CloudProtocol, or -1 (no selected item) for a value other than 0, 1, 2;
//  - replyWait, commandInterval (the stored interval, not twice the wait) and uploadPeriod with
//    uploadPeriodText as the spin box shows it, brought into 8..3000;
//  - the edits of the stored protocol's panel, decoded from GBK, and for TCP regEnabledTcp.
// The panels of the other protocols (all three when no block is stored) keep the values c had.
void applyOpenedSettings(const TProjectSettings &s, SettingsControls &c);
