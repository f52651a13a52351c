// station: the production station on the command line. Every unit plugged into a slot is provisioned with
// its own identity row, recorded and labelled; one line per event on standard output (JSON with --json);
// Ctrl+C takes no new unit, lets the units in flight finish and prints the summary.
#include "Cli.h"
#include "CtrlC.h"

#include "Csv.h"
#include "DevicesSheet.h"
#include "ReportLibrary.h"
#include "ReportModule.h"
#include "SlotWatch.h"
#include "Station.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace cli {

namespace {

// The texts of this file are translated under the context "StationCommand".
struct Tr {
    // Tr::tr serves eventLine, printSummary and the Ctrl+C stop message.
    Q_DECLARE_TR_FUNCTIONS(StationCommand)
};

// Help text of station, read with QString::fromUtf8 in runStation.
const char *const StationHelp =
    "Usage: cloudcfg-cli station PROJECT --devices SHEET --slot PATH_OR_GLOB... [--presence] [--enter-config]\n"
    "                            [--reboot] [--labels DIR] [--printer NAME] [--label-template FILE]\n"
    "                            [--record-db URL] [--json]\n"
    "\n"
    "A production station: every unit plugged into a slot (a port path, a stable name such as\n"
    "/dev/serial/by-path/..., or a pattern such as /dev/serial/by-path/*usb-0:1.*; the slots are\n"
    "listed every 500 ms) is asked who it is (\"AT+MINFO\"), given the next free row of SHEET (a devices\n"
    "sheet without a port column; with an IMEI column, the row of the device's IMEI), sent the project\n"
    "with that row's values, recorded and, when it passed, labelled. A row is claimed in the record\n"
    "database before its download, so no row is given twice, also across a restart or several stations\n"
    "sharing --record-db (PostgreSQL). A unit that failed and comes back gets its own row again.\n"
    "\n"
    "Ctrl+C takes no new unit, lets the units in flight finish, prints the summary and ends with status\n"
    "130. Otherwise the station ends when its rows run out or the database cannot be reached: status 0\n"
    "when no unit failed, 1 when one did; 2 for wrong usage or a project or sheet that cannot be used.\n";

// The options of station as given. runStation registers them, with --devices required and --slot
// required and repeatable. prepareStation turns them into StationOptions.
struct StationOptionsGiven {
    QCommandLineOption devices{QStringLiteral("devices"),
                               QStringLiteral("the devices sheet: one row per unit, without a port column"),
                               QStringLiteral("SHEET")};
    QCommandLineOption slot{QStringLiteral("slot"),
                            QStringLiteral("a slot: a port path, a stable name or a pattern; repeat it for more slots"),
                            QStringLiteral("PATH_OR_GLOB")};
    QCommandLineOption presence{QStringLiteral("presence"),
                                QStringLiteral("the ports stay (fixed adapters): a unit is there while it answers "
                                               "\"AT+MINFO\", asked every second")};
    QCommandLineOption enterConfig{QStringLiteral("enter-config"), QStringLiteral("send \"+++++\" first")};
    QCommandLineOption reboot{QStringLiteral("reboot"), QStringLiteral("restart each unit after its download")};
    QCommandLineOption labels{QStringLiteral("labels"),
                              QStringLiteral("save each passed unit's label (PDF with a QR code) in DIR"),
                              QStringLiteral("DIR")};
    QCommandLineOption printer{QStringLiteral("printer"),
                               QStringLiteral("print each passed unit's label on printer NAME"),
                               QStringLiteral("NAME")};
    QCommandLineOption labelTemplate{
        QStringLiteral("label-template"),
        QStringLiteral("the label: JSON {\"width_mm\", \"height_mm\", \"lines\": [\"{ClientID}\", ...], \"qr\"}"),
        QStringLiteral("FILE")};
    QCommandLineOption recordDb{QStringLiteral("record-db"),
                                QStringLiteral("the record database (default: the configured one)"),
                                QStringLiteral("URL")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("one JSON object a line per event: time, slot, event (plugged, started, "
                                           "passed, failed, removed, stopped), row, identity, device, failed_command, "
                                           "answer, seconds")};
};

// An empty text becomes JSON null, so readers see null rather than "".
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// Every key is always written, with null where the event has no value. Only "seconds" is always a
// number.
QByteArray eventJson(const StationEvent &e)
{
    QJsonObject o;
    // The time is written as stored, with milliseconds. The text form converts it to local time
    // instead.
    o.insert(QStringLiteral("time"), e.time.toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("slot"), textOrNull(e.slot));
    o.insert(QStringLiteral("event"), stationEventName(e.kind));
    // A row of 0 or less means no row and gives null.
    o.insert(QStringLiteral("row"), e.row > 0 ? QJsonValue(e.row) : QJsonValue());
    o.insert(QStringLiteral("identity"), textOrNull(e.identity));
    o.insert(QStringLiteral("device"), e.device ? QJsonValue(*e.device) : QJsonValue());
    o.insert(QStringLiteral("failed_command"), textOrNull(e.failedCommand));
    o.insert(QStringLiteral("answer"), textOrNull(e.answer));
    o.insert(QStringLiteral("seconds"), e.seconds);
    o.insert(QStringLiteral("message"), textOrNull(e.message));
    // Compact JSON plus '\n' gives one object per line.
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Builds the tab-separated text form: time, slot and event always, then only the parts this event
// has. Texts that come from units or sheets pass through escapeField.
QString eventLine(const StationEvent &e)
{
    QString line = e.time.toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\t') + escapeField(e.slot) +
                   QLatin1Char('\t') + stationEventName(e.kind);
    // The row part is "row N" with the identity, and only for a row above 0.
    if (e.row > 0)
        line += QLatin1Char('\t') + Tr::tr("第 %1 行 %2").arg(e.row).arg(escapeField(e.identity));
    // Seconds are shown only for Passed and Failed, with one decimal: 12.34 gives "12.3s".
    if (e.kind == StationEventKind::Passed || e.kind == StationEventKind::Failed)
        line += QLatin1Char('\t') + QString::number(e.seconds, 'f', 1) + QLatin1Char('s');
    if (!e.failedCommand.isEmpty())
        line += QLatin1Char('\t') + escapeField(e.failedCommand);
    if (!e.message.isEmpty())
        line += QLatin1Char('\t') + escapeField(e.message);
    return line + QLatin1Char('\n');
}

// The label maker for the options given; empty when no label is wanted.
std::function<QString(const LabelFacts &)> labelMaker(const CommandLine &line, const StationOptionsGiven &o,
                                                      const LabelTemplate &labelTemplate)
{
    const QString folder = line.value(o.labels);
    const QString printer = line.value(o.printer);
    // With neither --labels nor --printer, options.label stays an empty function.
    if (folder.isEmpty() && printer.isEmpty())
        return {};
    // Captures by value: labelTemplate is a local of prepareStation, and this function outlives
    // that call.
    return [=](const LabelFacts &facts) {
        // Labels are drawn by the library loaded at start for this command (Qt GUI stays out of the others).
        QString error;
        // The report module is looked up on every call. A null module returns its error text.
        const ReportModule *drawing = reportModule(&error);
        if (!drawing)
            return error;
        // One label serves both outputs. It is saved first, so a failed save means it is not
        // printed.
        const UnitLabel label = makeUnitLabel(labelTemplate, facts);
        if (!folder.isEmpty() && !drawing->saveLabel(label, folder, labelFileName(facts), &error))
            return error;
        if (!printer.isEmpty() && !drawing->printLabel(label, printer, &error))
            return error;
        // The empty string means success; any other return is the error text.
        return QString();
    };
}

// Everything the station needs, checked before the first unit: problems are printed and false returned.
bool prepareStation(const CommandLine &line, const StationOptionsGiven &o, const OpenedProject &project,
                    StationRows &rows, StationOptions &options)
{
    // Problems are collected rather than returned at the first one, so every slot, sheet and
    // template problem is printed in one run.
    QStringList problems;
    for (const QString &slot : line.values(o.slot))
        if (const QString problem = slotProblem(slot); !problem.isEmpty())
            problems << problem;
    const QString sheetPath = line.value(o.devices);
    const DevicesSheet sheet =
        checkDevicesSheet(csv::readFile(sheetPath), sheetPath, project.shown, {}, stationSheetRules());
    // The rows are prepared even when the sheet had problems; those problems come back in
    // rows.problems.
    rows = prepareStationRows(sheet, project.shown, project.table);
    problems << rows.problems;
    LabelTemplate labelTemplate;
    if (line.isSet(o.labelTemplate)) {
        QString error;
        // A template that cannot be read adds its error, and the default LabelTemplate stays.
        if (const auto read = readLabelTemplate(line.value(o.labelTemplate), &error))
            labelTemplate = *read;
        else
            problems << error;
    }
    for (const QString &problem : problems)
        printErr(problem);
    // The options are filled even when there are problems. The caller returns Unusable without
    // using them.
    options.slotPaths = line.values(o.slot);
    options.presence = line.isSet(o.presence);
    options.enterConfig = line.isSet(o.enterConfig);
    options.reboot = line.isSet(o.reboot);
    options.recordDb = line.value(o.recordDb);
    // The project path is made absolute against the current directory at this point.
    options.projectPath = QFileInfo(line.positional().first()).absoluteFilePath();
    options.label = labelMaker(line, o, labelTemplate);
    return problems.isEmpty();
}

// With --json the summary goes to standard error, so standard output holds only JSON event lines.
void printSummary(const StationSummary &s, bool json)
{
    // Passed count, failed count, units per hour with one decimal, and rows left.
    const QString text = Tr::tr("合格 %1，不合格 %2，每小时 %3 台，剩余 %4 行")
                             .arg(s.passed)
                             .arg(s.failed)
                             .arg(QString::number(s.unitsPerHour, 'f', 1))
                             .arg(s.rowsLeft);
    if (json)
        printErr(text);
    else
        printOut(text + QLatin1Char('\n'));
}

} // namespace

// Parses with the project, prepares rows and options, starts the Station, polls until it stops
// while turning the first Ctrl+C into a stop, waits, prints the summary and picks the exit status.
int runStation(const QStringList &args)
{
    const StationOptionsGiven o;
    CommandLine line(QStringLiteral("station"), QString::fromUtf8(StationHelp));
    line.add(o.devices, CommandLine::Required);
    line.add(o.slot, CommandLine::Required | CommandLine::Repeatable);
    for (const QCommandLineOption *option :
         {&o.presence, &o.enterConfig, &o.reboot, &o.labels, &o.printer, &o.labelTemplate, &o.recordDb, &o.json})
        line.add(*option);
    // Exactly one positional argument: the PROJECT.
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    // Parses and opens the project together; any status other than GoOn, such as a usage error, is
    // returned as is.
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    StationRows rows;
    StationOptions options;
    if (!prepareStation(line, o, *project, rows, options))
        return Unusable;

    const bool json = line.isSet(o.json);
    // The rows are moved into the station. The callback captures json by value and prints each
    // event in the chosen form.
    Station station(std::move(rows), options, [json](const StationEvent &e) {
        if (json)
            writeOut(eventJson(e));
        else
            printOut(eventLine(e));
    });
    QString error;
    // A start failure prints its error and gives Unusable before any Ctrl+C watch exists.
    if (!station.start(&error)) {
        printErr(error);
        return Unusable;
    }
    // Lives until runStation returns, so Ctrl+C is watched during the whole loop and the wait.
    const CtrlC ctrlC;
    bool interrupted = false;
    while (!station.stopped()) {
        // interrupted makes stop run only once, even though pressed() stays true or Ctrl+C is
        // pressed again.
        if (CtrlC::pressed() && !interrupted) {
            interrupted = true;
            station.stop(Tr::tr("已按 Ctrl+C 停止"));
        }
        // The 20 ms sleep keeps the loop from spinning and bounds how late a Ctrl+C is noticed.
        QThread::msleep(20);
    }
    // Waits for the station's work to end after stopped(), so the summary includes the units that
    // finished last.
    station.wait();
    const StationSummary summary = station.summary();
    printSummary(summary, json);
    // Ctrl+C gives 130 even when units failed.
    if (interrupted)
        return StoppedByCtrlC;
    return summary.failed > 0 ? DeviceFailed : Done;
}

} // namespace cli
