// Output, usage problems and the opened project shared by the commands.
#include "Cli.h"

#include "CellText.h"

#include "SecretMask.h"

#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "SettingsFields.h"

#include <cstdio>

namespace cli {

bool writeOut(const QByteArray &bytes)
{
    // Empty output skips fwrite; flush and ferror are checked so a write failure that only shows
    // on flushing is still reported.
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

// Write failures are ignored; flushing keeps each message in order with what precedes it.
void printErr(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

int usageError(const QString &command, const QString &problem)
{
    const QString tool = QStringLiteral("cloudcfg-cli");
    // Command "scan" with problem X prints "cloudcfg-cli scan: X"; an empty command prints
    // "cloudcfg-cli: X".
    printErr(QStringLiteral("%1: %2").arg(command.isEmpty() ? tool : tool + QLatin1Char(' ') + command, problem));
    printErr(command.isEmpty() ? QStringLiteral("Run \"cloudcfg-cli --help\" for the commands.")
                               : QStringLiteral("Run \"cloudcfg-cli %1 --help\" for its usage.").arg(command));
    // Returns Unusable so callers can return usageError(...) directly.
    return Unusable;
}

int parseWithProject(CommandLine &line, const QStringList &args, std::unique_ptr<OpenedProject> &project)
{
    if (const int early = line.parse(args); early != GoOn)
        return early;
    // The first positional is the project file; openProject has printed the message when it
    // returns null.
    project = openProject(line.positional().at(0));
    return project ? GoOn : Unusable;
}

PlcLineOptions::PlcLineOptions()
    : port(QStringLiteral("port"), QStringLiteral("The serial port on the PLC's line, e.g. /dev/ttyUSB0 or COM3."),
           QStringLiteral("PORT")),
      logging(QStringLiteral("Write the traffic log to LOG, one record a line: every frame in hex."))
{
}

std::optional<SerialLine> serialOptionLine(const CommandLine &line, const QString &port, const QString &text)
{
    QString error;
    bool wrongFieldCount = false;
    std::optional<SerialLine> serial = serialLineFromText(port, text, &error, &wrongFieldCount);
    // A wrong field count is reported as a usage problem; other failures print the parser's own
    // message.
    if (wrongFieldCount)
        line.usageError(QStringLiteral("--serial takes four fields, e.g. 9600,N,8,1"));
    else if (!serial)
        printErr(error);
    return serial;
}

std::unique_ptr<OpenedProject> openProject(const QString &path)
{
    auto project = std::make_unique<OpenedProject>();
    // readFile fills the stored settings and the table in place; on failure its message is printed
    // and no project is returned.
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
