// cloudcfg-cli scan: finds the serial line and the stations of the PLC on a port.
#include "Cli.h"

#include "LineScan.h"
#include "TrafficRunLog.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace cli {

namespace {

// Gives tr() the translation context ScanCommand for the messages printed below.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(ScanCommand)
};

const char *const ScanHelp =
    "Usage: cloudcfg-cli scan --port PORT [--file FILE] [--stations 1,2|all] [--json] [--answer-time MS]\n"
    "                         [--log LOG] [-v]\n"
    "\n"
    "Finds the PLC's serial line: tries the baud rates 9600, 19200, 38400, 57600 and 115200 with no, even\n"
    "and odd parity (8 data bits, 1 stop bit), then with 2 stop bits and no parity, and on each line asks\n"
    "every station with one small read. A station that answers, even with an exception, is a PLC on that\n"
    "line. Connect PORT to the PLC's line with the gateway unplugged from it.\n"
    "\n"
    "The stations are those the variable table of FILE uses, each asked for a register the table names for\n"
    "it (holding register 0 when it names none); without FILE, or when its table is empty, stations 1 to\n"
    "247. Each try waits only as long as the line needs: its frames at that speed plus the answer time.\n"
    "\n"
    "Prints one line per line and station that answered (e.g. \"19200,N,8,1<TAB>7\"), then the number of\n"
    "tries and the time. --json prints {\"found\": [{\"baud\", \"parity\", \"data_bits\", \"stop_bits\",\n"
    "\"station\"}], \"tries\", \"ms\"} instead (parity \"NONE\", \"EVEN\" or \"ODD\").\n"
    "\n"
    "Exit status: 0 something answered, 1 nothing did, 2 a usage, file or port problem. Ctrl+C ends the scan\n"
    "after the try in flight and prints what was found (130).\n"
    "\n"
    "Options:\n"
    "  --port PORT        The serial port on the PLC's line, e.g. /dev/ttyUSB0 or COM3.\n"
    "  --file FILE        The project whose variable table names the stations and registers.\n"
    "  --stations LIST    The stations to ask: numbers from 1 to 247 separated by commas, or all.\n"
    "  --json             Print JSON.\n"
    "  --answer-time MS   The PLC's time to answer, added to each try's wait (default 100).\n"
    "  --log LOG          Write the traffic log to LOG, one record a line: every frame in hex.\n"
    "  -v, --verbose      Write the traffic log to standard error as it happens.\n"
    "  -h, --help         Show this help.\n";

// 128 plus the number of SIGINT (2), the usual shell status for a run ended by Ctrl+C.
constexpr int StoppedBySignal = 130;
// With 247 stations each line has 247 probes, so progress is printed; with 5 stations it is not.
constexpr int ManyStations = 20; // from this many stations a line takes long enough to tell the progress

// Atomic because the signal handler sets it while the timer on the main thread reads it.
std::atomic<bool> interrupted{false};

// Only sets the flag and restores the default action, so a second Ctrl+C ends the process at once
// instead of waiting for the try in flight.
extern "C" void onScanInterrupt(int)
{
    interrupted.store(true);
    std::signal(SIGINT, SIG_DFL);
}

// The stations of --stations; nothing, with the problem printed, when the list is bad.
std::optional<QList<unsigned>> stationsOf(const QString &text)
{
    // Surrounding spaces are allowed, so " all " also picks every station.
    if (text.trimmed() == QLatin1String("all"))
        return allStations();
    QList<unsigned> stations;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        // An empty part fails toUInt, so "1,,2" or a trailing comma is a usage problem.
        const uint station = part.trimmed().toUInt(&ok);
        if (!ok || station < FirstStation || station > LastStation) {
            usageError(QStringLiteral("scan"),
                       QStringLiteral("--stations takes numbers from 1 to 247 separated by commas, or all: \"%1\"")
                           .arg(part.trimmed()));
            return std::nullopt;
        }
        // Duplicates are dropped and first-seen order kept: "3,1,3" gives 3 then 1.
        if (!stations.contains(station))
            stations << station;
    }
    return stations;
}

// The job of the options; GoOn or the exit status of a problem.
int scanJobOf(const Arguments &a, ScanJob &job)
{
    // The port is checked trimmed but stored as given.
    job.port = a.value(QStringLiteral("port"));
    if (job.port.trimmed().isEmpty())
        return usageError(QStringLiteral("scan"), QStringLiteral("--port needs a port name"));
    if (a.hasValue(QStringLiteral("answer-time"))) {
        bool ok = false;
        // Fractional milliseconds are accepted, e.g. 12.5.
        job.answerMs = a.value(QStringLiteral("answer-time")).toDouble(&ok);
        if (!ok || job.answerMs < 0 || job.answerMs > 10000)
            return usageError(QStringLiteral("scan"),
                              QStringLiteral("--answer-time takes milliseconds from 0 to 10000"));
    }
    VariableTable table{};
    if (a.hasValue(QStringLiteral("file"))) {
        // openProject prints its own message, so a failure only needs the exit status here.
        const std::unique_ptr<OpenedProject> project = openProject(a.value(QStringLiteral("file")));
        if (!project)
            return Unusable;
        table = project->table;
    }
    // Precedence: --stations, else the table's stations, else all when there is no file or the
    // table names none.
    QList<unsigned> stations = tableStations(table);
    if (a.hasValue(QStringLiteral("stations"))) {
        const std::optional<QList<unsigned>> given = stationsOf(a.value(QStringLiteral("stations")));
        if (!given)
            return Unusable;
        stations = *given;
    } else if (stations.isEmpty()) {
        stations = allStations();
    }
    // The table is passed even when --stations chose the stations.
    job.probes = scanProbes(table, stations);
    return GoOn;
}

