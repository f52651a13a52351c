#pragma once
// The program's own settings between runs, shared by cloudcfg and cloudcfg-cli: the language, the recent
// files, the last ports and folders, the record's database. One INI file, cloudcfg.ini in the user's settings
// folder, also on Windows (never the registry), so that tests can move it with QSettings::setPath.
#include <QSettings>

class ProgramSettings : public QSettings {
public:
    ProgramSettings() : QSettings(QSettings::IniFormat, QSettings::UserScope, Organization, Application) {}

    static constexpr const char *Organization = "cloudcfg";
    static constexpr const char *Application = "cloudcfg";
};
