// Output, argument parsing and the opened project shared by the commands.
#include "Cli.h"

#include "CellText.h"

#include "SecretMask.h"

#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "SettingsFields.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

namespace cli {

bool writeOut(const QByteArray &bytes)
{
    const bool written =
        (bytes.isEmpty() || std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())) &&
        std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written)
        printErr(QStringLiteral("cannot write to standard output"));
    return written;
}

bool printOut(const QString &text)
{
    return writeOut(text.toUtf8());
}

void printErr(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString Arguments::value(const QString &option, const QString &fallback) const
{
    for (const auto &v : values)
        if (v.first == option)
            return v.second;
    return fallback;
}

QStringList Arguments::allValues(const QString &option) const
{
    QStringList all;
    for (const auto &v : values)
        if (v.first == option)
            all << v.second;
    return all;
}

bool Arguments::hasValue(const QString &option) const
{
    for (const auto &v : values)
        if (v.first == option)
            return true;
    return false;
}

int usageError(const QString &command, const QString &problem)
{
    const QString tool = QStringLiteral("cloudcfg-cli");
    printErr(QStringLiteral("%1: %2").arg(command.isEmpty() ? tool : tool + QLatin1Char(' ') + command, problem));
    printErr(command.isEmpty() ? QStringLiteral("Run \"cloudcfg-cli --help\" for the commands.")
                               : QStringLiteral("Run \"cloudcfg-cli %1 --help\" for its usage.").arg(command));
    return Unusable;
}

namespace {

// The options of a command as QCommandLineParser knows them: --help (-h), the flags (--verbose with -v)
// and the options that take a value.
QList<QCommandLineOption> commandOptions(const Syntax &syntax)
{
    QList<QCommandLineOption> options{QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")})};
    for (const QString &flag : syntax.flags) {
        if (flag == QLatin1String("verbose"))
            options << QCommandLineOption(QStringList{QStringLiteral("v"), flag});
        else
            options << QCommandLineOption(flag);
    }
    for (const QString &option : syntax.valueOptions)
        options << QCommandLineOption(option, QString(), QStringLiteral("value"));
    return options;
}

// The parser's complaint in the tool's words: the option as it was typed.
QString parseProblem(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().first();
        const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        return QStringLiteral("unknown option %1%2").arg(dashes, name);
    }
    // A value the parser could not place: a missing value, or one given to a flag. The parser names the
    // option between quotes.
    const QString error = parser.errorText();
    const QString option = error.section(QLatin1Char('\''), 1, 1);
    if (error.startsWith(QLatin1String("Missing value after")))
        return QStringLiteral("%1 needs a value").arg(option);
    if (error.startsWith(QLatin1String("Unexpected value after")))
        return QStringLiteral("%1 takes no value").arg(option);
    return error;
}

} // namespace

bool parse(const Syntax &syntax, const QStringList &args, Arguments &parsed, const SyntaxExtras &extras)
{
    parsed = Arguments{};
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(commandOptions(syntax));
    // The parser wants the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("cloudcfg-cli")} + args)) {
        usageError(syntax.command, parseProblem(parser));
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parsed.flags << QStringLiteral("help");
    for (const QString &flag : syntax.flags)
        if (parser.isSet(flag))
            parsed.flags << flag;
    for (const QString &option : syntax.valueOptions) {
        const QStringList values = parser.values(option);
        if (values.size() > 1 && !extras.repeatableOptions.contains(option)) {
            usageError(syntax.command, QStringLiteral("--%1 given twice").arg(option));
            return false;
        }
        for (const QString &value : values)
            parsed.values.append({option, value});
    }
    parsed.positional = parser.positionalArguments();
    if (parsed.has(QStringLiteral("help")))
        return true;
    const bool countOk = extras.morePositional ? parsed.positional.size() >= syntax.positionalCount
                                               : parsed.positional.size() == syntax.positionalCount;
    if (!countOk) {
        usageError(syntax.command,
                   parsed.positional.size() < syntax.positionalCount
                       ? QStringLiteral("missing argument")
                       : QStringLiteral("unexpected argument %1").arg(parsed.positional.at(syntax.positionalCount)));
        return false;
    }
    return true;
}

int prepare(const Syntax &syntax, const QStringList &args, Arguments &parsed, const SyntaxExtras &extras)
{
    if (!parse(syntax, args, parsed, extras))
        return Unusable;
    if (parsed.has(QStringLiteral("help")))
        return printOut(syntax.help) ? Done : Unusable;
    for (const QString &option : syntax.requiredValues) {
        if (!parsed.hasValue(option))
            return usageError(syntax.command, QStringLiteral("--%1 is required").arg(option));
    }
    return GoOn;
}

int prepareWithProject(const Syntax &syntax, const QStringList &args, Arguments &parsed,
                       std::unique_ptr<OpenedProject> &project, const SyntaxExtras &extras)
{
    if (const int early = prepare(syntax, args, parsed, extras); early != GoOn)
        return early;
    project = openProject(parsed.positional.at(0));
    return project ? GoOn : Unusable;
}

std::unique_ptr<OpenedProject> openProject(const QString &path)
{
    auto project = std::make_unique<OpenedProject>();
    const projectfile::Result result = projectfile::readFile(path, project->stored, project->table);
    if (!result.ok()) {
        printErr(result.message);
        return nullptr;
    }
    // The panels of the other protocols start as the window's do, so a `set` that changes the protocol
    // finds them as the window would show them.
    project->shown = openedSettings(project->stored, initialSettings());
    return project;
}

QString escapeField(const QString &text)
{
    return celltext::escapedField(text);
}

} // namespace cli
