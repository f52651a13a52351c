// Output, argument parsing and the opened project shared by the commands.
#include "Cli.h"

#include "SecretMask.h"

#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "SettingsFields.h"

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

bool parse(const Syntax &syntax, const QStringList &args, Arguments &parsed, const SyntaxExtras &extras)
{
    parsed = Arguments{};
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            parsed.positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            parsed.flags << QStringLiteral("help");
            continue;
        }
        // -v is the short form of --verbose, for the commands that have it.
        if (arg == QLatin1String("-v") && syntax.flags.contains(QStringLiteral("verbose"))) {
            if (!parsed.flags.contains(QStringLiteral("verbose")))
                parsed.flags << QStringLiteral("verbose");
            continue;
        }
        if (!arg.startsWith(QLatin1String("--"))) {
            usageError(syntax.command, QStringLiteral("unknown option %1").arg(arg));
            return false;
        }
        QString name = arg.mid(2);
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
            inlineValue = true;
        }
        if (syntax.flags.contains(name) && !inlineValue) {
            if (!parsed.flags.contains(name))
                parsed.flags << name;
        } else if (syntax.valueOptions.contains(name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) {
                    usageError(syntax.command, QStringLiteral("--%1 needs a value").arg(name));
                    return false;
                }
                value = args.at(++i);
            }
            if (parsed.hasValue(name) && !extras.repeatableOptions.contains(name)) {
                usageError(syntax.command, QStringLiteral("--%1 given twice").arg(name));
                return false;
            }
            parsed.values.append({name, value});
        } else {
            usageError(syntax.command, QStringLiteral("unknown option --%1").arg(name));
            return false;
        }
    }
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
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '\t':
            escaped += QLatin1String("\\t");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace cli
