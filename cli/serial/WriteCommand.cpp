// cloudcfg-cli write: test values written into the PLC, each read back.
#include "Cli.h"

#include "CtrlC.h"
#include "Gbk.h"
#include "PlcWriter.h"
#include "SerialLine.h"
#include "TrafficRunLog.h"

#include <QCoreApplication>
#include <QTimer>

namespace cli {

namespace {

// Gives the functions below tr() under the translation context "WriteCommand", so their Chinese
// messages are looked up there.
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(WriteCommand)
};

const char *const WriteHelp =
    "Usage: cloudcfg-cli write FILE --port PORT [--serial BAUD,PARITY,DATA,STOP] [--timeout MS] [--log LOG] [-v]\n"
    "                          NAME=VALUE...\n"
    "\n"
    "Writes a test value into the PLC for each named variable of the project file FILE, over Modbus RTU, and\n"
    "reads it back. VALUE is in the variable's own terms: 12.5 for a variable with 1 decimal writes the\n"
    "register value 125; the variable's unit may follow it. A coil is written with function 5, one register\n"
    "with 6, a 32-bit value with 16 in the variable's word order. Only variables marked read-write in holding\n"
    "registers (4X) or coils (0X) can be written.\n"
    "\n"
    "Every NAME=VALUE is checked first (the name, whether the variable may be written, the value against\n"
    "the type's range and the variable's decimals); on any problem each is printed and nothing is sent.\n"
    "Then one line per write: name, the value, the frame sent, and the value read back or the error.\n"
    "\n"
    "A write counts as done only when the PLC's acknowledgement repeats the request exactly and the value\n"
    "read back is the value written (to the variable's decimals).\n"
    "\n"
    "Exit status: 0 every write was done, 1 the PLC refused one, did not answer, acknowledged something else\n"
    "or read back another value, 2 a usage, file, value or port problem (a port that fails names itself).\n"
    "Ctrl+C stops after the request in flight (130).\n";

// Used when --timeout is absent; a given --timeout must lie from 10 to 60000 ms.
constexpr int DefaultTimeoutMs = 1000;

// The row of the entry named name; -1 when none is.
int rowNamed(const VariableTable &table, const QString &name)
{
    // Linear search comparing GBK-decoded names, so the first matching row wins when two entries
    // share a name.
    for (int i = 0; i < table.Count; ++i)
        if (gbk::decode(table.Entries[size_t(i)].VarName.text()) == name)
            return i;
    return -1;
}

// The plans of the NAME=VALUE arguments; every problem goes into problems.
QList<WritePlan> plansOf(const VariableTable &table, const QStringList &assignments, QStringList &problems)
{
    QList<WritePlan> plans;
    // Names already met in earlier assignments, for the duplicate check; a name goes in even when
    // its own assignment failed.
    QStringList seen;
    for (const QString &assignment : assignments) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        // Catches both a missing '=' (-1) and an empty name (0), so "=5" is refused like "5".
        if (equals <= 0) {
            problems << Tr::tr("“%1”：应写成 变量名=数值").arg(assignment);
            continue;
        }
        // Only the name is trimmed; everything after the first '=' goes to planWrite as it stands,
        // so "a=b=c" hands "b=c" on as the value.
        const QString name = assignment.left(equals).trimmed();
        const int row = rowNamed(table, name);
        QString error;
        // The duplicate check comes first: a second "x=…" reports the duplicate even when x is not
        // in the table.
        if (seen.contains(name))
            error = Tr::tr("同一个变量给了两次");
        else if (row < 0)
            error = Tr::tr("变量表中没有这个变量");
        seen << name;
        // planWrite runs only when name and row are good; it sets error when it returns no plan.
        if (error.isEmpty())
            if (const auto plan = planWrite(table.Entries[size_t(row)], row, assignment.mid(equals + 1), &error))
                plans << *plan;
        // Every assignment is checked, so all problems are reported together, each prefixed by its
        // name.
        if (!error.isEmpty())
            problems << QStringLiteral("%1: %2").arg(name, error);
    }
    return plans;
}

struct WriteOptions {
    PlcLineOptions plc; // --port, --log, -v
    QCommandLineOption serial{QStringLiteral("serial"),
                              QStringLiteral("The line, e.g. 9600,N,8,1 (default: the PLC serial settings of FILE)."),
                              QStringLiteral("LINE")};
    QCommandLineOption timeout{QStringLiteral("timeout"),
                               QStringLiteral("How long to wait for each answer (default 1000)."),
                               QStringLiteral("MS")};
};

// The line of the options or of the project; nothing, with the problem printed, when it is bad.
std::optional<SerialLine> lineOf(const CommandLine &line, const WriteOptions &o, const OpenedProject &project)
{
    const QString port = line.value(o.plc.port);
    // An explicit --serial takes the place of the project's PLC serial settings altogether.
    if (line.isSet(o.serial))
        return serialOptionLine(line, port, line.value(o.serial));
    QString error;
    // Only this branch prints its own error; serialOptionLine is returned as it is.
    const std::optional<SerialLine> serial = plcSerialLine(port, project.shown.SerialWord, &error);
    if (!serial)
        printErr(error);
    return serial;
}

