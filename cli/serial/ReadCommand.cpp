// cloudcfg-cli read: the test read of the variable table straight from the PLC over Modbus RTU.
#include "Cli.h"

#include "AtomicFile.h"
#include "CtrlC.h"
#include "Gbk.h"
#include "PlcReader.h"
#include "RoundLog.h"
#include "RowTexts.h"
#include "SerialLine.h"
#include "TestReadout.h"
#include "TrafficLog.h"
#include "TrafficRunLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cmath>

namespace cli {

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(ReadCommand)
};

const char *const ReadHelp =
    "Usage: cloudcfg-cli read FILE --port PORT [--serial BAUD,PARITY,DATA,STOP] [--json] [--watch SECONDS]\n"
    "                         [--csv OUT] [--timeout MS] [--log LOG] [-v]\n"
    "\n"
    "Reads every variable of the project file FILE straight from the PLC over Modbus RTU, decoded as the\n"
    "gateway will decode it, so a wrong address, station or word order shows before the download. Connect\n"
    "PORT to the PLC's serial line with the gateway unplugged from it: two masters on one line garble each\n"
    "other.\n"
    "\n"
    "One line per variable: name, station, address, value with unit, the raw register words, for 32-bit\n"
    "values the value under the other word order; or the error. Then a line with the number of requests\n"
    "and the time. Neighbouring registers are read in one request.\n"
    "\n"
    "--json prints {\"variables\": [{\"VarName\", \"StationAddress\", \"address\", \"value\", \"raw\",\n"
    "\"other_order\", \"error\"}], \"requests\", \"ms\"} instead (value and other_order numbers or null, error\n"
    "null or a text).\n"
    "\n"
    "Exit status: 0 every variable was read, 1 any was not (the others are still printed), 2 a usage,\n"
    "file or port problem (a port that fails while reading names itself). Ctrl+C ends the reading after\n"
    "the request in flight (130); a second Ctrl+C ends the program at once.\n";

