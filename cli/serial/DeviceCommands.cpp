// The commands that talk to a gateway over a serial port, and the port list.
#include "Cli.h"
#include "CtrlC.h"
#include "TrafficRunLog.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "AtomicFile.h"
#include "BatchDownload.h"
#include "DeviceQueries.h"
#include "Diagnosis.h"
#include "DownloadPlan.h"
#include "DownloadRecorder.h"
#include "Gbk.h"
#include "PortList.h"
#include "Provisioning.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SignalReading.h"
#include "TrafficLog.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace cli {

namespace {

// Used when --serial is not given. It is parsed by serialOptionLine like a value typed on the
// command line.
const char *const DefaultSerial = "9600,N,8,1";

const char *const PortsHelp =
    "Usage: cloudcfg-cli ports\n"
    "\n"
    "Lists the serial ports present now, one a line: the port name, a tab, the system's name for it.\n";

const char *const DownloadHelp =
    "Usage: cloudcfg-cli download FILE --port PORT [--enter-config] [--reboot] [--strict] [--reveal-secrets] [--log "
    "LOG]\n"
    "                                   [-v]\n"
    "       cloudcfg-cli download FILE --port P1 --port P2 ... [--ports-from LIST] [--devices DEVICES.csv]\n"
    "                                   [--report OUT.csv|OUT.json] [--enter-config] [--reboot]\n"
    "\n"
    "Opens PORT with the serial parameters of the project file FILE and downloads its configuration to the\n"
    "gateway, as the program's download does after opening FILE. Progress goes to standard error, then\n"
    "\"下载成功！\", or \"下载失败！\" with the command that failed, how often it was sent, what the device\n"
    "last answered and the likely cause. Ctrl+C stops the download after the command in flight (exit\n"
    "status 130); the gateway then holds a partial configuration.\n"
    "\n"
    "Before anything is sent, the problems of the variable table (those \"cloudcfg-cli lint\" prints) go to\n"
    "standard error; the download goes on unless --strict is given and there are errors.\n"
    "\n"
    "With several ports (or --ports-from, --devices, --report) every port is provisioned at the same time,\n"
    "each exactly as a single download, and a failure ends only its own port. Standard error shows a line per\n"
    "port; standard output gets a summary table: port, device identity, result, time, and for a failure the\n"
    "command and the device's last answer. Everything (ports, sheet, project) is checked before the first\n"
    "byte is sent. Exit status: 0 every port succeeded, 1 any did not, 2 a usage or file problem.\n";

// The usage line and the description of a device command.
QString deviceHelp(const char *command, const char *what, const char *operand)
{
    // arg fills the placeholders by number, not by position. The operand (%3) follows the options
    // on the usage line and the description (%2) comes after a blank line. For example, "at" ends
    // its usage with "[-v] COMMAND".
    return QStringLiteral("Usage: cloudcfg-cli %1 --port PORT [--serial BAUD,PARITY,DATA,STOP] [--log LOG] [-v]%3\n"
                          "\n"
                          "%2\n")
        .arg(QLatin1String(command), QString::fromUtf8(what), QLatin1String(operand));
}

// Ctrl+C during a download: the download stops after the command in flight. A second Ctrl+C ends the
// program at once (the handler gives the signal back to the system).

// Prints an answer on standard output as it came, ending with a line end.
bool printAnswer(const QByteArray &reply)
{
    // An empty reply prints nothing and counts as success. The result is printOut's, so a failed
    // write to standard output becomes Unusable at the caller.
    if (reply.isEmpty())
        return true;
    QString text = gbk::decode(reply);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return printOut(text);
}

// Sends a device command and prints its answer on standard output; no answer, or ERROR, is a failure of the
// device and is described on standard error. A signal reading goes under the answer on standard output.
int runQuery(SerialIo &io, Waiter &wait, DeviceQuery which)
{
    // The reply is printed even when the query failed, so the user sees what the device said
    // before the reason on standard error.
    const DeviceAnswer answer = runDeviceQuery(io, wait, which);
    if (!printAnswer(answer.reply))
        return Unusable;
    // A failed write to standard output (Unusable) is checked before the device's failure
    // (DeviceFailed).
    if (!answer.ok) {
        printErr(answer.note);
        return DeviceFailed;
    }
    // Only the signal reading adds the note to standard output, under the raw answer. For the
    // other queries a successful note is not printed.
    if (which == DeviceQuery::ReadSignal && !printOut(answer.note + QLatin1Char('\n')))
        return Unusable;
    return Done;
}

// The device commands: parse, open the port, run.
int runDeviceCommand(const QStringList &args, const char *command, const char *what,
                     const std::function<int(SerialPortDevice &, Waiter &, const CommandLine &)> &run,
                     int positionalCount = 0, const char *operand = "")
{
    // Every device command shares this option set: a required --port, an optional --serial, the
    // logging options and positionalCount positional arguments.
    CommandLine line(QLatin1String(command), deviceHelp(command, what, operand));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("The serial port, e.g. /dev/ttyUSB0 or COM3."), QStringLiteral("PORT"));
    const QCommandLineOption serialOption(
        QStringLiteral("serial"),
        QStringLiteral("The line parameters, parity N, O or E (default %1).").arg(QLatin1String(DefaultSerial)),
        QStringLiteral("LINE"));
    const LogOptions logging(QStringLiteral("Write the traffic log to LOG, one record a line."));
    line.add(portOption, CommandLine::Required);
    line.add(serialOption);
    logging.addTo(line);
    line.setPositional(positionalCount);
    // Anything other than GoOn, such as help shown or a usage error, is returned as the exit
    // status unchanged.
    if (const int early = line.parse(args); early != GoOn)
        return early;
    const QString port = line.value(portOption);
    // The line parameters are checked before the port name. serialOptionLine is given the command
    // line, and a missing result ends the command here with Unusable.
    const std::optional<SerialLine> serial =
        serialOptionLine(line, port, line.value(serialOption, QLatin1String(DefaultSerial)));
    if (!serial)
        return Unusable;
    // A port of only spaces passes the Required check, so it is refused here with the same text
    // the device class uses.
    if (port.trimmed().isEmpty()) {
        printErr(QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return Unusable;
    }
    SerialPortDevice device;
    TrafficRunLog log;
    // The traffic log starts before the port opens and is attached to the device, so the log
    // covers the whole exchange from the first byte.
    if (!log.start(line, logging))
        return Unusable;
    device.setTrafficLog(log.log());
    if (QString error; !device.open(*serial, &error)) {
        printErr(error);
        return Unusable;
    }
    PlainWaiter wait;
    // The command line is passed on so a command such as "at" can read its positional argument.
    const int status = run(device, wait, line);
    device.close();
    // The port is closed before the log is finished. A log that cannot be finished turns any
    // result into Unusable.
    return log.finish() ? status : Unusable;
}

// The download once the port is open: the provisioning sequence (configuration mode and the restart when
// asked), its progress and closing message on standard error and the restart's answer on standard output.
// Ctrl+C stops it after the command in flight.
int downloadOnOpenPort(SerialPortDevice &device, const BatchTarget &target, const CommandLine &line,
                       const DownloadOptions &o)
{
    PlainWaiter wait;
    ProvisioningJob job;
    job.port = target.port;
    job.plan = target.plan;
    job.enterConfig = line.isSet(o.enterConfig);
    job.restart = line.isSet(o.reboot);

    // Starts at -1 so the first progress value is always printed. After that only changes are
    // printed, so repeated positions add no lines.
    int shown = -1;
    ProvisioningRunOptions options;
    options.stageBegun = [&job](ProvisioningStage stage) {
        // The config-mode confirmation is printed when the Download stage begins, and only when
        // --enter-config was given.
        if (stage == ProvisioningStage::Download && job.enterConfig)
            printErr(QCoreApplication::translate("AtExchange", at::EnteredConfigText));
    };
    options.progress = [&shown](int position) {
        if (position != shown)
            printErr(QStringLiteral("progress %1%").arg(position));
        shown = position;
    };
    // Polled by provision between commands, which is how a press stops it after the command in
    // flight.
    options.stopRequested = [] { return CtrlC::pressed(); };
    options.revealSecrets = line.isSet(o.revealSecrets);
    // The lambda limits the CtrlC object to the provisioning itself. The previous SIGINT handler
    // is back before recording and printing, so a press during those acts as it would without this
    // handler.
    const ProvisioningOutcome outcome = [&] {
        const CtrlC ctrlC;
        return provision(device, wait, job, options);
    }();
    // The download is recorded whatever its outcome, stopped or failed included.
    DownloadFacts facts = provisioningFacts(job.plan, outcome);
    facts.port = target.port;
    facts.projectPath = QFileInfo(line.positional().at(0)).absoluteFilePath();
    const RecordingOutcome recorded = recordDownload(facts, line.value(o.recordDb));

    // The restart's answer goes to standard output only when provisioning reached the Restart
    // stage and the device said something.
    if (outcome.stage == ProvisioningStage::Restart && !outcome.restartReply.isEmpty() &&
        !printAnswer(outcome.restartReply))
        return Unusable;
    printErr(outcome.message);
    // A record that could not be written is reported but does not change the exit status.
    if (!recorded.written)
        printErr(recorded.message);
    // Stopped is checked before ok, so a Ctrl+C gives 130 rather than a device failure.
    if (outcome.stopped)
        return StoppedByCtrlC;
    return outcome.ok ? Done : DeviceFailed;
}

} // namespace

