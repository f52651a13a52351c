// The entry point of the library of the commands that write spreadsheets.
#include "Cli.h"
#include "CommandModule.h"

#include "Version.h"

namespace {

constexpr ModuleCommand Commands[] = {
    {"export", cli::runExport},
    {"export-variables", cli::runExportVariables},
};

} // namespace

CLOUDCFG_COMMAND_MODULE(Commands)
