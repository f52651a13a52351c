// The entry point of the library of the commands that read register maps and own templates into a project.
#include "Cli.h"
#include "CommandModule.h"

#include "Version.h"

namespace {

constexpr ModuleCommand Commands[] = {
    {"map", cli::runMap},
    {"template", cli::runTemplate},
};

} // namespace

CLOUDCFG_COMMAND_MODULE(Commands)
