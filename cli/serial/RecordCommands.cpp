// The provisioning record on the command line: the records listed, the commissioning report written.
#include "Cli.h"
#include "CtrlC.h"

#include "CommissioningReport.h"
#include "Csv.h"
#include "DownloadRecorder.h"
#include "PlcReader.h"
#include "RecordQueue.h"
#include "RecordStore.h"
#include "ReportLibrary.h"
#include "ReportModule.h"
#include "SerialLine.h"
#include "TestReadout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace cli {

namespace {

const char *const RecordsHelp =
    "Usage: cloudcfg-cli records [--since DATE] [--port P] [--device TEXT] [--project FILE] [--csv|--json]\n"
    "                            [--record-db DB]\n"
    "       cloudcfg-cli records --verify FILE [--since DATE] [--port P] [--device TEXT] [--record-db DB]\n"
    "\n"
    "Lists the provisioning record, newest first: every download the program and cloudcfg-cli made, with\n"
    "its time, port, the device's answer to AT+MINFO (\"未知\" when it gave none), the project file, the\n"
    "proof of the exact bytes sent (a salted PBKDF2-HMAC-SHA256; older records: their SHA-256), the result,\n"
    "the failed command (secrets masked), the device's last answer, the operator and the program's version.\n"
    "Records that could not be written earlier (kept in the local queue) are written first.\n"
    "\n"
    "With --verify, the records of the project file FILE are checked instead: for each, whether the bytes a\n"
    "download of FILE sends (with the record's devices sheet values, up to the command it failed at) are\n"
    "those its proof covers. One line a record: its time, port, result and \"一致\" (the device received\n"
    "exactly these bytes), \"不一致\" (the project or a secret differs from what was sent) or \"无法核对\".\n"
    "Exit status 0 when every record matches, 1 when one does not or there is none.\n";

struct RecordsOptions {
    QCommandLineOption verify{QStringLiteral("verify"),
                              QStringLiteral("Check the records of the project file FILE against it."),
                              QStringLiteral("FILE")};
    QCommandLineOption since{
        QStringLiteral("since"),
        QStringLiteral("Only records at or after DATE: YYYY-MM-DD (local midnight) or an ISO 8601 time."),
        QStringLiteral("DATE")};
    QCommandLineOption port{QStringLiteral("port"), QStringLiteral("Only records of port P."), QStringLiteral("P")};
    QCommandLineOption device{
        QStringLiteral("device"),
        QStringLiteral("Only records whose device answer or devices sheet values hold TEXT (any case)."),
        QStringLiteral("TEXT")};
    QCommandLineOption project{
        QStringLiteral("project"),
        QStringLiteral("Only records of downloads of the project file FILE (its absolute path)."),
        QStringLiteral("FILE")};
    QCommandLineOption csv{QStringLiteral("csv"), QStringLiteral("CSV with a header row instead of the table.")};
    QCommandLineOption json{
        QStringLiteral("json"),
        QStringLiteral("{\"records\": [{\"time\", \"port\", \"device\", \"project\", \"sha256\", \"proof\", "
                       "\"result\", \"failed_command\", \"answer\", \"operator\", \"version\"}]}; \"sha256\" is null "
                       "in records with a proof.")};
    QCommandLineOption recordDb{
        QStringLiteral("record-db"),
        QStringLiteral("The record: postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE, or a SQLite file; by default "
                       "the one the program's settings name, else records.sqlite in the user's data folder."),
        QStringLiteral("DB")};
};

const char *const ReportHelp =
    "Usage: cloudcfg-cli report FILE OUT.pdf [--read-port PORT] [--record-db DB]\n"
    "\n"
    "Writes the commissioning report of the project file FILE as a PDF: its settings (secrets masked), its\n"
    "variable table, the check of that table, the values read from the PLC (with --read-port) and the\n"
    "downloads of FILE in the provisioning record.\n"
    "\n"
    "With --read-port, every variable is read from the PLC first, over Modbus RTU on PORT with the PLC serial\n"
    "settings of FILE, as \"cloudcfg-cli read\" reads them; the report shows each value or why it could not\n"
    "be read, with the time of the read. Unplug the gateway from the PLC's line first.\n"
    "\n"
    "The report lists the newest 200 downloads of FILE; when there are more it says how many and how to\n"
    "list them all (\"cloudcfg-cli records --project FILE\"). A text of a record longer than 160 characters\n"
    "(a device's answer) is cut, ending in \"…\". A report that cannot be laid out whole is not written.\n"
    "\n"
    "Exit status: 0 the report was written (and every variable was read), 1 the report was written but a\n"
    "variable could not be read, 2 a usage, file or port problem: no report was written.\n";

// DATE as --since takes it; invalid when it is neither form.
QDateTime sinceTime(const QString &text)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (day.isValid() && text.size() == 10)
        return day.startOfDay();
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString recordsTable(const QList<DownloadRecord> &records)
{
    QString text;
    for (const DownloadRecord &r : records) {
        const QStringList fields{r.localTime,
                                 r.port,
                                 shownDevice(r),
                                 recordResultName(r.result),
                                 r.project,
                                 r.proof.isEmpty() ? r.sha256 : r.proof,
                                 r.failedCommand.value_or(QString()),
                                 r.answer.value_or(QString())};
        QStringList escaped;
        for (const QString &f : fields)
            escaped << escapeField(f);
        text += escaped.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QByteArray recordsJson(const QList<DownloadRecord> &records)
{
    QJsonArray array;
    for (const DownloadRecord &r : records)
        array.append(recordJson(r));
    return QJsonDocument(QJsonObject{{QStringLiteral("records"), array}}).toJson();
}

// One line a record: its time, port, result and whether its proof covers what a download of project sends.
int verifyRecords(const QList<DownloadRecord> &records, const OpenedProject &project)
{
    if (records.isEmpty()) {
        printErr(QCoreApplication::translate("DownloadRecorder", "没有这个项目的下载记录。"));
        return DeviceFailed;
    }
    QString text;
    bool allMatch = true;
    for (const DownloadRecord &r : records) {
        const ProofCheck check = checkRecordProof(r, project.shown, project.table);
        allMatch = allMatch && check == ProofCheck::Matches;
        text += QStringList{escapeField(r.localTime), escapeField(r.port), recordResultName(r.result),
                            proofCheckText(check)}
                    .join(QLatin1Char('\t')) +
                QLatin1Char('\n');
    }
    if (!printOut(text))
        return Unusable;
    return allMatch ? Done : DeviceFailed;
}

// Opens the record of --record-db (or the configured one) and writes what the local queue holds for it.
bool openRecord(RecordStore &store)
{
    QString error;
    if (!store.open(&error)) {
        printErr(error);
        return false;
    }
    if (recordqueue::flush(store, &error) < 0)
        printErr(error); // the records in the database are still worth listing
    return true;
}

} // namespace

int runRecords(const QStringList &args)
{
    const RecordsOptions o;
    CommandLine line(QStringLiteral("records"), QString::fromUtf8(RecordsHelp));
    for (const QCommandLineOption *option :
         {&o.verify, &o.since, &o.port, &o.device, &o.project, &o.csv, &o.json, &o.recordDb})
        line.add(*option);
    if (const int early = line.parse(args); early != GoOn)
        return early;
    if (line.isSet(o.csv) && line.isSet(o.json))
        return line.usageError(QStringLiteral("--csv and --json exclude each other"));
    RecordFilter filter;
    if (line.isSet(o.since)) {
        const QString since = line.value(o.since);
        filter.since = sinceTime(since);
        if (!filter.since.isValid())
            return line.usageError(QStringLiteral("--since takes YYYY-MM-DD or an ISO 8601 time, not %1").arg(since));
    }
    filter.port = line.value(o.port);
    filter.device = line.value(o.device);
    if (line.isSet(o.project))
        filter.project = QFileInfo(line.value(o.project)).absoluteFilePath();

    std::unique_ptr<OpenedProject> project;
    if (line.isSet(o.verify)) {
        if (line.isSet(o.csv) || line.isSet(o.json))
            return line.usageError(QStringLiteral("--verify prints lines of its own"));
        project = openProject(line.value(o.verify));
        if (!project)
            return Unusable;
        filter.project = QFileInfo(line.value(o.verify)).absoluteFilePath();
    }

    RecordStore store(line.isSet(o.recordDb) ? line.value(o.recordDb) : configuredRecordLocation());
    if (!openRecord(store))
        return Unusable;
    QString error;
    const std::optional<QList<DownloadRecord>> records = store.list(filter, &error);
    if (!records) {
        printErr(error);
        return Unusable;
    }
    if (project)
        return verifyRecords(*records, *project);
    if (line.isSet(o.json))
        return writeOut(recordsJson(*records)) ? Done : Unusable;
    if (line.isSet(o.csv)) {
        QList<QStringList> rows{recordCsvHeader()};
        for (const DownloadRecord &r : *records)
            rows.append(recordCsvRow(r));
        return writeOut(csv::toFileBytes(rows)) ? Done : Unusable;
    }
    return printOut(recordsTable(*records)) ? Done : Unusable;
}

// Reads the project's table from the PLC on port into the report. Done when every variable was read,
// DeviceFailed when some were not (they are in the report with their error), Unusable (printed) when the
// line is wrong or the port cannot be opened or fails, StoppedByCtrlC when Ctrl+C stopped the read.
int readForReport(const CommandLine &line, const OpenedProject &project, const QString &port, ReportContents &contents)
{
    if (port.trimmed().isEmpty())
        return line.usageError(QStringLiteral("--read-port needs a port name"));
    QString error;
    const std::optional<SerialLine> serial = plcSerialLine(port, project.shown.SerialWord, &error);
    if (!serial) {
        printErr(error);
        return Unusable;
    }
    const TableReadList list = tableReadList(project.table);
    ReadRound round;
    const QDateTime at = QDateTime::currentDateTime();
    if (!list.variables.isEmpty()) {
        ReadJob job;
        job.variables = list.variables;
        job.line = *serial;
        round = readOnce(job, nullptr);
        if (!round.failure.isEmpty()) { // the port could not be opened, or failed while reading
            printErr(round.failure);
            return Unusable;
        }
        if (round.stopped)
            return StoppedByCtrlC;
    }
    contents.readout = readoutLines(project.table, list, round, at);
    contents.readoutNote = readoutSourceText(*serial);
    if (!round.failure.isEmpty())
        printErr(round.failure);
    for (unsigned station : round.silentStations)
        printErr(silentStationText(station));
    const bool allRead = list.problems.isEmpty() && round.allRead();
    if (!allRead)
        printErr(QCoreApplication::translate("CommissioningReport", "有变量没有读到，报告中写明了原因。"));
    return allRead ? Done : DeviceFailed;
}

int runReport(const QStringList &args)
{
    const QCommandLineOption readPort(
        QStringLiteral("read-port"),
        QStringLiteral("The serial port on the PLC's line to read the values from, e.g. /dev/ttyUSB0."),
        QStringLiteral("PORT"));
    const QCommandLineOption recordDb(
        QStringLiteral("record-db"),
        QStringLiteral("The record to read the downloads from (see \"cloudcfg-cli records --help\")."),
        QStringLiteral("DB"));
    CommandLine line(QStringLiteral("report"), QString::fromUtf8(ReportHelp));
    line.add(readPort);
    line.add(recordDb);
    line.setPositional(2);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    const QString projectPath = line.positional().at(0);
    QString error;
    const ReportModule *module = reportModule(&error);
    if (!module) {
        printErr(error);
        return Unusable;
    }

    ReportContents contents;
    int status = Done;
    if (line.isSet(readPort)) {
        status = readForReport(line, *project, line.value(readPort), contents);
        if (status == Unusable || status == StoppedByCtrlC)
            return status;
    }
    contents.projectPath = QFileInfo(projectPath).absoluteFilePath();
    contents.settings = project->shown;
    contents.table = project->table;
    contents.madeAt = QDateTime::currentDateTime();
    module->loadRecords(contents, line.value(recordDb));
    if (!contents.recordProblem.isEmpty())
        printErr(contents.recordProblem); // the report is still useful without them; it says why they are missing
    QString missingGlyphs;
    if (!module->writePdf(contents, line.positional().at(1), &error, &missingGlyphs)) {
        printErr(error);
        return Unusable;
    }
    if (!missingGlyphs.isEmpty())
        printErr(
            QCoreApplication::translate("CommissioningReport", "报告中有字符无法显示（系统中没有含这些字符的字体）：%1")
                .arg(escapeField(missingGlyphs)));
    return status;
}

} // namespace cli
