// commands: the bytes a project file becomes on the wire, without a device.
#include "Cli.h"

#include "DownloadPlan.h"

#include <QCoreApplication>

namespace cli {

namespace {

const char *const CommandsHelp =
    "Usage: cloudcfg-cli commands FILE [--reveal-secrets]\n"
    "\n"
    "Writes to standard output the exact bytes a download of the project file FILE sends right after the\n"
    "program opened it with nothing changed: every command in order, GBK, each ending in CR LF.\n"
    "A project that cannot be downloaded (no valid protocol, an invalid register type) is refused with the\n"
    "program's message and exit status 2.\n";

} // namespace

int runCommands(const QStringList &args)
{
    const QCommandLineOption revealSecrets(
        QStringLiteral("reveal-secrets"),
        QStringLiteral("Write the MQTT password and the device key instead of ******."));
    CommandLine line(QStringLiteral("commands"), QString::fromUtf8(CommandsHelp));
    line.add(revealSecrets);
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    // Whether the project can be sent at all is judged on its real texts (a comma in a secret refuses it).
    const DownloadPlan real = buildDownloadPlan(project->shown, project->table);
    if (!real.ok()) {
        printErr(real.refusal);
        return Unusable;
    }
    // The secrets are masked in the settings the plan is built from, never searched for in its bytes.
    const DownloadPlan plan =
        line.isSet(revealSecrets) ? real : buildDownloadPlan(withSecretsMasked(project->shown), project->table);
    return writeOut(plan.bytes()) ? Done : Unusable;
}

} // namespace cli
