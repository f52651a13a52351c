#pragma once
// The commissioning report's library (record/ReportModule.h) as cloudcfg-cli finds it (ModuleLibrary.h).
// main() loads it before the application is made, and only for the commands that draw text.
#include <QString>

struct ReportModule;

namespace cli {

// Loads the library and remembers what it found for reportModule().
void loadReportModule();

// The report's library; nullptr with *error when it cannot be loaded or is unusable. Loads it when
// loadReportModule() was not called in this part of the program (a command library asks for it after main()
// loaded it: the second load finds the library already there).
const ReportModule *reportModule(QString *error);

} // namespace cli
