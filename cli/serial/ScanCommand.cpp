// cloudcfg-cli scan: finds the serial line and the stations of the PLC on a port.
#include "Cli.h"

#include "CtrlC.h"
#include "LineScan.h"
#include "TrafficRunLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace cli {

namespace {

// Gives this file Tr::tr for its translated texts under the context "ScanCommand"; printResult
// uses it for the counts line.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(ScanCommand)
};

// The help text passed to CommandLine in runScan. It is read with QString::fromUtf8, so it may
// hold any UTF-8 text.
const char *const ScanHelp =
    "Usage: cloudcfg-cli scan --port PORT [--file FILE] [--stations 1,2|all] [--all] [--json] [--answer-ms MS]\n"
    "                         [--log LOG] [-v]\n"
    "\n"
    "Finds the PLC's serial line: tries the baud rates 9600, 19200, 38400, 57600 and 115200 with no, even\n"
    "and odd parity (8 data bits, 1 stop bit), then with 2 stop bits and no parity, and on each line asks\n"
    "the stations with one small read each. A station that answers, even with an exception, is a PLC on\n"
    "that line. Connect PORT to the PLC's line with the gateway unplugged from it.\n"
    "\n"
    "The likely comes first: the lines 9600 8N1, 19200 8N1, 9600 8E1 and 19200 8E1, then the others; the\n"
    "stations the variable table of FILE uses and 1 to 10 on every line, then 11 to 247 on every line.\n"
    "Each station is asked for a register the table names for it (holding register 0 when it names none).\n"
    "With --stations only those are asked. Each try waits only as long as the line needs: its frames at\n"
    "that speed plus the answer margin. The scan ends with the line on which the first answer came (its\n"
    "stations of that round) unless --all is given.\n"
    "\n"
    "Prints each line and station that answered as soon as it answers (e.g. \"19200,N,8,1<TAB>7\"), then\n"
    "the number of tries and the time; standard error shows the progress and the time left. --json prints\n"
    "one object a line instead: {\"baud\", \"parity\", \"data_bits\", \"stop_bits\", \"station\"} for each find\n"
    "as it comes, and at the end {\"found\": [...], \"tries\", \"ms\", \"noisy_lines\": [\"9600,E,8,1\", ...]}\n"
    "(parity \"NONE\", \"EVEN\" or \"ODD\"; noisy_lines: lines on which bytes came that were no answer).\n"
    "\n"
    "Exit status: 0 something answered, 1 nothing did, 2 a usage, file or port problem (a port that fails\n"
    "names itself). Ctrl+C ends the scan after the try in flight and prints what was found (130).\n";

// The progress lambda in runScan compares this against the time since its last line, so progress
// signals that come faster are dropped, not queued.
constexpr qint64 ProgressEveryMs = 1000; // how often standard error tells the progress

// The stations of --stations; nothing, with the problem printed, when the list is bad.
std::optional<QList<unsigned>> stationsOf(const QString &text)
{
    // The whole text "all" is checked before splitting, so a list that mixes "all" with numbers
    // fails below as a bad part.
    if (text.trimmed() == QLatin1String("all"))
        return allStations();
    QList<unsigned> stations;
    // Splitting keeps empty parts: "1,,2" or a trailing comma gives "", which fails toUInt and
    // ends the parse with a usage error.
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const uint station = part.trimmed().toUInt(&ok);
        // Both a part that is not a number and one out of range fail, e.g. "0", "300" or "x"; the
        // first bad part is named and the rest are not read.
        if (!ok || station < FirstStation || station > LastStation) {
            usageError(QStringLiteral("scan"),
                       QStringLiteral("--stations takes numbers from 1 to 247 separated by commas, or all: \"%1\"")
                           .arg(part.trimmed()));
            return std::nullopt;
        }
        // Duplicates are dropped and the order of first appearance is kept: "3,1,3" gives [3, 1].
        if (!stations.contains(station))
            stations << station;
    }
    return stations;
}

