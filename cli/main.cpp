// cloudcfg-cli: the program's core without windows, for scripts, review and batch provisioning.
#include "AboutText.h"
#include "Cli.h"
#include "FileSizeLimit.h"
#include "Language.h"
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

const char *const ToolHelp =
    "Usage: cloudcfg-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
    "\n"
    "The configuration tool without windows: reads project files (.cloudv2), writes the cloud variable\n"
    "workbook and configures gateways over a serial port, with the same code as the program.\n"
    "\n"
    "Commands:\n"
    "  show FILE [--json] [--reveal-secrets]  the settings and the variables of a project file\n"
    "  commands FILE [--reveal-secrets]       the exact bytes a download of FILE sends\n"
    "  export FILE OUT.xlsx                   the cloud variable workbook\n"
    "  export-variables FILE OUT.xlsx|OUT.csv the variable table as a spreadsheet\n"
    "  import-variables FILE IN.xlsx|IN.csv [--append]\n"
    "                                         replaces (or adds to) the variable table of FILE\n"
    "  lint FILE [--json]                     problems of the variable table as a whole\n"
    "  map MAP FILE [--format iobroker|ha|template] [--addresses offset|one-based|auto] [--area AREA]\n"
    "      [--station N] [--only REGEX] [--dry-run] [--json]\n"
    "                                         adds the readable rows of a published register map to FILE\n"
    "  template list|save|insert ...          own templates of variables in the program's data folder\n"
    "  ports                                  the serial ports present\n"
    "  new FILE [--protocol mqtt|tcp|cloud]   a new project file with the program's defaults\n"
    "  set FILE KEY=VALUE...                  changes settings of a project file\n"
    "  download FILE --port PORT [--enter-config] [--reboot] [--strict]\n"
    "                                         downloads FILE's configuration to the gateway on PORT;\n"
    "                                         several --port, --ports-from or --devices: many at once\n"
    "  enter-config --port PORT [--serial S]  puts the gateway into configuration mode\n"
    "  reboot --port PORT [--serial S]        restarts the gateway\n"
    "  info --port PORT [--serial S]          the gateway's version information\n"
    "  csq --port PORT [--serial S]           the gateway's signal strength, read as dBm and a word\n"
    "  at --port PORT [--serial S] COMMAND    sends one AT command, prints the answer\n"
    "  read FILE --port PORT [--json] [--watch SECONDS]\n"
    "                                         reads FILE's variables straight from the PLC (Modbus RTU)\n"
    "  scan --port PORT [--file FILE] [--stations 1,2|all] [--json]\n"
    "                                         finds the PLC's serial line and stations\n"
    "  write FILE --port PORT NAME=VALUE...   writes test values into the PLC and reads them back\n"
    "  peek --port PORT --station S --area 4X --address A --count N [--json]\n"
    "                                         registers (or bits) of the PLC decoded every way\n"
    "  records [--since DATE] [--port P] [--device TEXT] [--csv|--json] [--record-db DB]\n"
    "                                         the provisioning record: every download, newest first\n"
    "  report FILE OUT.pdf                    the commissioning report of FILE as a PDF\n"
    "  station FILE --devices SHEET --slot PATH_OR_GLOB...\n"
    "                                         a production station: every unit plugged in gets its own row\n"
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

struct Command {
    const char *name;
    int (*run)(const QStringList &args);
};

const Command Commands[] = {
    {"new", cli::runNew},
    {"set", cli::runSet},
    {"show", cli::runShow},
    {"commands", cli::runCommands},
    {"export", cli::runExport},
    {"export-variables", cli::runExportVariables},
    {"import-variables", cli::runImportVariables},
    {"lint", cli::runLint},
    {"map", cli::runMap},
    {"template", cli::runTemplate},
    {"ports", cli::runPorts},
    {"download", cli::runDownload},
    {"enter-config", cli::runEnterConfig},
    {"reboot", cli::runReboot},
    {"info", cli::runInfo},
    {"csq", cli::runSignal},
    {"at", cli::runAt},
    {"read", cli::runRead},
    {"scan", cli::runScan},
    {"write", cli::runWrite},
    {"peek", cli::runPeek},
    {"records", cli::runRecords},
    {"report", cli::runReport},
    {"station", cli::runStation},
};

// The report lays its text out with fonts, which takes a QGuiApplication: it comes from the report's own
// library, loaded for that command alone. Every other command runs in a QCoreApplication and loads no Qt GUI.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    bool report = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0) {
            ++i;
            continue;
        }
        // the station draws its labels with the same fonts
        report = std::strcmp(argv[i], "report") == 0 || std::strcmp(argv[i], "station") == 0;
        break;
    }
    if (report) {
        cli::loadReportModule(argv[0]);
        QString error; // said by the report command, after its arguments are read
        if (const ReportModule *module = cli::reportModule(&error))
            return std::unique_ptr<QCoreApplication>(module->makeApplication(argc, argv));
    }
    return std::make_unique<QCoreApplication>(argc, argv);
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
        return cli::printOut(QString::fromUtf8(ToolHelp)) ? cli::Done : cli::Unusable;
    }
    if (name == QLatin1String("--version")) {
        if (!args.isEmpty())
            return cli::usageError(QString(), QStringLiteral("unexpected argument %1").arg(args.first()));
        const bool printed = cli::printOut(versionLine(QStringLiteral("cloudcfg-cli")) + QLatin1Char('\n'));
        return printed ? cli::Done : cli::Unusable;
    }
    for (const Command &command : Commands)
        if (name == QLatin1String(command.name))
            return command.run(args);
    return cli::usageError(QString(), QStringLiteral("unknown command %1").arg(name));
}
