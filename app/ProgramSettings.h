#pragma once
// The program's own settings between runs (recent files, the last port and folders). Always an INI file in
// the user's settings folder, also on Windows, so that tests can move it with QSettings::setPath.
#include <QSettings>

class ProgramSettings : public QSettings {
public:
    ProgramSettings() : QSettings(QSettings::IniFormat, QSettings::UserScope, Organization, Application) {}

    static constexpr const char *Organization = "cloudcfg";
    static constexpr const char *Application = "cloudcfg";
};
