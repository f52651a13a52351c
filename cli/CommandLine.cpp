/*
 * Checks and reads one command's arguments, then builds its help text. parse() runs in a fixed
 * order: firstProblem() scans the raw arguments in the tool's own words, then the help option and
 * every added option are registered with QCommandLineParser, which reads the arguments. Only after
 * that come the help request, the positional count and the required options, each ending the
 * command with its exit status. The options must therefore all be added with add() and
 * setPositional() before parse(). helpText() lines up every option's names in one column and wraps
 * the descriptions beside them.
 */
#include "CommandLine.h"

#include "Cli.h"

#include <algorithm>

namespace cli {

namespace {

constexpr int HelpWidth = 110;    // the longest line of an option's description in the help
constexpr int DescriptionGap = 2; // spaces between an option's names and its description
constexpr int OptionIndent = 2;

// The name messages call an option by: its first long name.
QString longName(const QCommandLineOption &option)
{
    // Prefers the first name longer than one character, so {"v", "verbose"} gives "verbose"; an
    // option with only single-letter names falls back to its first name.
    for (const QString &name : option.names())
        if (name.size() > 1)
            return name;
    return option.names().constFirst();
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
}

// "-v, --verbose", "--port PORT": an option as the help shows it.
QString namesText(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += QLatin1Char(' ') + option.valueName();
    return text;
}

// text broken into lines of at most width characters at spaces; a line end in text is kept.
QStringList wrapped(const QString &text, int width)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        // SkipEmptyParts drops repeated spaces. A word longer than width still goes whole onto a
        // line of its own, because a line is only broken once it is not empty.
        for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
                lines << line;
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // Every paragraph adds a line, even an empty one, so "a\n\nb" keeps its blank line and the
        // result is never empty; helpText relies on lines.first().
        lines << line;
    }
    return lines;
}

// An argument that names an option: "--port", "-v", "--json=yes" (QCommandLineParser reads a single dash
// word as a long option, as the tool always has). "-" alone and anything after "--" are positional.
bool namesAnOption(const QString &arg)
{
    // A lone "-" has size 1 and so counts as positional.
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
}

QString optionName(const QString &arg)
{
    // "--port=COM3" gives "port" and "-v" gives "v".
    const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

} // namespace

CommandLine::CommandLine(const QString &command, const QString &help) : m_command(command), m_help(help)
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

void CommandLine::add(const QCommandLineOption &option, unsigned need)
{
    m_entries.append({option, need});
}

void CommandLine::setPositional(int count, bool orMore)
{
    m_positionalCount = count;
    m_morePositional = orMore;
}

const CommandLine::Entry *CommandLine::entryNamed(const QString &name) const
{
    for (const Entry &entry : m_entries)
        if (entry.option.names().contains(name))
            return &entry;
    return nullptr;
}

// The first problem of args in the order given, in the tool's words; empty when there is none.
QString CommandLine::firstProblem(const QStringList &args) const
{
    QList<const Entry *> seen;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (!namesAnOption(arg))
            continue;
        const QString name = optionName(arg);
        // typed keeps the dashes and drops any "=value", so typed differing from arg means a value
        // was attached with '='.
        const QString typed = arg.section(QLatin1Char('='), 0, 0);
        // The help option is not in m_entries, so it is checked here and not reported as unknown.
        if (name == QLatin1String("h") || name == QLatin1String("help")) {
            if (typed != arg)
                return QStringLiteral("%1 takes no value").arg(typed);
            continue;
        }
        const Entry *entry = entryNamed(name);
        if (!entry)
            return QStringLiteral("unknown option %1%2").arg(QLatin1String(name.size() == 1 ? "-" : "--"), name);
        const bool takesValue = !entry->option.valueName().isEmpty();
        if (!takesValue && typed != arg)
            return QStringLiteral("%1 takes no value").arg(typed);
        // The pre-increment steps over a separate value such as "COM3" in "--port COM3", so that
        // value is never read as an option; when the option is the last argument, its value is
        // missing.
        if (takesValue && typed == arg && ++i == args.size())
            return QStringLiteral("%1 needs a value").arg(typed);
        // Only options that take a value are refused when repeated; a flag given twice passes.
        if (seen.contains(entry) && takesValue && !(entry->need & Repeatable))
            return QStringLiteral("--%1 given twice").arg(longName(entry->option));
        seen << entry;
    }
    return {};
}

