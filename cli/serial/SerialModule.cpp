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

} // namespace

CLOUDCFG_COMMAND_MODULE(Commands)
