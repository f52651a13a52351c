// cloudcfg-cli: the program's core without windows, for scripts, review and batch provisioning.
#include "AboutText.h"
#include "Cli.h"
#include "CommandModule.h"
#include "FileSizeLimit.h"
#include "Language.h"
#include "ModuleLibrary.h"
#include "ReportLibrary.h"
#include "ReportModule.h"

#include <QCoreApplication>

#include <cstring>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef Q_OS_WIN
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The libraries of the commands that need more than Qt Core (CommandModule.h).
constexpr char SerialCommands[] = CLOUDCFG_SERIAL_MODULE_FILE;
constexpr char WorkbookCommands[] = CLOUDCFG_WORKBOOK_MODULE_FILE;
constexpr char MapCommands[] = CLOUDCFG_MAPS_MODULE_FILE;

// Every command of the tool, written once: main() dispatches on it, the tool's help lists it (and the tests
// that hold each command's help against the manual page take the commands from that list).
struct Command {
    const char *name;
    const char *operands;                // what follows the name in the help's list; a line end continues it
    const char *summary;                 // what the command does, as the list says it; a line end continues it
    int (*run)(const QStringList &args); // in the program itself, or
    const char *library = nullptr;       // the library that runs it
    bool drawsText = false;              // lays text out with fonts (the report, the station's labels): needs Qt GUI
};

constexpr Command Commands[] = {
    {"show", "FILE [--json] [--reveal-secrets]", "the settings and the variables of a project file", cli::runShow},
    {"commands", "FILE [--reveal-secrets]", "the exact bytes a download of FILE sends", cli::runCommands},
    {"export", "FILE OUT.xlsx", "the cloud variable workbook", nullptr, WorkbookCommands},
    {"export-variables", "FILE OUT.xlsx|OUT.csv", "the variable table as a spreadsheet", nullptr, WorkbookCommands},
    {"import-variables", "FILE IN.xlsx|IN.csv [--append]", "replaces (or adds to) the variable table of FILE",
     cli::runImportVariables},
    {"lint", "FILE [--json]", "problems of the variable table as a whole", cli::runLint},
    {"map",
     "MAP FILE [--format iobroker|ha|template] [--addresses offset|one-based|auto] [--area AREA]\n"
     "[--station N] [--only REGEX] [--dry-run] [--json]",
     "adds the readable rows of a published register map to FILE", nullptr, MapCommands},
    {"template", "list|save|insert ...", "own templates of variables in the program's data folder", nullptr,
     MapCommands},
    {"ports", "", "the serial ports present", nullptr, SerialCommands},
    {"new", "FILE [--protocol mqtt|tcp|cloud]", "a new project file with the program's defaults", cli::runNew},
    {"set", "FILE KEY=VALUE...", "changes settings of a project file", cli::runSet},
    {"download", "FILE --port PORT [--enter-config] [--reboot] [--strict]",
     "downloads FILE's configuration to the gateway on PORT;\n"
     "several --port, --ports-from or --devices: many at once",
     nullptr, SerialCommands},
    {"enter-config", "--port PORT [--serial S]", "puts the gateway into configuration mode", nullptr, SerialCommands},
    {"reboot", "--port PORT [--serial S]", "restarts the gateway", nullptr, SerialCommands},
    {"info", "--port PORT [--serial S]", "the gateway's version information", nullptr, SerialCommands},
    {"csq", "--port PORT [--serial S]", "the gateway's signal strength, read as dBm and a word", nullptr,
     SerialCommands},
    {"at", "--port PORT [--serial S] COMMAND", "sends one AT command, prints the answer", nullptr, SerialCommands},
    {"read", "FILE --port PORT [--json] [--watch SECONDS]", "reads FILE's variables straight from the PLC (Modbus RTU)",
     nullptr, SerialCommands},
    {"scan", "--port PORT [--file FILE] [--stations 1,2|all] [--json]", "finds the PLC's serial line and stations",
     nullptr, SerialCommands},
    {"write", "FILE --port PORT NAME=VALUE...", "writes test values into the PLC and reads them back", nullptr,
     SerialCommands},
    {"peek", "--port PORT --station S --area 4X --address A --count N [--json]",
     "registers (or bits) of the PLC decoded every way", nullptr, SerialCommands},
    {"records", "[--since DATE] [--port P] [--device TEXT] [--csv|--json] [--record-db DB]",
     "the provisioning record: every download, newest first", nullptr, SerialCommands},
    {"report", "FILE OUT.pdf", "the commissioning report of FILE as a PDF", nullptr, SerialCommands, true},
    {"station", "FILE --devices SHEET --slot PATH_OR_GLOB...",
     "a production station: every unit plugged in gets its own row", nullptr, SerialCommands, true},
};

const Command *commandNamed(const char *name)
{
    for (const Command &command : Commands)
        if (std::strcmp(command.name, name) == 0)
            return &command;
    return nullptr;
}

const char *const ToolHelpStart =
    "Usage: cloudcfg-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
    "\n"
    "The configuration tool without windows: reads project files (.cloudv2), writes the cloud variable\n"
    "workbook and configures gateways over a serial port, with the same code as the program.\n"
    "\n"
    "Commands:\n";