QString CommandLine::positionalProblem() const
{
    const qsizetype given = m_positional.size();
    if (given < m_positionalCount)
        return QStringLiteral("missing argument");
    // With a count of 1 and no orMore, given "a b" names "b", the first argument beyond the count.
    if (given > m_positionalCount && !m_morePositional)
        return QStringLiteral("unexpected argument %1").arg(m_positional.at(m_positionalCount));
    return {};
}

int CommandLine::parse(const QStringList &args)
{
    if (const QString problem = firstProblem(args); !problem.isEmpty())
        return usageError(problem);
    // Options reach the parser only here, after the raw check has passed.
    m_parser.addOption(helpOption());
    for (const Entry &entry : m_entries)
        m_parser.addOption(entry.option);
    // The arguments were checked above; the parser wants the program's name first.
    if (!m_parser.parse(QStringList{QStringLiteral("cloudcfg-cli")} + args))
        return usageError(m_parser.errorText());
    m_positional = m_parser.positionalArguments();
    // Help is answered before the positional and required checks, so "--help" alone succeeds even
    // when a command needs arguments.
    if (m_parser.isSet(QStringLiteral("help")))
        return printOut(helpText()) ? Done : Unusable;
    if (const QString problem = positionalProblem(); !problem.isEmpty())
        return usageError(problem);
    for (const Entry &entry : m_entries)
        if ((entry.need & Required) && !m_parser.isSet(entry.option))
            return usageError(QStringLiteral("--%1 is required").arg(longName(entry.option)));
    return GoOn;
}

QString CommandLine::value(const QCommandLineOption &option, const QString &fallback) const
{
    return m_parser.isSet(option) ? m_parser.value(option) : fallback;
}

QString CommandLine::givenName(const QCommandLineOption &option) const
{
    const QStringList found = m_parser.optionNames();
    // Searching from the end returns the name used last when an option was given by several names;
    // an option that was not set gives its long name.
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        if (option.names().contains(found.at(i)))
            return found.at(i);
    return longName(option);
}

QString CommandLine::helpText() const
{
    QList<QCommandLineOption> options;
    for (const Entry &entry : m_entries)
        options << entry.option;
    options << helpOption();
    qsizetype namesWidth = 0;
    for (const QCommandLineOption &option : options)
        namesWidth = std::max(namesWidth, namesText(option).size());
    // If the widest names text is "--port PORT" (11 characters), the column is 2 + 11 + 2 = 15,
    // and descriptions wrap at 95 characters; the width never drops below 30.
    const qsizetype column = OptionIndent + namesWidth + DescriptionGap;
    QString text = m_help + QStringLiteral("\nOptions:\n");
    for (const QCommandLineOption &option : options) {
        const QStringList lines = wrapped(option.description(), int(std::max<qsizetype>(HelpWidth - column, 30)));
        // The names are padded to namesWidth + DescriptionGap, so each first description line
        // starts at column, as the continuation lines do.
        text += QString(OptionIndent, QLatin1Char(' ')) + namesText(option).leftJustified(namesWidth + DescriptionGap) +
                lines.first() + QLatin1Char('\n');
        for (const QString &line : lines.mid(1))
            text += QString(column, QLatin1Char(' ')) + line + QLatin1Char('\n');
    }
    return text;
}

int CommandLine::usageError(const QString &problem) const
{
    return cli::usageError(m_command, problem);
}

LogOptions::LogOptions(const QString &logDescription)
    : log(QStringLiteral("log"), logDescription, QStringLiteral("LOG")),
      verbose({QStringLiteral("v"), QStringLiteral("verbose")},
              QStringLiteral("Write the traffic log to standard error as it happens."))
{
}

void LogOptions::addTo(CommandLine &line) const
{
    line.add(log);
    line.add(verbose);
}

} // namespace cli
