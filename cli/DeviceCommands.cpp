// The commands that talk to a gateway over a serial port, and the port list.
#include "Cli.h"

#include "AtExchange.h"
#include "DownloadPlan.h"
#include "Gbk.h"
#include "PortList.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "Waiters.h"

#include <QCoreApplication>

namespace cli {

namespace {

const char *const DefaultSerial = "9600,N,8,1";

const char *const PortsHelp =
    "Usage: cloudcfg-cli ports\n"
    "\n"
    "Lists the serial ports present now, one a line: the port name, a tab, the system's name for it.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Show this help.\n";

const char *const DownloadHelp =
    "Usage: cloudcfg-cli download FILE --port PORT [--enter-config] [--reboot] [--reveal-secrets]\n"
    "       cloudcfg-cli download FILE --port P1 --port P2 ... [--ports-from LIST] [--devices DEVICES.csv]\n"
    "                                   [--report OUT.csv|OUT.json] [--enter-config] [--reboot]\n"
    "\n"
    "Opens PORT with the serial parameters of the project file FILE and downloads its configuration to the\n"
    "gateway, as the program's download does after opening FILE. Progress goes to standard error, then\n"
    "\"下载成功！\" or \"下载失败！\" with the command that failed and what the device last answered.\n"
    "\n"
    "With several ports (or --ports-from, --devices, --report) every port is provisioned at the same time,\n"
    "each exactly as a single download, and a failure ends only its own port. Standard error shows a line per\n"
    "port; standard output gets a summary table: port, device identity, result, time, and for a failure the\n"
    "command and the device's last answer. Everything (ports, sheet, project) is checked before the first\n"
    "byte is sent. Exit status: 0 every port succeeded, 1 any did not, 2 a usage or file problem.\n"
    "\n"
    "Options:\n"
    "  --port PORT       The serial port, e.g. /dev/ttyUSB0 or COM3; repeat it for more ports.\n"
    "  --ports-from LIST A file with one port a line (# starts a comment).\n"
    "  --devices CSV     One row per gateway: a \"port\" column and columns named by the keys of\n"
    "                    \"cloudcfg-cli set\" (MqttBlock.ClientID, CloudBlock.DeviceID, ...); a row's values\n"
    "                    replace the project's for its port. The ports are then the sheet's.\n"
    "  --report FILE     Also write the summary to FILE, .csv or .json.\n"
    "  --enter-config    First put the gateway into configuration mode; nothing is downloaded when it\n"
    "                    does not confirm.\n"
    "  --reboot          Restart the gateway after a successful download (its answer goes to standard\n"
    "                    output for a single port).\n"
    "  --reveal-secrets  Show the MQTT password and the device key in a failed command instead of ******.\n"
    "  -h, --help        Show this help.\n";

QString deviceHelp(const char *command, const char *what)
{
    return QStringLiteral("Usage: cloudcfg-cli %1 --port PORT [--serial BAUD,PARITY,DATA,STOP]\n"
                          "\n"
                          "%2\n"
                          "\n"
                          "Options:\n"
                          "  --port PORT    The serial port, e.g. /dev/ttyUSB0 or COM3.\n"
                          "  --serial LINE  The line parameters, parity N, O or E (default %3).\n"
                          "  -h, --help     Show this help.\n")
        .arg(QLatin1String(command), QString::fromUtf8(what), QLatin1String(DefaultSerial));
}

// Opens the port of a line; prints the program's message on failure. A line is made by a function that
// reports its own problem in *error, so a bad line is told as the port would tell it.
bool openPort(SerialPortDevice &device, const QString &port,
              const std::function<std::optional<SerialLine>(QString *error)> &makeLine)
{
    if (port.trimmed().isEmpty()) {
        printErr(QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return false;
    }
    QString error;
    const std::optional<SerialLine> line = makeLine(&error);
    if (!line || !device.open(*line, &error)) {
        printErr(error);
        return false;
    }
    return true;
}

// The device's answer as a single line of text.
QString oneLine(const QByteArray &reply)
{
    return reply.isEmpty() ? QStringLiteral("(nothing)") : escapeField(gbk::decode(reply));
}

// Prints a query's answer on standard output; no answer, or ERROR, is a failure of the device.
int reportReply(const QByteArray &command, const QByteArray &reply)
{
    if (!reply.isEmpty()) {
        QString text = gbk::decode(reply);
        if (!text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
        if (!printOut(text))
            return Unusable;
    }
    const QString name = QString::fromLatin1(command.trimmed());
    if (reply.isEmpty()) {
        printErr(QStringLiteral("no answer to %1").arg(name));
        return DeviceFailed;
    }
    if (reply.contains(at::ErrorMarker)) {
        printErr(QStringLiteral("the device refused %1").arg(name));
        return DeviceFailed;
    }
    return Done;
}

bool enterConfig(SerialIo &io, Waiter &wait)
{
    const bool ok = SendAtCommand(io, wait, at::EnterConfigCommand, at::EnterConfigMarker);
    printErr(QCoreApplication::translate("AtExchange", ok ? at::EnteredConfigText : at::EnterConfigFailedText));
    return ok;
}

// The four device commands: parse, open the port, run.
int runDeviceCommand(const QStringList &args, const char *command, const char *what,
                     const std::function<int(SerialPortDevice &, Waiter &)> &run)
{
    const Syntax syntax{
        QLatin1String(command),  {}, {QStringLiteral("port"), QStringLiteral("serial")}, 0, deviceHelp(command, what),
        {QStringLiteral("port")}};
    Arguments a;
    if (const int early = prepare(syntax, args, a); early != GoOn)
        return early;
    const QStringList fields = a.value(QStringLiteral("serial"), QLatin1String(DefaultSerial)).split(QLatin1Char(','));
    if (fields.size() != 4)
        return usageError(syntax.command, QStringLiteral("--serial takes four fields, e.g. %1").arg(DefaultSerial));

    SerialPortDevice device;
    const QString port = a.value(QStringLiteral("port"));
    // --serial is BAUD,PARITY,DATA,STOP.
    if (!openPort(device, port, [&](QString *error) {
            return serialLineFromTexts(port, fields.at(0), fields.at(1), fields.at(2), fields.at(3), error);
        }))
        return Unusable;
    PlainWaiter wait;
    const int status = run(device, wait);
    device.close();
    return status;
}

int query(SerialPortDevice &device, Waiter &wait, const QByteArray &command, int waitMs)
{
    return reportReply(command, SendAtQuery(device, wait, command, waitMs));
}

// Says which command failed and what the device last answered; unless revealed, the secrets in both are
// masked.
void reportFailedDownload(const OpenedProject &project, const DownloadOutcome &outcome, bool revealSecrets)
{
    printErr(QCoreApplication::translate("DownloadPlan", download::Failed));
    QByteArray command = outcome.failedCommand;
    QByteArray reply = outcome.lastReply;
    if (command.endsWith("\r\n"))
        command.chop(2);
    if (!revealSecrets) {
        // The same command of the plan built with the secrets masked; a device that echoes the command has
        // the echo masked as well.
        const MaskedFailure masked =
            maskFailure(outcome, buildDownloadPlan(maskSecrets(project.collected), project.table, project.controls),
                        secretTexts(project.collected));
        command = masked.command;
        reply = masked.reply;
    }
    printErr(QStringLiteral("failed command: %1").arg(escapeField(gbk::decode(command))));
    printErr(QStringLiteral("last reply: %1").arg(oneLine(reply)));
}

} // namespace

int runPorts(const QStringList &args)
{
    const Syntax syntax{QStringLiteral("ports"), {}, {}, 0, QString::fromUtf8(PortsHelp), {}};
    Arguments a;
    if (const int early = prepare(syntax, args, a); early != GoOn)
        return early;
    QString text;
    for (const PortEntry &port : enumeratePorts())
        text += escapeField(port.portName) + QLatin1Char('\t') + escapeField(port.friendlyName) + QLatin1Char('\n');
    return printOut(text) ? Done : Unusable;
}

int runDownload(const QStringList &args)
{
    const Syntax syntax{
        QStringLiteral("download"),
        {QStringLiteral("enter-config"), QStringLiteral("reboot"), QStringLiteral("reveal-secrets")},
        {QStringLiteral("port"), QStringLiteral("ports-from"), QStringLiteral("devices"), QStringLiteral("report")},
        1,
        QString::fromUtf8(DownloadHelp),
        {}};
    SyntaxExtras extras;
    extras.repeatableOptions = {QStringLiteral("port")};
    Arguments a;
    std::unique_ptr<OpenedProject> project;
    if (const int early = prepareWithProject(syntax, args, a, project, extras); early != GoOn)
        return early;
    const bool batch = a.allValues(QStringLiteral("port")).size() > 1 || a.hasValue(QStringLiteral("ports-from")) ||
                       a.hasValue(QStringLiteral("devices")) || a.hasValue(QStringLiteral("report"));
    if (batch)
        return runBatchDownload(a, *project);
    if (!a.hasValue(QStringLiteral("port")))
        return usageError(syntax.command, QStringLiteral("--port is required"));
    const DownloadPlan plan = buildDownloadPlan(project->collected, project->table, project->controls);
    if (!plan.ok()) {
        printErr(plan.refusal); // refused before the port is even opened: nothing is sent
        return Unusable;
    }

    // The port opens with the line parameters the opened file gives the window's serial boxes.
    const SettingsControls &c = project->controls;
    const QString port = a.value(QStringLiteral("port"));
    SerialPortDevice device;
    if (!openPort(device, port,
                  [&](QString *error) { return plcSerialLine(port, c, project->collected.SerialWord, error); }))
        return Unusable;
    PlainWaiter wait;

    if (a.has(QStringLiteral("enter-config")) && !enterConfig(device, wait))
        return DeviceFailed;

    int shown = -1;
    const DownloadOutcome outcome = sendDownloadPlan(device, wait, plan, [&shown](int position) {
        if (position != shown)
            printErr(QStringLiteral("progress %1%").arg(position));
        shown = position;
    });
    if (!outcome.ok) {
        reportFailedDownload(*project, outcome, a.has(QStringLiteral("reveal-secrets")));
        return DeviceFailed;
    }
    printErr(QCoreApplication::translate("DownloadPlan", download::Succeeded));

    if (a.has(QStringLiteral("reboot")))
        return query(device, wait, at::RebootCommand, at::RebootWaitMs);
    return Done;
}

int runEnterConfig(const QStringList &args)
{
    return runDeviceCommand(
        args, "enter-config", "Puts the gateway into configuration mode (\"+++++\").",
        [](SerialPortDevice &device, Waiter &wait) { return enterConfig(device, wait) ? Done : DeviceFailed; });
}

int runReboot(const QStringList &args)
{
    return runDeviceCommand(args, "reboot", "Restarts the gateway (AT+REBOOT); its answer goes to standard output.",
                            [](SerialPortDevice &device, Waiter &wait) {
                                return query(device, wait, at::RebootCommand, at::RebootWaitMs);
                            });
}

int runInfo(const QStringList &args)
{
    return runDeviceCommand(
        args, "info", "Reads the gateway's version information (AT+MINFO) to standard output.",
        [](SerialPortDevice &device, Waiter &wait) { return query(device, wait, at::InfoCommand, at::QueryWaitMs); });
}

int runSignal(const QStringList &args)
{
    return runDeviceCommand(
        args, "csq", "Reads the gateway's signal strength (AT+CSQ?) to standard output.",
        [](SerialPortDevice &device, Waiter &wait) { return query(device, wait, at::SignalCommand, at::QueryWaitMs); });
}

} // namespace cli