// One output line per write, tab-separated: escaped name, written value, frame, then one result
// field, taken in this order: the write's error, the read-back's error, a read-back that differs,
// or the matching read-back.
QString outcomeLine(const OpenedProject &project, const WritePlan &plan, const WriteOutcome &outcome)
{
    const TVariableRecord &entry = project.table.Entries[size_t(plan.variable.row)];
    const QString unit = gbk::decode(entry.VarUnit.text());
    // The unit gets a leading space only when there is one, e.g. "12.5 V" or plain "12.5".
    const QString withUnit = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    QStringList fields{escapeField(gbk::decode(entry.VarName.text())),
                       Tr::tr("写入 %1").arg(writtenValueText(plan) + withUnit), frameText(plan.frame)};
    if (!outcome.ok())
        fields << Tr::tr("写入失败：%1").arg(outcome.error);
    else if (!outcome.readBack.ok())
        fields << outcome.readBack.error;
    else if (outcome.readBackDiffers)
        fields << Tr::tr("读回 %1，与写入的数值不符").arg(valueText(plan.variable, *outcome.readBack.value) + withUnit);
    else
        fields << Tr::tr("读回 %1").arg(valueText(plan.variable, *outcome.readBack.value) + withUnit);
    return fields.join(QLatin1Char('\t'));
}

} // namespace

int runWrite(const QStringList &args)
{
    const WriteOptions o;
    CommandLine line(QStringLiteral("write"), QString::fromUtf8(WriteHelp));
    line.add(o.plc.port, CommandLine::Required);
    line.add(o.serial);
    line.add(o.timeout);
    o.plc.logging.addTo(line);
    line.setPositional(2, true);
    std::unique_ptr<OpenedProject> project;
    // Parses the arguments and opens FILE; any status other than GoOn (help, usage, file problem)
    // is returned at once.
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    WriteJob job;
    job.timeoutMs = DefaultTimeoutMs;
    if (line.isSet(o.timeout)) {
        bool ok = false;
        // A failed toInt leaves ok false, so "abc" is refused like 5 or 70000.
        job.timeoutMs = line.value(o.timeout).toInt(&ok);
        if (!ok || job.timeoutMs < 10 || job.timeoutMs > 60000)
            return line.usageError(QStringLiteral("--timeout takes milliseconds from 10 to 60000"));
    }
    // A port of only blanks is a usage error here, before any line is built.
    if (line.value(o.plc.port).trimmed().isEmpty())
        return line.usageError(QStringLiteral("--port needs a port name"));
    const std::optional<SerialLine> serial = lineOf(line, o, *project);
    if (!serial)
        return Unusable;
    job.line = *serial;
    QStringList problems;
    // The first positional is FILE; the rest are the NAME=VALUE assignments.
    job.plans = plansOf(project->table, line.positional().mid(1), problems);
    // Nothing is sent if any assignment failed: every problem is printed, then a summary line.
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            printErr(problem);
        printErr(Tr::tr("没有写入任何数值"));
        return Unusable;
    }
    // The traffic log starts only once every check has passed.
    TrafficRunLog log;
    if (!log.start(line, o.plc.logging))
        return Unusable;

    PlcWriter writer;
    writer.setTrafficLog(log.log());
    // A failed print of a result line makes the run Unusable; DeviceFailed is set only while the
    // status is still Done, so it never hides Unusable.
    int status = Done;
    // index is the position in job.plans, which stays alive and unchanged while the writer runs.
    QObject::connect(&writer, &PlcWriter::written, &writer, [&](int index, const WriteOutcome &outcome) {
        if (!printOut(outcomeLine(*project, job.plans[index], outcome) + QLatin1Char('\n')))
            status = Unusable;
        else if (!outcome.proven() && status == Done)
            status = DeviceFailed;
    });
    // finished ends the event loop whether or not a failure is reported; a non-empty failure makes
    // the run Unusable.
    QObject::connect(&writer, &PlcWriter::finished, &writer, [&](const QString &failure) {
        if (!failure.isEmpty()) {
            printErr(failure);
            status = Unusable;
        }
        QCoreApplication::exit();
    });
    // The watch only asks the job's stop token; the writer ends after its request in flight and
    // still emits finished.
    const CtrlCWatch ctrlC([&] { job.stop.requestStop(); });
    // Deferred to the event loop so that exec() is running when finished calls exit().
    QTimer::singleShot(0, &writer, [&] { writer.write(job); });
    QCoreApplication::exec();
    if (!log.finish())
        return Unusable;
    // Ctrl+C turns Done or DeviceFailed into StoppedByCtrlC; Unusable is kept.
    return CtrlC::pressed() && status != Unusable ? StoppedByCtrlC : status;
}

} // namespace cli