const char *const ToolHelpEnd =
    "\n"
    "The commands that talk to a gateway take --log FILE (the traffic log, one record a line) and -v\n"
    "(the same records on standard error as they happen); download stops after the command in flight on\n"
    "Ctrl+C (exit status 130).\n"
    "\n"
    "  --version                              the version of the tool\n"
    "\n"
    "Every command takes --lang zh|en: the language of the messages (else the one chosen in the program's\n"
    "language menu, else the system's).\n"
    "\n"
    "\"cloudcfg-cli COMMAND --help\" describes a command.\n"
    "\n"
    "Results go to standard output, messages to standard error. The MQTT password and the device key are\n"
    "shown as ****** unless --reveal-secrets is given.\n"
    "\n"
    "Exit status: 0 done; 1 the device refused or did not answer; 2 wrong usage, a file that cannot be read\n"
    "or is damaged, a port that cannot be opened.\n";

// The tool's help: the list of the commands made from the table, between the texts around it.
QString toolHelp()
{
    constexpr qsizetype SummaryColumn = 41;
    const QString summaryIndent(SummaryColumn, QLatin1Char(' '));
    QString list;
    for (const Command &command : Commands) {
        const QStringList operands = QString::fromUtf8(command.operands).split(QLatin1Char('\n'));
        const QStringList summary = QString::fromUtf8(command.summary).split(QLatin1Char('\n'));
        QString first = QStringLiteral("  ") + QLatin1String(command.name);
        if (!operands.first().isEmpty())
            first += QLatin1Char(' ') + operands.first();
        list += first;
        for (const QString &more : operands.mid(1))
            list += QStringLiteral("\n      ") + more;
        if (operands.size() == 1 && first.size() < SummaryColumn)
            list += QString(SummaryColumn - first.size(), QLatin1Char(' '));
        else
            list += QLatin1Char('\n') + summaryIndent;
        list += summary.join(QLatin1Char('\n') + summaryIndent) + QLatin1Char('\n');
    }
    return QString::fromUtf8(ToolHelpStart) + list + QString::fromUtf8(ToolHelpEnd);
}

// The report and the station's labels lay their text out with fonts, which takes a QGuiApplication: it comes
// from the report's own library, loaded for those commands alone. Every other command runs in a
// QCoreApplication and loads no Qt GUI.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    bool drawsText = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0) {
            ++i;
            continue;
        }
        const Command *command = commandNamed(argv[i]);
        drawsText = command && command->drawsText;
        break;
    }
    if (drawsText) {
        cli::loadReportModule();
        QString error; // said by the report command, after its arguments are read
        if (const ReportModule *module = cli::reportModule(&error))
            return std::unique_ptr<QCoreApplication>(module->makeApplication(argc, argv));
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Runs a command, from the library that holds it when it is not in the program itself.
int run(const Command &command, const QStringList &args)
{
    if (command.run)
        return command.run(args);
    QString error;
    const CommandModule *module =
        cli::loadModule<CommandModule>(QString::fromUtf8(command.library), CommandModuleEntry, &error);
    if (!module) {
        cli::printErr(error);
        return cli::Unusable;
    }
    const int status = module->run(command.name, args);
    if (status < 0) {
        cli::printErr(QStringLiteral("the library %1 has no command %2")
                          .arg(QString::fromUtf8(command.library), QString::fromUtf8(command.name)));
        return cli::Unusable;
    }
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
#ifdef __GLIBC__
    // A command runs once and ends: memory it frees stays for its next allocations instead of going back to
    // the system to be faulted in again (the workbook writer's compression buffers, one set per part).
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("cloudcfg-cli"));
#ifdef Q_OS_WIN
    // commands writes the exact bytes of the download: no LF may become CR LF on the way.
    _setmode(_fileno(stdout), _O_BINARY);
#endif

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const LanguageOption language = takeLanguageOption(args);
    startInLanguage(language);
    if (!language.error().isEmpty())
        return cli::usageError(QString(), language.error());
    if (args.isEmpty())
        return cli::usageError(QString(), QStringLiteral("no command given"));
    const QString name = args.takeFirst();
    if (name == QLatin1String("-h") || name == QLatin1String("--help") || name == QLatin1String("help")) {
        if (!args.isEmpty())
            return cli::usageError(QString(), QStringLiteral("unexpected argument %1").arg(args.first()));
        return cli::printOut(toolHelp()) ? cli::Done : cli::Unusable;
    }
    if (name == QLatin1String("--version")) {
        if (!args.isEmpty())
            return cli::usageError(QString(), QStringLiteral("unexpected argument %1").arg(args.first()));
        const bool printed = cli::printOut(versionLine(QStringLiteral("cloudcfg-cli")) + QLatin1Char('\n'));
        return printed ? cli::Done : cli::Unusable;
    }
    if (const Command *command = commandNamed(name.toUtf8().constData()))
        return run(*command, args);
    return cli::usageError(QString(), QStringLiteral("unknown command %1").arg(name));
}
