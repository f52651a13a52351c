#pragma once
// Where cloudcfg-cli finds the libraries it loads for some commands alone (CommandModule.h, and the report's,
// record/ReportModule.h): beside the program in the build tree, in lib/cloudcfg once installed. Only these two
// places, both fixed relative to the program: never the working folder or a search path, so what runs is what
// was installed with the program.
#include <QString>

namespace cli {

// Loads the library fileName and calls its entry point, which returns a table whose version (versionOf) must
// be this program's. The table, or nullptr with *error saying why. A library once loaded stays loaded; a
// second call for it returns the same table.
const void *loadModuleTable(const QString &fileName, const char *entry, const char *(*versionOf)(const void *table),
                            QString *error);

template <typename Table> const Table *loadModule(const QString &fileName, const char *entry, QString *error)
{
    return static_cast<const Table *>(loadModuleTable(
        fileName, entry, [](const void *table) { return static_cast<const Table *>(table)->version; }, error));
}

} // namespace cli