// Holds the options of scan. runScan registers each of them, with --port as required, and
// scanJobOf reads them back.
struct ScanOptions {
    PlcLineOptions plc; // --port, --log, -v
    QCommandLineOption file{QStringLiteral("file"),
                            QStringLiteral("The project whose variable table names the stations and registers."),
                            QStringLiteral("FILE")};
    QCommandLineOption stations{
        QStringLiteral("stations"),
        QStringLiteral("The stations to ask: numbers from 1 to 247 separated by commas, or all."),
        QStringLiteral("LIST")};
    QCommandLineOption all{QStringLiteral("all"), QStringLiteral("Try every line, also after one has answered.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON.")};
    // --answer-time is another name of --answer-ms.
    QCommandLineOption answerMs{
        {QStringLiteral("answer-ms"), QStringLiteral("answer-time")},
        QStringLiteral("The margin for the PLC's answer, added to each try's wait (default 50)."),
        QStringLiteral("MS")};
};

// The job of the options; GoOn or the exit status of a problem.
int scanJobOf(const CommandLine &line, const ScanOptions &o, ScanJob &job)
{
    // A port made only of spaces counts as missing.
    job.port = line.value(o.plc.port);
    if (job.port.trimmed().isEmpty())
        return line.usageError(QStringLiteral("--port needs a port name"));
    // Without the option, job.answerMs keeps the value ScanJob starts with.
    if (line.isSet(o.answerMs)) {
        bool ok = false;
        job.answerMs = line.value(o.answerMs).toDouble(&ok);
        if (!ok || job.answerMs < 0 || job.answerMs > 10000)
            return line.usageError(
                QStringLiteral("--%1 takes milliseconds from 0 to 10000").arg(line.givenName(o.answerMs)));
    }
    job.allLines = line.isSet(o.all);
    // Stays empty without --file; likelyFirstScan and scanProbes then get an empty table.
    VariableTable table{};
    if (line.isSet(o.file)) {
        // The project is freed at the end of this block, so its table is copied out first.
        const std::unique_ptr<OpenedProject> project = openProject(line.value(o.file));
        if (!project)
            return Unusable;
        table = project->table;
    }
    // Every station, the likely first, unless --stations names some: those are all likely.
    const ScanJob usual = likelyFirstScan(job.port, table);
    job.probes = usual.probes;
    job.likelyProbes = usual.likelyProbes;
    const QString given = line.value(o.stations).trimmed();
    // "--stations all" takes the usual order, likely first, rather than treating every station as
    // named.
    if (line.isSet(o.stations) && given != QLatin1String("all")) {
        const std::optional<QList<unsigned>> named = stationsOf(given);
        if (!named)
            return Unusable;
        job.probes = scanProbes(table, *named);
        // With named stations, -1 replaces the count from likelyFirstScan.
        job.likelyProbes = -1;
    }
    return GoOn;
}

// One find as a JSON object. The station is cast to int so it uses one of QJsonValue's integer
// constructors.
QJsonObject jsonOf(const ScanFound &f)
{
    return QJsonObject{{QStringLiteral("baud"), f.line.baud},
                       {QStringLiteral("parity"), parityName(f.line.parity)},
                       {QStringLiteral("data_bits"), ScanLine::DataBits},
                       {QStringLiteral("stop_bits"), f.line.stopBits == QSerialPort::OneStop ? 1 : 2},
                       {QStringLiteral("station"), int(f.station)}};
}

// One find, at once.
bool printFound(const ScanFound &f, bool json)
{
    // Compact JSON plus '\n' keeps one object per line. The bool is whether the write succeeded.
    if (json)
        return writeOut(QJsonDocument(jsonOf(f)).toJson(QJsonDocument::Compact) + '\n');
    // Gives the text form from the help, e.g. "19200,N,8,1<TAB>7".
    return printOut(scanLineText(f.line) + QLatin1Char('\t') + QString::number(f.station) + QLatin1Char('\n'));
}

