// cloudcfg-cli's option handling across the commands: each usage problem told in the tool's words with exit
// status 2, the forms of an option that are accepted, and every command's help held against the manual page.
#include "RunCli.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The commands the tool's help lists, in its order.
QStringList listedCommands()
{
    const CliRun tool = runCli({QStringLiteral("--help")});
    EXPECT_EQ(tool.exitCode, 0) << tool;
    const QString list = tool.outText().section(QStringLiteral("Commands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    QStringList commands;
    static const QRegularExpression entry(QStringLiteral("^  ([a-z][a-z-]*)"), QRegularExpression::MultilineOption);
    for (auto it = entry.globalMatch(list); it.hasNext();)
        commands << it.next().captured(1);
    return commands;
}

QString manualPage()
{
    QFile file(QStringLiteral(CLOUDCFG_TEST_DATA "/../../packaging/man/cloudcfg-cli.1"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
}

struct UsageCase {
    QStringList args;
    QString problem; // the first line on standard error after "cloudcfg-cli COMMAND: "
};

} // namespace

TEST(CliOptions, UsageProblemsAreToldInTheToolsWords)
{
    const QString file = dataFile("tcp_three.cloudv2");
    const QString port = QStringLiteral("/dev/cloudcfg-no-such-port");
    const QList<UsageCase> cases{
        // an unknown option, as it was typed
        {{"show", file, "--xml"}, "unknown option --xml"},
        {{"show", "-j", file}, "unknown option -j"},
        {{"csq", "--port", port, "--baud", "9600"}, "unknown option --baud"},
        // a missing value
        {{"read", file, "--port"}, "--port needs a value"},
        {{"peek", "--port", port, "--station", "1", "--area", "4X", "--address", "0", "--count"},
         "--count needs a value"},
        {{"map", "a.tsv", file, "-format"}, "-format needs a value"},
        // a value given to an option that takes none
        {{"lint", file, "--json=yes"}, "--json takes no value"},
        {{"download", file, "--port", port, "--strict=1"}, "--strict takes no value"},
        {{"ports", "--help=1"}, "--help takes no value"},
        // an option given twice that is taken once
        {{"scan", "--port", port, "--port", port}, "--port given twice"},
        {{"records", "--since", "2024-01-01", "--since", "2024-02-01"}, "--since given twice"},
        // too few or too many positional arguments
        {{"export", file}, "missing argument"},
        {{"set", file}, "missing argument"},
        {{"write", file, "--port", port}, "missing argument"},
        {{"show", file, file}, "unexpected argument " + file},
        {{"ports", "extra"}, "unexpected argument extra"},
        {{"at", "--port", port}, "missing argument"},
        {{"template", "insert", "only-a-name"}, "missing argument"},
        // a required option missing
        {{"peek", "--port", port, "--station", "1", "--area", "4X", "--address", "0"}, "--count is required"},
        {{"station", file, "--devices", "units.csv"}, "--slot is required"},
        {{"info"}, "--port is required"},
        // the option's own checks
        {{"csq", "--port", port, "--serial", "9600,N,8"}, "--serial takes four fields, e.g. 9600,N,8,1"},
        {{"scan", "--port", port, "--answer-time", "x"}, "--answer-time takes milliseconds from 0 to 10000"},
    };
    for (const UsageCase &c : cases) {
        const CliRun run = runCli(c.args);
        const std::string what = c.args.join(' ').toStdString();
        ASSERT_TRUE(run.finished) << what << "\n" << run;
        EXPECT_EQ(run.exitCode, 2) << what << "\n" << run;
        EXPECT_TRUE(run.out.isEmpty()) << what << "\n" << run;
        const QString command =
            c.args.first() == QLatin1String("template") ? QStringLiteral("template ") + c.args.at(1) : c.args.first();
        // Qt's own note about its runtime folder may come first where the command loads Qt GUI.
        QStringList lines = run.errText().split(QLatin1Char('\n'));
        lines.removeIf([](const QString &l) { return l.startsWith(QLatin1String("QStandardPaths: ")); });
        EXPECT_EQ(lines.value(0), QStringLiteral("cloudcfg-cli %1: %2").arg(command, c.problem)) << what << "\n" << run;
        EXPECT_EQ(lines.value(1), QStringLiteral("Run \"cloudcfg-cli %1 --help\" for its usage.").arg(command))
            << what << "\n"
            << run;
    }
}

TEST(CliOptions, EveryFormOfAnOptionIsAccepted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dataFile("tcp_three.cloudv2");
    const CliRun usual = runCli({QStringLiteral("show"), QStringLiteral("--json"), file});
    ASSERT_EQ(usual.exitCode, 0) << usual;
    // A single dash word is the long option; "--" ends the options.
    for (const QStringList &args : QList<QStringList>{{"show", "-json", file}, {"show", "--json", "--", file}}) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << "\n" << run;
        EXPECT_EQ(run.out, usual.out) << args.join(' ').toStdString();
    }
    // A value after "=", and a value that starts with a dash is still the option's value.
    const QString made = dir.filePath(QStringLiteral("made.cloudv2"));
    const CliRun created = runCli({QStringLiteral("new"), made, QStringLiteral("--protocol=tcp")});
    ASSERT_EQ(created.exitCode, 0) << created;
    const CliRun shown = runCli({QStringLiteral("show"), made});
    EXPECT_TRUE(shown.outText().contains(QStringLiteral("CloudProtocol\t1\n"))) << shown;
    const CliRun dashValue = runCli({QStringLiteral("new"), made, QStringLiteral("--force"),
                                     QStringLiteral("--protocol"), QStringLiteral("--json")});
    EXPECT_EQ(dashValue.exitCode, 2) << dashValue;
    EXPECT_TRUE(dashValue.errText().startsWith(
        QStringLiteral("cloudcfg-cli new: --protocol takes mqtt, tcp or cloud, not --json\n")))
        << dashValue;
}

TEST(CliOptions, EveryCommandsHelpListsItsOptionsAndTheManualDescribesThem)
{
    const QStringList commands = listedCommands();
    for (const char *known : {"show", "map", "template", "download", "at", "scan", "peek", "records", "station"})
        EXPECT_TRUE(commands.contains(QLatin1String(known))) << known << " " << commands.join(' ').toStdString();
    EXPECT_EQ(commands.size(), 24) << commands.join(' ').toStdString();
    const QString manual = manualPage();
    static const QRegularExpression optionName(QStringLiteral("--[a-z][a-z-]*"));
    for (const QString &command : commands) {
        const CliRun help = runCli({command, QStringLiteral("--help")});
        ASSERT_EQ(help.exitCode, 0) << help;
        const QString text = help.outText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Usage: cloudcfg-cli ") + command)) << help;
        const QString options = text.section(QStringLiteral("\nOptions:\n"), 1);
        // The options list ends with --help, which every command takes.
        const QString last = options.section(QLatin1Char('\n'), -2, -2);
        EXPECT_TRUE(last.startsWith(QStringLiteral("  -h, --help ")) &&
                    last.endsWith(QStringLiteral("Show this help.")))
            << help;
        for (auto it = optionName.globalMatch(text); it.hasNext();) {
            const QString option = it.next().captured();
            EXPECT_TRUE(manual.contains(option))
                << "cloudcfg-cli.1 does not describe " << option.toStdString() << " of " << command.toStdString();
        }
    }
}