// Both paths share this one option set. runDownload registers every member, and runBatchDownload
// refuses the logging ones.
DownloadOptions::DownloadOptions()
    : port(QStringLiteral("port"),
           QStringLiteral("The serial port, e.g. /dev/ttyUSB0 or COM3; repeat it for more ports."),
           QStringLiteral("PORT")),
      portsFrom(QStringLiteral("ports-from"), QStringLiteral("A file with one port a line (# starts a comment)."),
                QStringLiteral("LIST")),
      devices(QStringLiteral("devices"),
              QStringLiteral("One row per gateway: a \"port\" column and columns named by the keys of \"cloudcfg-cli "
                             "set\" (MqttBlock.ClientID, CloudBlock.DeviceID, ...); a row's values replace the "
                             "project's for its port. The ports are then the sheet's."),
              QStringLiteral("CSV")),
      report(QStringLiteral("report"), QStringLiteral("Also write the summary to FILE, .csv or .json."),
             QStringLiteral("FILE")),
      enterConfig(QStringLiteral("enter-config"), QStringLiteral("First put the gateway into configuration mode; "
                                                                 "nothing is downloaded when it does not confirm.")),
      reboot(QStringLiteral("reboot"), QStringLiteral("Restart the gateway after a successful download (its answer "
                                                      "goes to standard output for a single port).")),
      strict(QStringLiteral("strict"),
             QStringLiteral("Refuse a variable table with errors: exit status 2, nothing sent.")),
      revealSecrets(QStringLiteral("reveal-secrets"),
                    QStringLiteral("Show the MQTT password and the device key in a failed command instead of ******.")),
      recordDb(QStringLiteral("record-db"),
               QStringLiteral("The provisioning record to add this download to (see \"cloudcfg-cli records --help\"); "
                              "by default the one the program's settings name, else the SQLite file in the user's "
                              "data folder. Before the download the gateway is asked AT+MINFO (at most 1 s) for the "
                              "record."),
               QStringLiteral("DB")),
      logging(QStringLiteral("Write the traffic log to LOG: one record a line, the time since the port opened, sent or "
                             "received, the bytes with escapes; secrets always masked."))
{
}