QString lineText(const ScanLine &line)
{
    // Parity by its first letter, and any stop bits other than one shown as 2: 19200 with even
    // parity and one stop bit gives "19200,E,8,1".
    return QStringLiteral("%1,%2,%3,%4")
        .arg(line.baud)
        .arg(parityName(line.parity).at(0))
        .arg(ScanLine::DataBits)
        .arg(line.stopBits == QSerialPort::OneStop ? 1 : 2);
}

// False when standard output could not be written.
bool printResult(const ScanResult &result, bool json)
{
    if (json) {
        QJsonArray found;
        for (const ScanFound &f : result.found)
            found.append(QJsonObject{{QStringLiteral("baud"), f.line.baud},
                                     {QStringLiteral("parity"), parityName(f.line.parity)},
                                     {QStringLiteral("data_bits"), ScanLine::DataBits},
                                     {QStringLiteral("stop_bits"), f.line.stopBits == QSerialPort::OneStop ? 1 : 2},
                                     {QStringLiteral("station"), int(f.station)}});
        const QJsonObject o{{QStringLiteral("found"), found},
                            {QStringLiteral("tries"), result.tries},
                            {QStringLiteral("ms"), qint64(result.ms)}};
        return writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
    QString text;
    for (const ScanFound &f : result.found)
        text += lineText(f.line) + QLatin1Char('\t') + QString::number(f.station) + QLatin1Char('\n');
    // The summary line belongs to the text form only; JSON carries tries and ms as fields.
    text += Tr::tr("%1 次尝试，用时 %2 ms").arg(result.tries).arg(result.ms) + QLatin1Char('\n');
    return printOut(text);
}

} // namespace

int runScan(const QStringList &args)
{
    const Syntax syntax{QStringLiteral("scan"),
                        {QStringLiteral("json"), QStringLiteral("verbose")},
                        {QStringLiteral("port"), QStringLiteral("file"), QStringLiteral("stations"),
                         QStringLiteral("answer-time"), QStringLiteral("log")},
                        0,
                        QString::fromUtf8(ScanHelp),
                        {QStringLiteral("port")}};
    Arguments a;
    if (const int early = prepare(syntax, args, a); early != GoOn)
        return early;
    ScanJob job;
    if (const int early = scanJobOf(a, job); early != GoOn)
        return early;
    TrafficRunLog log;
    if (!log.start(a))
        return Unusable;

    LineScan scan;
    scan.setTrafficLog(log.log());
    // Probes per line; the progress signal reaches a multiple of it each time a line is done. With
    // 247 probes per line, done 494 prints "494/total"; the last line prints nothing.
    const int perLine = int(job.probes.size());
    QObject::connect(&scan, &LineScan::progress, &scan, [&](int done, int total) {
        if (perLine >= ManyStations && done % perLine == 0 && done < total)
            printErr(Tr::tr("已尝试 %1/%2").arg(done).arg(total));
    });
    ScanResult result;
    // Keeps the result and leaves the event loop, which makes exec() below return.
    QObject::connect(&scan, &LineScan::finished, &scan, [&](const ScanResult &r) {
        result = r;
        QCoreApplication::exit();
    });
    // Polls the flag every 50 ms because the handler itself only sets it; stop() then ends the
    // scan after the current try.
    QTimer watchSignal;
    QObject::connect(&watchSignal, &QTimer::timeout, &scan, [&] {
        if (interrupted.load())
            scan.stop();
    });
    // Cleared first so an interrupt from an earlier run cannot stop this scan.
    interrupted.store(false);
    std::signal(SIGINT, onScanInterrupt);
    watchSignal.start(50);
    // Queued so run() starts once exec() is running the loop that finished's exit() must end.
    QTimer::singleShot(0, &scan, [&] { scan.run(job); });
    QCoreApplication::exec();
    std::signal(SIGINT, SIG_DFL);
    // The log is still finished on failure, so the traffic before the failure is written; no
    // result is printed.
    if (!result.failure.isEmpty()) {
        printErr(result.failure);
        log.finish();
        return Unusable;
    }
    // Printed even when stopped, so what was found before Ctrl+C is shown.
    const bool printed = printResult(result, a.has(QStringLiteral("json")));
    if (result.found.isEmpty())
        printErr(Tr::tr("没有找到应答的PLC"));
    // Order of statuses: a write failure (Unusable) before an interrupt (130) before found or not
    // found.
    if (!log.finish() || !printed)
        return Unusable;
    if (result.stopped)
        return StoppedBySignal;
    return result.found.isEmpty() ? DeviceFailed : Done;
}

} // namespace cli
