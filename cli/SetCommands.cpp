// new and set: project files made and changed from a script, with the window's defaults and checks.
#include "Cli.h"

#include "OpenedSettings.h"

#include "ProjectFile.h"
#include "SettingAssignments.h"

#include <QFileInfo>

namespace cli {

namespace {

const char *const NewHelp =
    "Usage: cloudcfg-cli new FILE [--protocol mqtt|tcp|cloud] [--force]\n"
    "\n"
    "Writes a new project file FILE with the settings the program starts with and no variables, for the\n"
    "protocol given (default mqtt). An existing FILE is kept unless --force is given.\n";

const char *const SetHelp =
    "Usage: cloudcfg-cli set FILE KEY=VALUE...\n"
    "\n"
    "Changes settings of the project file FILE, as typing them into the window and saving would. The keys\n"
    "are the names \"cloudcfg-cli show\" prints (UploadPeriod, ReplyWait, CommandInterval, CloudProtocol,\n"
    "MqttBlock.ClientID, CloudBlock.DeviceID, TcpBlock.RegEnabled, ...) and the PLC serial line by the\n"
    "texts of its boxes: Baud (9600, 19200, 38400, 57600, 115200), DataBits (7, 8), Parity (NONE, ODD,\n"
    "EVEN), StopBits (1, 2). As in the window, a reply wait set without a command interval sets the\n"
    "interval to twice the wait.\n"
    "\n"
    "Every value is checked as the window checks it (ranges, the field's width in GBK bytes, characters GBK\n"
    "cannot hold); a block's field is taken only for the protocol the project uses. On any problem every\n"
    "problem is listed on standard error, FILE is left untouched and the exit status is 2. Otherwise FILE\n"
    "is replaced in one step (a temporary file renamed over it).\n";

// --protocol's words, in protocol order.
const char *const ProtocolWords[] = {"mqtt", "tcp", "cloud"};

} // namespace

int runNew(const QStringList &args)
{
    const QCommandLineOption protocolOption(
        QStringLiteral("protocol"), QStringLiteral("mqtt (MQTT), tcp (TCP) or cloud (the configuration cloud)."),
        QStringLiteral("P"));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace FILE if it exists."));
    CommandLine line(QStringLiteral("new"), QString::fromUtf8(NewHelp));
    line.add(protocolOption);
    line.add(force);
    line.setPositional(1);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    // Without --protocol the project is MQTT.
    const QString word = line.value(protocolOption, QStringLiteral("mqtt"));
    int protocol = -1;
    // The word's index becomes the protocol value: mqtt 0, tcp 1, cloud 2. Matching is exact, so
    // "MQTT" is rejected.
    for (int i = 0; i < int(std::size(ProtocolWords)); ++i)
        if (word == QLatin1String(ProtocolWords[i]))
            protocol = i;
    if (protocol < 0)
        return line.usageError(QStringLiteral("--protocol takes mqtt, tcp or cloud, not %1").arg(word));
    const QString path = line.positional().at(0);
    // Checked before anything is written; with --force writeFile replaces the existing file.
    if (QFileInfo::exists(path) && !line.isSet(force)) {
        printErr(QStringLiteral("cloudcfg-cli new: %1 already exists; --force replaces it").arg(path));
        return Unusable;
    }

    // What the window's Save writes for a new project: its initial values, the chosen protocol's block only.
    TProjectSettings shown = initialSettings();
    shown.CloudProtocol = quint16(protocol);
    TProjectSettings settings;
    // Turns the shown form into the stored form, starting from default stored settings since no
    // file was opened.
    storeShownSettings(shown, settings);
    // An empty table, so the new file has no variables.
    const auto table = std::make_unique<VariableTable>();
    const projectfile::Result result = projectfile::writeFile(path, settings, *table);
    if (!result.ok()) {
        printErr(result.message);
        return Unusable;
    }
    return Done;
}

int runSet(const QStringList &args)
{
    CommandLine line(QStringLiteral("set"), QString::fromUtf8(SetHelp));
    line.setPositional(2, true);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    // The first positional is FILE; the rest are the KEY=VALUE texts.
    const QString path = line.positional().at(0);
    const std::unique_ptr<OpenedProject> project = openProject(path);
    if (!project)
        return Unusable;

    QStringList problems;
    QList<SettingAssignment> assignments;
    // Every text is parsed and problems are collected instead of stopping at the first, so one run
    // lists them all.
    for (const QString &text : line.positional().mid(1)) {
        SettingAssignment assignment;
        QString problem;
        if (parseAssignment(text, &assignment, &problem))
            assignments << assignment;
        else
            problems << problem;
    }
    // Edits go to a copy; the file is written only when no problem was found.
    TProjectSettings shown = project->shown;
    // The well-formed assignments are still applied when others failed to parse, so their range
    // and GBK problems are listed too.
    problems += applyAssignments(shown, assignments);
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            printErr(escapeField(problem));
        printErr(QStringLiteral("cloudcfg-cli set: %1 is unchanged").arg(path));
        return Unusable;
    }

    // What the window's Save writes after these edits: the settings shown stored over those opened.
    TProjectSettings settings = project->stored;
    storeShownSettings(shown, settings);
    // The variable table goes back unchanged.
    const projectfile::Result result = projectfile::writeFile(path, settings, project->table);
    if (!result.ok()) {
        printErr(result.message);
        return Unusable;
    }
    return Done;
}

} // namespace cli
