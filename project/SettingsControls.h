#pragma once
// The values of the main window's settings controls, without the widgets, and the copy of those values
// into the project settings (CollectSettings). The window reads its controls into SettingsControls and
// hands them here, so the rule lives in one place that tests and the command-line tool share. Which member
// stands for which stored field and control is said once, in SettingsFields.h.
#include "Model.h"

#include <QString>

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

// Copies the controls into the settings: SerialWord, the three numbers (truncated toward zero, low 16 bits),
// CloudProtocol, and only the selected protocol's block (its fields as SettingsFields.h describes them).
void CollectSettings(const SettingsControls &controls, TProjectSettings &settings);

// A number as the settings store it: truncated toward zero and kept to its low 16 bits.
quint16 toU16(double value);
