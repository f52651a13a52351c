// The entry point of the library of the commands that write spreadsheets.
#include "Cli.h"
#include "CommandModule.h"

#include "Version.h"

namespace {

constexpr ModuleCommand Commands[] = {
    {"export", cli::runExport},
    {"export-variables", cli::runExportVariables},
};

int run(const char *command, const QStringList &args)
{
    return runNamedCommand(Commands, command, args);
}

const CommandModule Module{CloudcfgVersion, run};

} // namespace

extern "C" Q_DECL_EXPORT const CommandModule *cloudcfgCommandModule()
{
    return &Module;
}
