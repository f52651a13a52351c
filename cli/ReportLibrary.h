#pragma once
// Where cloudcfg-cli finds the commissioning report's library (record/ReportModule.h). main() loads it before
// the application is made, and only for the report command.
#include <QString>

struct ReportModule;

namespace cli {

// Loads the library from the program's own folder (the build tree) or from where the package installs it
// beside the program; argv0 is the program's first argument. Remembers what it found for reportModule().
void loadReportModule(const char *argv0);

// The library loadReportModule() loaded; nullptr with *error when it was not loaded or is unusable.
const ReportModule *reportModule(QString *error);

} // namespace cli
