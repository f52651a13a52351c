#pragma once
// The main window's table of settings controls: for each row of the settings table the control that edits
// it (its objectName) and the label in front of it. The settings page builds its controls from this table
// and stores what each one holds straight into its row of the project's settings.
#include "SettingsFields.h"

#include <QString>
#include <QStringView>

#include <span>

// A row of the settings table with what the window adds: the control that edits it.
struct SettingsFieldControl : SettingsField {
    const char *objectName = ""; // the control's objectName; empty for SerialWord, which four boxes make up
    const char *labelName = "";  // the objectName of the label in front of the control
    const char *label = "";      // that label's text (UTF-8)

    // The label as the window shows it, in the language installed.
    QString shownLabel() const;
};

// Every row of the settings table with its control, in the table's order.
std::span<const SettingsFieldControl> settingsFieldControls();
// The row of the control with this objectName; null when there is none.
const SettingsFieldControl *settingsFieldByObjectName(QStringView objectName);
// The control of a row of the settings table.
const SettingsFieldControl &controlOf(const SettingsField &field);