struct ReadOptions {
    PlcLineOptions plc; // --port, --log, -v
    QCommandLineOption serial{QStringLiteral("serial"),
                              QStringLiteral("The line, e.g. 9600,N,8,1 (default: the PLC serial settings of FILE)."),
                              QStringLiteral("LINE")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON (with --watch, one object a line).")};
    QCommandLineOption watch{QStringLiteral("watch"),
                             QStringLiteral("Read again every SECONDS until Ctrl+C, one block (or object) per round."),
                             QStringLiteral("SECONDS")};
    QCommandLineOption csv{
        QStringLiteral("csv"),
        QStringLiteral("Log every round to the CSV file OUT (created or emptied): a header of the names with their "
                       "units, then per round the time and each value or its error. The file grows by whole lines, "
                       "each written out before the next round; with --csv, Ctrl+C ends after the round in flight, "
                       "so its line is complete."),
        QStringLiteral("OUT")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("How long to wait for each answer (default 1000)."),
                               QStringLiteral("MS")};
};

struct ReadSettings {
    ReadJob job;
    bool json = false;
    double watchSeconds = 0; // 0: read once
};

// The options into a job; a usage problem is printed and gives Unusable.
int readSettings(const CommandLine &line, const ReadOptions &o, const OpenedProject &project, const TableReadList &list,
                 ReadSettings &s)
{
    const QString port = line.value(o.plc.port);
    s.json = line.isSet(o.json);
    bool ok = true;
    if (line.isSet(o.watch)) {
        s.watchSeconds = line.value(o.watch).toDouble(&ok);
        if (!ok || !(s.watchSeconds > 0) || s.watchSeconds > 86400)
            return line.usageError(QStringLiteral("--watch takes a number of seconds above 0"));
    }
    if (line.isSet(o.timeout)) {
        s.job.timeoutMs = line.value(o.timeout).toInt(&ok);
        if (!ok || s.job.timeoutMs < 10 || s.job.timeoutMs > 60000)
            return line.usageError(QStringLiteral("--timeout takes milliseconds from 10 to 60000"));
    }
    if (port.trimmed().isEmpty())
        return line.usageError(QStringLiteral("--port needs a port name"));
    QString error;
    std::optional<SerialLine> serial;
    if (line.isSet(o.serial)) {
        serial = serialOptionLine(line, port, line.value(o.serial));
        if (!serial)
            return Unusable;
    } else if (serial = plcLine(project.shown, port, &error); !serial) {
        printErr(error);
        return Unusable;
    }
    if (list.variables.isEmpty() && list.problems.isEmpty()) {
        printErr(Tr::tr("项目中没有变量，没有可读取的内容"));
        return Unusable;
    }
    s.job.line = *serial;
    s.job.keepPortOpen = s.watchSeconds > 0; // the rounds of a watch follow one another on one opening
    s.job.variables = list.variables;
    return GoOn;
}

QJsonValue numberOrNull(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject jsonOf(const TVariableRecord &entry, const RowReading &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("VarName"), gbk::decode(entry.VarName.text()));
    o.insert(QStringLiteral("StationAddress"), int(entry.StationAddress()));
    o.insert(QStringLiteral("address"), variableRowTexts(entry).at(2));
    o.insert(QStringLiteral("value"), r.reading.ok() ? numberOrNull(r.reading.value) : QJsonValue());
    o.insert(QStringLiteral("raw"), r.variable ? rawText(*r.variable, r.reading.raw) : QString());
    o.insert(QStringLiteral("other_order"), numberOrNull(r.reading.otherOrder));
    o.insert(QStringLiteral("error"), r.reading.ok() ? QJsonValue() : QJsonValue(r.reading.error));
    return o;
}

QString plainLineOf(const TVariableRecord &entry, const RowReading &r)
{
    const ReadoutLine line = readoutLine(entry, r, {});
    QStringList fields{escapeField(line.name), line.station, line.address,
                       escapeField(line.ok() ? line.value : line.error)};
    if (!line.raw.isEmpty())
        fields << line.raw;
    if (!line.otherOrder.isEmpty())
        fields << Tr::tr("另一字序：%1").arg(line.otherOrder);
    return fields.join(QLatin1Char('\t'));
}

// Prints one round; false when standard output failed.
bool printRound(const OpenedProject &project, const TableReadList &list, const ReadRound &round, bool json)
{
    const QList<RowReading> rows = readingsByRow(list, round);
    if (json) {
        QJsonArray variables;
        for (const RowReading &r : rows)
            variables.append(jsonOf(project.table.Entries[size_t(r.row)], r));
        QJsonObject o{{QStringLiteral("variables"), variables},
                      {QStringLiteral("requests"), round.requests},
                      {QStringLiteral("ms"), qint64(round.ms)}};
        return writeOut(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
    }
    QString text;
    for (const RowReading &r : rows)
        text += plainLineOf(project.table.Entries[size_t(r.row)], r) + QLatin1Char('\n');
    text += Tr::tr("%1 次请求，用时 %2 ms").arg(round.requests).arg(round.ms) + QLatin1Char('\n');
    return printOut(text);
}

bool allRead(const TableReadList &list, const ReadRound &round)
{
    return list.problems.isEmpty() && round.allRead();
}

// When the round began: its line in the CSV log carries the time its first request went out.
QDateTime roundStart(const ReadRound &round)
{
    return QDateTime::currentDateTime().addMSecs(-round.ms);
}

} // namespace

ReadRound readOnce(const ReadJob &job, TrafficLog *log)
{
    PlcReader reader;
    reader.setTrafficLog(log);
    ReadRound round;
    QEventLoop loop;
    QObject::connect(&reader, &PlcReader::finished, &loop, [&](const ReadRound &r) {
        round = r;
        loop.quit();
    });
    const CtrlCWatch ctrlC([&] { job.stop.requestStop(); });
    QTimer::singleShot(0, &reader, [&] { reader.read(job); });
    loop.exec();
    reader.closePort();
    return round;
}

int runRead(const QStringList &args)
{
    const ReadOptions o;
    CommandLine line(QStringLiteral("read"), QString::fromUtf8(ReadHelp));
    line.add(o.plc.port, CommandLine::Required);
    for (const QCommandLineOption *option : {&o.serial, &o.json, &o.watch, &o.csv, &o.timeout})
        line.add(*option);
    o.plc.logging.addTo(line);
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    const TableReadList list = tableReadList(project->table);
    ReadSettings settings;
    if (const int early = readSettings(line, o, *project, list, settings); early != GoOn)
        return early;
    TrafficRunLog log;
    if (!log.start(line, o.plc.logging))
        return Unusable;
    RoundLogFile csvLog;
    if (QString error;
        line.isSet(o.csv) && !csvLog.open(line.value(o.csv), roundLogHeader(project->table, list), &error)) {
        printErr(error);
        return Unusable;
    }

    PlcReader reader;
    reader.setTrafficLog(log.log());
    int status = Done;
    QTimer again;
    again.setSingleShot(true);
    QObject::connect(&again, &QTimer::timeout, &reader, [&] { reader.read(settings.job); });
    QObject::connect(&reader, &PlcReader::finished, &reader, [&](const ReadRound &round) {
        if (!round.failure.isEmpty() && round.requests == 0) { // the port could not be opened
            printErr(round.failure);
            status = Unusable;
            QCoreApplication::exit();
            return;
        }
        if (QString error; !round.stopped && csvLog.isOpen() &&
                           !csvLog.append(roundLogCells(list, round, roundStart(round)), &error)) {
            printErr(error);
            status = Unusable;
        } else if (!round.stopped && !printRound(*project, list, round, settings.json))
            status = Unusable;
        else if (!round.stopped)
            status = allRead(list, round) ? Done : DeviceFailed;
        if (!round.failure.isEmpty()) {
            printErr(round.failure); // the port failed mid-round: nothing more can be read
            status = Unusable;
        }
        for (unsigned station : round.silentStations)
            printErr(silentStationText(station));
        if (settings.watchSeconds > 0 && status != Unusable && !CtrlC::pressed() && round.failure.isEmpty())
            again.start(std::max<qint64>(0, qint64(settings.watchSeconds * 1000) - round.ms));
        else
            QCoreApplication::exit();
    });
    // Ctrl+C: the round ends after the request in flight, and no new one starts.
    const CtrlCWatch ctrlC([&] {
        if (!csvLog.isOpen()) // a logged round ends whole, so that its line is complete
            settings.job.stop.requestStop();
        if (again.isActive()) {
            again.stop();
            QCoreApplication::exit();
        }
    });
    QTimer::singleShot(0, &reader, [&] { reader.read(settings.job); });
    QCoreApplication::exec();
    reader.closePort();
    if (!log.finish())
        return Unusable;
    return CtrlC::pressed() && status != Unusable ? StoppedByCtrlC : status;
}

} // namespace cli
