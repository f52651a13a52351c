// The commands that talk to a gateway over a serial port, and the port list.
#include "Cli.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "AtomicFile.h"
#include "Diagnosis.h"
#include "DownloadPlan.h"
#include "Gbk.h"
#include "PortList.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SignalReading.h"
#include "TrafficLog.h"
#include "Waiters.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>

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
    "Usage: cloudcfg-cli download FILE --port PORT [--enter-config] [--reboot] [--reveal-secrets] [--log LOG] [-v]\n"
    "       cloudcfg-cli download FILE --port P1 --port P2 ... [--ports-from LIST] [--devices DEVICES.csv]\n"
    "                                   [--report OUT.csv|OUT.json] [--enter-config] [--reboot]\n"
    "\n"
    "Opens PORT with the serial parameters of the project file FILE and downloads its configuration to the\n"
    "gateway, as the program's download does after opening FILE. Progress goes to standard error, then\n"
    "\"下载成功！\", or \"下载失败！\" with the command that failed, how often it was sent, what the device\n"
    "last answered and the likely cause. Ctrl+C stops the download after the command in flight (exit\n"
    "status 130); the gateway then holds a partial configuration.\n"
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
    "  --log LOG         Write the traffic log to LOG: one record a line, the time since the port opened,\n"
    "                    sent or received, the bytes with escapes; secrets always masked.\n"
    "  -v, --verbose     Write the traffic log to standard error as it happens.\n"
    "  -h, --help        Show this help.\n";

QString deviceHelp(const char *command, const char *what, const char *operand = "")
{
    return QStringLiteral("Usage: cloudcfg-cli %1 --port PORT [--serial BAUD,PARITY,DATA,STOP] [--log LOG] [-v]%4\n"
                          "\n"
                          "%2\n"
                          "\n"
                          "Options:\n"
                          "  --port PORT    The serial port, e.g. /dev/ttyUSB0 or COM3.\n"
                          "  --serial LINE  The line parameters, parity N, O or E (default %3).\n"
                          "  --log LOG      Write the traffic log to LOG, one record a line.\n"
                          "  -v, --verbose  Write the traffic log to standard error as it happens.\n"
                          "  -h, --help     Show this help.\n")
        .arg(QLatin1String(command), QString::fromUtf8(what), QLatin1String(DefaultSerial), QLatin1String(operand));
}

// The traffic log of one run: --log LOG collects the records and writes them at the end (atomically, the
// file is checked before anything is sent), -v prints each on standard error as it is made.
class RunLog {
public:
    // False, with the message printed, when LOG cannot be written.
    bool start(const Arguments &a, SerialIo &port)
    {
        const bool verbose = a.has(QStringLiteral("verbose"));
        if (a.hasValue(QStringLiteral("log"))) {
            m_path = a.value(QStringLiteral("log"));
            if (const atomicfile::Outcome checked = atomicfile::checkWritable(m_path); !checked.ok()) {
                printErr(QStringLiteral("cannot write the log %1: %2").arg(m_path, checked.message));
                return false;
            }
        }
        if (m_path.isEmpty() && !verbose)
            return true;
        m_log.setSink([this, verbose](const TrafficRecord &r) {
            const QString line = trafficLineForScripts(r);
            if (verbose)
                printErr(line);
            if (!m_path.isEmpty())
                m_lines += line.toUtf8() + '\n';
        });
        port.setTrafficLog(&m_log);
        return true;
    }
    // Writes LOG; false, with the message printed, when that fails.
    bool finish()
    {
        m_log.flush();
        if (m_path.isEmpty())
            return true;
        if (const atomicfile::Outcome written = atomicfile::write(m_path, m_lines); !written.ok()) {
            printErr(QStringLiteral("cannot write the log %1: %2").arg(m_path, written.message));
            return false;
        }
        return true;
    }

private:
    TrafficLog m_log; // the file takes every record through the sink; the log itself keeps the last ones
    QString m_path;   // of --log; empty without it
    QByteArray m_lines;
};

