#pragma once
// Settings changed by name, as `cloudcfg-cli set` and the devices sheet of a batch download change them:
// KEY=VALUE with the keys `cloudcfg-cli show` prints (SerialWord, UploadPeriod, ..., MqttBlock.ClientID, ...)
// and the PLC serial line by the texts of its boxes (Baud=115200, DataBits=8, Parity=EVEN, StopBits=1).
// The values go into the settings as the window holds them (see openedSettings), as if typed into its
// controls, and the window's rules follow:
// the command interval is twice a reply wait set without it, unticking the registration packet sets it to
// "00". Each value is checked by its row of the settings-field table.
#include "Model.h"

#include <QList>
#include <QString>
#include <QStringList>

struct SettingAssignment {
    QString key;
    QString value;
};

// The PLC serial line's keys, in the order of the boxes.
inline constexpr const char *SerialLineKeys[] = {"Baud", "DataBits", "Parity", "StopBits"};

// Every key that can be set: the qualified names of the settings-field table, then the serial line's keys.
QStringList settingKeys();
bool isSettingKey(const QString &key);

// Splits "KEY=VALUE" at its first '='. False (and a message in *problem) when there is no '=' or no key.
bool parseAssignment(const QString &text, SettingAssignment *assignment, QString *problem);

// What is wrong with one value for its key (unknown key, not a whole number, out of range, not GBK, too
// long, not an item of its box); empty when it is fine.
QString assignmentProblem(const SettingAssignment &assignment);

// Applies the assignments to settings (as the window holds them: every block filled) in the order of
// settingKeys() (so a command interval given along with a reply wait is kept). Every problem is returned,
// one message each: the values' own, a key given twice, a block field of a protocol other than the one the
// settings end with (the file would not keep it), a registration packet while its check box stays unticked.
// The settings are changed only when there is none.
QStringList applyAssignments(TProjectSettings &settings, const QList<SettingAssignment> &assignments);