// The end: with --json every find again with the counts, else the counts.
bool printResult(const ScanResult &result, bool json)
{
    if (json) {
        QJsonArray found;
        for (const ScanFound &f : result.found)
            found.append(jsonOf(f));
        QJsonArray noisy;
        for (const ScanLine &line : result.noisyLines)
            noisy.append(scanLineText(line));
        const QJsonObject o{{QStringLiteral("found"), found},
                            {QStringLiteral("tries"), result.tries},
                            {QStringLiteral("ms"), qint64(result.ms)},
                            {QStringLiteral("noisy_lines"), noisy}};
        return writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
    // The counts line: %1 is the number of tries and %2 the time in ms.
    return printOut(Tr::tr("%1 次尝试，用时 %2 ms").arg(result.tries).arg(result.ms) + QLatin1Char('\n'));
}

} // namespace

// Parses the options, builds the job, starts the log, runs LineScan inside the Qt event loop until
// it finishes, then prints the end and picks the exit status.
int runScan(const QStringList &args)
{
    const ScanOptions o;
    CommandLine line(QStringLiteral("scan"), QString::fromUtf8(ScanHelp));
    line.add(o.plc.port, CommandLine::Required);
    for (const QCommandLineOption *option : {&o.file, &o.stations, &o.all, &o.json, &o.answerMs})
        line.add(*option);
    o.plc.logging.addTo(line);
    // parse can return a status of its own instead of GoOn, and it is passed straight on.
    if (const int early = line.parse(args); early != GoOn)
        return early;
    ScanJob job;
    if (const int early = scanJobOf(line, o, job); early != GoOn)
        return early;
    // The log is checked before the scan starts, so a --log path that cannot be written stops the
    // command before anything is sent.
    TrafficRunLog log;
    if (!log.start(line, o.plc.logging))
        return Unusable;

    LineScan scan;
    // log.log() is null when neither --log nor -v is given.
    scan.setTrafficLog(log.log());
    const bool json = line.isSet(o.json);
    // Starts true and is ANDed with every write, so any failed write to standard output turns the
    // exit status into Unusable.
    bool printed = true;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    QObject::connect(&scan, &LineScan::progress, &scan, [&](int done, int total, qint64 msLeft) {
        // The last signal, with done >= total, is never printed.
        if (sinceProgress.elapsed() < ProgressEveryMs || done >= total)
            return;
        sinceProgress.restart();
        printErr(scanProgressText(done, total, msLeft));
    });
    QObject::connect(&scan, &LineScan::found, &scan,
                     [&](const ScanFound &f) { printed = printFound(f, json) && printed; });
    ScanResult result;
    QObject::connect(&scan, &LineScan::finished, &scan, [&](const ScanResult &r) {
        result = r;
        // Ends exec() below, and the code after it reads result.
        QCoreApplication::exit();
    });
    // Lives until runScan returns. A stop request lets the try in flight end before finished
    // arrives.
    const CtrlCWatch ctrlC([&] { job.stop.requestStop(); });
    // Delayed by 0 ms so that run starts inside exec(). QCoreApplication::exit has no effect while
    // no event loop runs, so a finish before exec() would leave exec() waiting.
    QTimer::singleShot(0, &scan, [&] { scan.run(job); });
    QCoreApplication::exec();
    // A failure wins over any finds. The log is still finished so that what was recorded gets
    // written.
    if (!result.failure.isEmpty()) {
        printErr(result.failure);
        log.finish();
        return Unusable;
    }
    // Same order as in the found handler: the end is printed even if an earlier write failed.
    printed = printResult(result, json) && printed;
    // This goes to standard error, so standard output still gets the counts.
    if (result.found.isEmpty())
        printErr(nothingFoundText(result));
    // Runs before the Ctrl+C check, so the log is written after a stopped scan too.
    if (!log.finish() || !printed)
        return Unusable;
    // Ctrl+C gives 130 even when stations were found.
    if (result.stopped)
        return StoppedByCtrlC;
    return result.found.isEmpty() ? DeviceFailed : Done;
}

} // namespace cli