const QStringList LogOptions{QStringLiteral("port"), QStringLiteral("serial"), QStringLiteral("log")};

// Ctrl+C during a download: the download stops after the command in flight. A second Ctrl+C ends the
// program at once (the handler gives the signal back to the system).
std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void requestStop(int)
{
    stopRequested.store(true);
    std::signal(SIGINT, SIG_DFL);
}

constexpr int StoppedBySignal = 130; // the shell's status of a program ended by SIGINT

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

// Prints an answer on standard output as it came, ending with a line end.
bool printAnswer(const QByteArray &reply)
{
    if (reply.isEmpty())
        return true;
    QString text = gbk::decode(reply);
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return printOut(text);
}

// Prints a query's answer on standard output; no answer, or ERROR, is a failure of the device and is
// described on standard error.
int reportReply(const QByteArray &command, const QByteArray &reply)
{
    if (!printAnswer(reply))
        return Unusable;
    if (const QString failure = describeQueryAnswer(command, reply); !failure.isEmpty()) {
        printErr(failure);
        return DeviceFailed;
    }
    return Done;
}

bool enterConfig(SerialIo &io, Waiter &wait)
{
    AtExchangeResult result;
    const bool ok = SendAtCommand(io, wait, at::EnterConfigCommand, at::EnterConfigMarker, {}, &result);
    printErr(QCoreApplication::translate("AtExchange", ok ? at::EnteredConfigText : at::EnterConfigFailedText));
    if (!ok) {
        FailedExchange f;
        f.kind = ExchangeKind::EnterConfig;
        f.shownCommand = at::EnterConfigCommand;
        f.result = result;
        printErr(describeFailedExchange(f));
    }
    return ok;
}

// The four device commands: parse, open the port, run.
int runDeviceCommand(const QStringList &args, const char *command, const char *what,
                     const std::function<int(SerialPortDevice &, Waiter &, const Arguments &)> &run,
                     int positionalCount = 0, const char *operand = "")
{
    const Syntax syntax{QLatin1String(command), {QStringLiteral("verbose")},        LogOptions,
                        positionalCount,        deviceHelp(command, what, operand), {QStringLiteral("port")}};
    Arguments a;
    if (const int early = prepare(syntax, args, a); early != GoOn)
        return early;
    const QStringList fields = a.value(QStringLiteral("serial"), QLatin1String(DefaultSerial)).split(QLatin1Char(','));
    if (fields.size() != 4)
        return usageError(syntax.command, QStringLiteral("--serial takes four fields, e.g. %1").arg(DefaultSerial));

    SerialPortDevice device;
    RunLog log;
    if (!log.start(a, device))
        return Unusable;
    const QString port = a.value(QStringLiteral("port"));
    // --serial is BAUD,PARITY,DATA,STOP.
    if (!openPort(device, port, [&](QString *error) {
            return serialLineFromTexts(port, fields.at(0), fields.at(1), fields.at(2), fields.at(3), error);
        }))
        return Unusable;
    PlainWaiter wait;
    const int status = run(device, wait, a);
    device.close();
    return log.finish() ? status : Unusable;
}

int query(SerialPortDevice &device, Waiter &wait, const QByteArray &command, int waitMs)
{
    return reportReply(command, SendAtQuery(device, wait, command, waitMs));
}

