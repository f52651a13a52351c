// The entry point of the library of the commands that talk to a gateway or a PLC, or read the records.
#include "Cli.h"
#include "CommandModule.h"

#include "Version.h"

namespace {

constexpr ModuleCommand Commands[] = {
    {"ports", cli::runPorts},   {"download", cli::runDownload}, {"enter-config", cli::runEnterConfig},
    {"reboot", cli::runReboot}, {"info", cli::runInfo},         {"csq", cli::runSignal},
    {"at", cli::runAt},         {"read", cli::runRead},         {"scan", cli::runScan},
    {"write", cli::runWrite},   {"peek", cli::runPeek},         {"records", cli::runRecords},
    {"report", cli::runReport}, {"station", cli::runStation},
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
