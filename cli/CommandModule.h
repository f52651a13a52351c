#pragma once
// Commands that need libraries the others do without live in libraries of their own, which cloudcfg-cli loads
// for those commands alone, so that a command that only reads or writes a project file starts with Qt Core
// and nothing else: libcloudcfg-serial (the gateway, the PLC and the records: Qt Serial Port, Qt Serial Bus,
// Qt SQL, libcrypto), libcloudcfg-workbook (the .xlsx writer: libxlsxwriter) and libcloudcfg-maps (the
// register maps and own templates: yaml-cpp). Each offers one C entry point, CommandModuleEntry, which
// returns this table.
#include <QStringList>

#include <cstring>

struct CommandModule {
    // The version of the program the library was built with: the loader and the library pass Qt types
    // between them, so they must come from one build.
    const char *version;
    // Runs the command of that name with the arguments that follow it; its exit status.
    int (*run)(const char *command, const QStringList &args);
};

inline constexpr char CommandModuleEntry[] = "cloudcfgCommandModule";

// One command a library offers.
struct ModuleCommand {
    const char *name;
    int (*run)(const QStringList &args);
};

// run of a library's CommandModule: the command named in commands; -1 when the library has no such command.
template <typename Commands> int runNamedCommand(const Commands &commands, const char *name, const QStringList &args)
{
    for (const ModuleCommand &command : commands)
        if (std::strcmp(command.name, name) == 0)
            return command.run(args);
    return -1;
}

// Defines a library's entry point (named as CommandModuleEntry says) over its table of commands, an array of
// ModuleCommand; the file that uses it includes Version.h.
#define CLOUDCFG_COMMAND_MODULE(commands)                                                                              \
    extern "C" Q_DECL_EXPORT const CommandModule *cloudcfgCommandModule()                                              \
    {                                                                                                                  \
        static const CommandModule module{CloudcfgVersion, [](const char *name, const QStringList &args) {             \
                                              return runNamedCommand(commands, name, args);                            \
                                          }};                                                                          \
        return &module;                                                                                                \
    }