// The download once the port is open: configuration mode when asked, the plan, the closing message and
// the restart when asked. Ctrl+C stops it after the command in flight.
int downloadOnOpenPort(SerialPortDevice &device, const DownloadPlan &plan, const Arguments &a)
{
    PlainWaiter wait;
    if (a.has(QStringLiteral("enter-config")) && !enterConfig(device, wait))
        return DeviceFailed;

    int shown = -1;
    DownloadRunOptions options;
    options.progress = [&shown](int position) {
        if (position != shown)
            printErr(QStringLiteral("progress %1%").arg(position));
        shown = position;
    };
    stopRequested.store(false);
    options.stop = &stopRequested;
    const auto previous = std::signal(SIGINT, requestStop);
    const DownloadOutcome outcome = sendDownloadPlan(device, wait, plan, options);
    std::signal(SIGINT, previous);

    if (a.has(QStringLiteral("reveal-secrets"))) {
        DownloadPlan revealed = plan;
        revealed.secrets.clear();
        for (DownloadCommand &command : revealed.commands)
            command.shown = command.bytes;
        printErr(downloadOutcomeText(revealed, outcome));
    } else {
        printErr(downloadOutcomeText(plan, outcome));
    }
    if (outcome.stopped)
        return StoppedBySignal;
    if (!outcome.ok)
        return DeviceFailed;
    if (a.has(QStringLiteral("reboot")))
        return query(device, wait, at::RebootCommand, at::RebootWaitMs);
    return Done;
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
    const Syntax syntax{QStringLiteral("download"),
                        {QStringLiteral("enter-config"), QStringLiteral("reboot"), QStringLiteral("reveal-secrets"),
                         QStringLiteral("verbose")},
                        {QStringLiteral("port"), QStringLiteral("ports-from"), QStringLiteral("devices"),
                         QStringLiteral("report"), QStringLiteral("log")},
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
    RunLog log;
    if (!log.start(a, device))
        return Unusable;
    if (!openPort(device, port,
                  [&](QString *error) { return plcSerialLine(port, c, project->collected.SerialWord, error); }))
        return Unusable;
    const int status = downloadOnOpenPort(device, plan, a);
    device.close();
    return log.finish() ? status : Unusable;
}

int runEnterConfig(const QStringList &args)
{
    return runDeviceCommand(args, "enter-config", "Puts the gateway into configuration mode (\"+++++\").",
                            [](SerialPortDevice &device, Waiter &wait, const Arguments &) {
                                return enterConfig(device, wait) ? Done : DeviceFailed;
                            });
}

int runReboot(const QStringList &args)
{
    return runDeviceCommand(args, "reboot", "Restarts the gateway (AT+REBOOT); its answer goes to standard output.",
                            [](SerialPortDevice &device, Waiter &wait, const Arguments &) {
                                return query(device, wait, at::RebootCommand, at::RebootWaitMs);
                            });
}

int runInfo(const QStringList &args)
{
    return runDeviceCommand(args, "info", "Reads the gateway's version information (AT+MINFO) to standard output.",
                            [](SerialPortDevice &device, Waiter &wait, const Arguments &) {
                                return query(device, wait, at::InfoCommand, at::QueryWaitMs);
                            });
}

int runSignal(const QStringList &args)
{
    return runDeviceCommand(
        args, "csq",
        "Reads the gateway's signal strength (AT+CSQ?) to standard output: the answer as it came, then a line\n"
        "that reads it (\"信号强度：-65 dBm（优）\"; 99 is \"未知\").",
        [](SerialPortDevice &device, Waiter &wait, const Arguments &) {
            const QByteArray reply = SendAtQuery(device, wait, at::SignalCommand, at::QueryWaitMs);
            const int status = reportReply(at::SignalCommand, reply);
            if (status != Done)
                return status;
            return printOut(signalText(reply) + QLatin1Char('\n')) ? int(Done) : int(Unusable);
        });
}

int runAt(const QStringList &args)
{
    return runDeviceCommand(
        args, "at",
        "Sends COMMAND (CR LF added) as the program's AT console does: up to three sends, each polled for\n"
        "\"OK\" or \"ERROR\" for about 2 s. The answer goes to standard output; exit status 1 when the device\n"
        "answers ERROR, answers without OK or stays silent, with the reason on standard error.",
        [](SerialPortDevice &device, Waiter &wait, const Arguments &a) {
            QString problem;
            const std::optional<QByteArray> command = consoleCommandBytes(a.positional.at(0), &problem);
            if (!command) {
                printErr(problem);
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
