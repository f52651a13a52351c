// The provisioning record on the command line: the records listed, the commissioning report written.
#include "Cli.h"

#include "CommissioningReport.h"
#include "Csv.h"
#include "DownloadRecorder.h"
#include "RecordQueue.h"
#include "RecordStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace cli {

namespace {

const char *const RecordsHelp =
    "Usage: cloudcfg-cli records [--since DATE] [--port P] [--device TEXT] [--csv|--json] [--record-db DB]\n"
    "\n"
    "Lists the provisioning record, newest first: every download the program and cloudcfg-cli made, with\n"
    "its time, port, the device's answer to AT+MINFO (\"未知\" when it gave none), the project file, the\n"
    "SHA-256 of the exact bytes sent, the result, the failed command (secrets masked), the device's last\n"
    "answer, the operator and the program's version. Records that could not be written earlier (kept in\n"
    "the local queue) are written first.\n"
    "\n"
    "Options:\n"
    "  --since DATE    Only records at or after DATE: YYYY-MM-DD (local midnight) or an ISO 8601 time.\n"
    "  --port P        Only records of port P.\n"
    "  --device TEXT   Only records whose device answer or devices sheet values hold TEXT (any case).\n"
    "  --csv           CSV with a header row instead of the table.\n"
    "  --json          {\"records\": [{\"time\", \"port\", \"device\", \"project\", \"sha256\", \"result\",\n"
    "                  \"failed_command\", \"answer\", \"operator\", \"version\"}]}.\n"
    "  --record-db DB  The record: postgresql://USER[:PASSWORD]@HOST[:PORT]/DATABASE, or a SQLite file;\n"
    "                  by default the one the program's settings name, else records.sqlite in the user's\n"
    "                  data folder.\n"
    "  -h, --help      Show this help.\n";

const char *const ReportHelp =
    "Usage: cloudcfg-cli report FILE OUT.pdf [--record-db DB]\n"
    "\n"
    "Writes the commissioning report of the project file FILE as a PDF: its settings (secrets masked), its\n"
    "variable table, the check of that table and the downloads of FILE in the provisioning record.\n"
    "\n"
    "Options:\n"
    "  --record-db DB  The record to read the downloads from (see \"cloudcfg-cli records --help\").\n"
    "  -h, --help      Show this help.\n";

// Parses args with parser; prints the help or the problem. GoOn, or the exit status.
int parseCommand(QCommandLineParser &parser, const QString &command, const char *help, const QStringList &args,
                 int positional)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(helpOption);
    if (!parser.parse(QStringList{command} + args))
        return usageError(command, parser.errorText());
    if (parser.isSet(helpOption))
        return printOut(QString::fromUtf8(help)) ? Done : Unusable;
    if (parser.positionalArguments().size() != positional)
        return usageError(command,
                          positional == 0
                              ? QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().value(0))
                              : QStringLiteral("takes %1 arguments").arg(positional));
    return GoOn;
}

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
                                 r.sha256,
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
    const QString command = QStringLiteral("records");
    QCommandLineParser parser;
    const QCommandLineOption since(QStringLiteral("since"), {}, QStringLiteral("DATE"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("P"));
    const QCommandLineOption device(QStringLiteral("device"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption csv(QStringLiteral("csv"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption db(QStringLiteral("record-db"), {}, QStringLiteral("DB"));
    parser.addOptions({since, port, device, csv, json, db});
    if (const int early = parseCommand(parser, command, RecordsHelp, args, 0); early != GoOn)
        return early;
    if (parser.isSet(csv) && parser.isSet(json))
        return usageError(command, QStringLiteral("--csv and --json exclude each other"));
    RecordFilter filter;
    if (parser.isSet(since)) {
        filter.since = sinceTime(parser.value(since));
        if (!filter.since.isValid())
            return usageError(
                command,
                QStringLiteral("--since takes YYYY-MM-DD or an ISO 8601 time, not %1").arg(parser.value(since)));
    }
    filter.port = parser.value(port);
    filter.device = parser.value(device);

    RecordStore store(parser.isSet(db) ? parser.value(db) : configuredRecordLocation());
    if (!openRecord(store))
        return Unusable;
    QString error;
    const std::optional<QList<DownloadRecord>> records = store.list(filter, &error);
    if (!records) {
        printErr(error);
        return Unusable;
    }
    if (parser.isSet(json))
        return writeOut(recordsJson(*records)) ? Done : Unusable;
    if (parser.isSet(csv)) {
        QList<QStringList> rows{recordCsvHeader()};
        for (const DownloadRecord &r : *records)
            rows.append(recordCsvRow(r));
        return writeOut(csv::toFileBytes(rows)) ? Done : Unusable;
    }
    return printOut(recordsTable(*records)) ? Done : Unusable;
}

int runReport(const QStringList &args)
{
    const QString command = QStringLiteral("report");
    QCommandLineParser parser;
    const QCommandLineOption db(QStringLiteral("record-db"), {}, QStringLiteral("DB"));
    parser.addOption(db);
    if (const int early = parseCommand(parser, command, ReportHelp, args, 2); early != GoOn)
        return early;
    const QString projectPath = parser.positionalArguments().at(0);
    const std::unique_ptr<OpenedProject> project = openProject(projectPath);
    if (!project)
        return Unusable;

    ReportContents contents;
    contents.projectPath = QFileInfo(projectPath).absoluteFilePath();
    contents.settings = project->shown;
    contents.table = project->table;
    contents.madeAt = QDateTime::currentDateTime();
    loadReportRecords(contents, parser.value(db));
    if (!contents.recordProblem.isEmpty())
        printErr(contents.recordProblem); // the report is still useful without them; it says why they are missing
    QString error;
    if (!writeReportPdf(contents, parser.positionalArguments().at(1), &error)) {
        printErr(error);
        return Unusable;
    }
    return Done;
}

} // namespace cli