int runPorts(const QStringList &args)
{
    CommandLine line(QStringLiteral("ports"), QString::fromUtf8(PortsHelp));
    if (const int early = line.parse(args); early != GoOn)
        return early;
    QString text;
    // Both names are escaped, so a name holding a tab or line end cannot break the
    // one-port-per-line format. With no ports present, nothing is printed.
    for (const PortEntry &port : enumeratePorts())
        text += escapeField(port.portName) + QLatin1Char('\t') + escapeField(port.friendlyName) + QLatin1Char('\n');
    return printOut(text) ? Done : Unusable;
}

int runDownload(const QStringList &args)
{
    const DownloadOptions o;
    CommandLine line(QStringLiteral("download"), QString::fromUtf8(DownloadHelp));
    line.add(o.port, CommandLine::Repeatable);
    for (const QCommandLineOption *option :
         {&o.portsFrom, &o.devices, &o.report, &o.enterConfig, &o.reboot, &o.strict, &o.revealSecrets, &o.recordDb})
        line.add(*option);
    o.logging.addTo(line);
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    // A single --port with --report, --devices or --ports-from still takes the batch path.
    const bool batch =
        line.values(o.port).size() > 1 || line.isSet(o.portsFrom) || line.isSet(o.devices) || line.isSet(o.report);
    if (batch)
        return runBatchDownload(line, o, *project);
    // The batch path handles a missing port itself, so this check is needed only for the
    // single-port path.
    if (!line.isSet(o.port))
        return line.usageError(QStringLiteral("--port is required"));
    const QString port = line.value(o.port);
    if (port.trimmed().isEmpty()) {
        printErr(QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return Unusable;
    }
    // A single port is a batch of one: the same checks before anything is sent (a port that is not there
    // is told as opening it tells it), the same sequence on it.
    QStringList problems;
    const QList<BatchTarget> targets =
        prepareBatch(project->shown, project->table, {port}, nullptr, &problems, [](const QString &) { return true; });
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            printErr(problem);
        return Unusable;
    }
    if (const int refused = checkTableBeforeDownload(project->table, line.isSet(o.strict)); refused != GoOn)
        return refused;
    SerialPortDevice device;
    TrafficRunLog log;
    if (!log.start(line, o.logging))
        return Unusable;
    device.setTrafficLog(log.log());
    QString error;
    // The port opens with the line parameters prepareBatch put in the target, not with a --serial
    // option; download has none.
    if (!device.open(targets.first().line, &error)) {
        printErr(error);
        return Unusable;
    }
    const int status = downloadOnOpenPort(device, targets.first(), line, o);
    device.close();
    return log.finish() ? status : Unusable;
}

int runEnterConfig(const QStringList &args)
{
    // The outcome goes only to standard error. Nothing is printed on standard output.
    return runDeviceCommand(args, "enter-config", "Puts the gateway into configuration mode (\"+++++\").",
                            [](SerialPortDevice &device, Waiter &wait, const CommandLine &) {
                                const DeviceAnswer answer = runDeviceQuery(device, wait, DeviceQuery::EnterConfig);
                                printErr(answer.message);
                                return answer.ok ? Done : DeviceFailed;
                            });
}

int runReboot(const QStringList &args)
{
    return runDeviceCommand(args, "reboot", "Restarts the gateway (AT+REBOOT); its answer goes to standard output.",
                            [](SerialPortDevice &device, Waiter &wait, const CommandLine &) {
                                return runQuery(device, wait, DeviceQuery::Restart);
                            });
}

int runInfo(const QStringList &args)
{
    return runDeviceCommand(args, "info", "Reads the gateway's version information (AT+MINFO) to standard output.",
                            [](SerialPortDevice &device, Waiter &wait, const CommandLine &) {
                                return runQuery(device, wait, DeviceQuery::ReadInfo);
                            });
}

int runSignal(const QStringList &args)
{
    return runDeviceCommand(
        args, "csq",
        "Reads the gateway's signal strength (AT+CSQ?) to standard output: the answer as it came, then a line\n"
        "that reads it (\"信号强度：-65 dBm（优）\"; 99 is \"未知\").",
        [](SerialPortDevice &device, Waiter &wait, const CommandLine &) {
            return runQuery(device, wait, DeviceQuery::ReadSignal);
        });
}

int runAt(const QStringList &args)
{
    return runDeviceCommand(
        args, "at",
        "Sends COMMAND (CR LF added) as the program's AT console does: up to three sends, each polled for\n"
        "\"OK\" or \"ERROR\" for about 2 s. The answer goes to standard output; exit status 1 when the device\n"
        "answers ERROR, answers without OK or stays silent, with the reason on standard error.",
        [](SerialPortDevice &device, Waiter &wait, const CommandLine &line) {
            // A COMMAND that consoleCommandBytes rejects ends with Unusable before anything is
            // sent.
            QString problem;
            const std::optional<QByteArray> command = consoleCommandBytes(line.positional().at(0), &problem);
            if (!command) {
                printErr(problem);
                // The int() casts give every return the same type, which a lambda with several
                // returns and no declared return type needs.
                return int(Unusable);
            }
            const ConsoleAnswer answer = sendConsoleCommand(device, wait, *command);
            if (!printAnswer(answer.reply))
                return int(Unusable);
            if (!answer.ok) {
                printErr(answer.diagnosis);
                return int(DeviceFailed);
            }
            return int(Done);
        },
        1, " COMMAND");
}

} // namespace cli
