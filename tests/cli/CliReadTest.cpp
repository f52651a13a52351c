// cloudcfg-cli read against cloudcfg-sim --modbus: the plain lines, the JSON contract, the exit status,
// bad input, --watch until Ctrl+C.
#include "Interrupt.h"
#include "RunCli.h"

#include "ProjectFile.h"
#include "SimProcess.h"
#include "TestEntries.h"
#include "Utf8.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A project and a simulator serving station 1: 4X 100 = 1234, 4X 101..102 = the float 123.456, 0X 3 = 1.
struct Bench {
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("p.cloudv2"));
    // Built after dir, as declared, but the map file is written only in start, before sim.start.
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};

    // Fills the table in the given order, which is also the order in which variables are printed.
    bool start(const QList<TVariableRecord> &entries)
    {
        // 17142 and 59769 are 0x42F6 and 0xE979. Register 4X 300 is left out, so reading it yields
        // exception 02.
        testfiles::putFile(dir.filePath(QStringLiteral("map.json")),
                           R"({"1": {"4X": {"100": 1234, "101": 17142, "102": 59769}, "0X": {"3": 1}}})");
        VariableTable table;
        for (const TVariableRecord &e : entries)
            table.Entries[table.Count++] = e;
        QString error;
        // The project is written before the simulator starts, and the result is false if either
        // step fails.
        return projectfile::writeFile(project, TProjectSettings{}, table).ok() && sim.start(&error);
    }
    QStringList args(const QStringList &more = {}) const
    {
        // Every read uses 9600 8N1 and a 200 ms timeout. The argument more is appended, e.g.
        // --json or --watch.
        return QStringList{QStringLiteral("read"),      project,
                           QStringLiteral("--port"),    sim.devicePath(),
                           QStringLiteral("--serial"),  QStringLiteral("9600,N,8,1"),
                           QStringLiteral("--timeout"), QStringLiteral("200")} +
               more;
    }
};

TEST(CliRead, PlainLinesGiveValueUnitRawWordsOtherOrderOrErrorThenTheRequests)
{
    Bench b;
    ASSERT_TRUE(
        b.start({plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1), plcEntry("temp", "C", Reg4X, 101, DataFloat, 2),
                 plcEntry("pump", "", Reg0X, 3, DataBit), plcEntry("bad", "", Reg4X, 300, DataUInt16)}));
    const CliRun run = runCli(b.args());
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run; // one variable failed; the others are still printed
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four variable lines and a closing line that counts the requests.
    ASSERT_EQ(lines.size(), 5) << run;
    // With 1 as the sixth argument, 1234 prints as 123.4, and the last column is the raw word
    // 0x04D2.
    EXPECT_EQ(lines[0], u("press\t1\t4X(D)100\t123.4 kPa\t04D2"));
    // The float also shows the other word order: 0xE97942F6 read as a float is about
    // -1.883367e+25.
    EXPECT_EQ(lines[1], u("temp\t1\t4X(D)101\t123.46 C\t42F6 E979\t另一字序：-1.883367e+25"));
    EXPECT_EQ(lines[2], u("pump\t1\t0X(M)3\t1\t1"));
    // A failed variable gets its error in place of its value and raw words.
    EXPECT_EQ(lines[3], u("bad\t1\t4X(D)300\t异常码02：非法数据地址"));
    // Four variables need only three requests, so some of them are fetched together.
    EXPECT_TRUE(QRegularExpression(u("^3 次请求，用时 \\d+ ms$")).match(lines[4]).hasMatch()) << run;
}

TEST(CliRead, JsonKeepsTheScriptsNamesAndExitsZeroWhenEverythingWasRead)
{
    Bench b;
    // The trailing 1 on temp gives the low-word-first reading checked below.
    ASSERT_TRUE(b.start({plcEntry("temp", "C", Reg4X, 101, DataFloat, 1, 1), plcEntry("pump", "", Reg0X, 3, DataBit)}));
    const CliRun run = runCli(b.args({QStringLiteral("--json")}));
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    // Keys come sorted. VarName and StationAddress keep the project's spelling for scripts.
    EXPECT_EQ(o.keys(), (QStringList{"ms", "requests", "variables"})) << run;
    // Two variables in two areas take two requests.
    EXPECT_EQ(o.value("requests").toInt(), 2);
    EXPECT_TRUE(o.value("ms").isDouble());
    const QJsonArray variables = o.value("variables").toArray();
    ASSERT_EQ(variables.size(), 2) << run;
    const QJsonObject temp = variables[0].toObject();
    EXPECT_EQ(temp.keys(),
              (QStringList{"StationAddress", "VarName", "address", "error", "other_order", "raw", "value"}));
    EXPECT_EQ(temp.value("VarName").toString(), "temp");
    EXPECT_EQ(temp.value("StationAddress").toInt(), 1);
    EXPECT_EQ(temp.value("address").toString(), "4X(D)101");
    EXPECT_EQ(temp.value("raw").toString(), "42F6 E979");
    // Low word first reads E979 42F6: a huge number; the other order is the float as stored.
    EXPECT_LT(temp.value("value").toDouble(), -1e24);
    EXPECT_DOUBLE_EQ(temp.value("other_order").toDouble(), 123.5);
    // A read that worked has a null error.
    EXPECT_TRUE(temp.value("error").isNull());
    const QJsonObject pump = variables[1].toObject();
    EXPECT_EQ(pump.value("value"), QJsonValue(1));
    // A single bit has no second word, so it has no other order.
    EXPECT_TRUE(pump.value("other_order").isNull());
}

TEST(CliRead, BadInputExitsTwoWithAMessage)
{
    Bench b;
    ASSERT_TRUE(b.start({plcEntry("press", "", Reg4X, 100, DataInt16)}));
    const QString project = b.project;
    // Each case must exit 2 with nothing on stdout and with stderr naming the option or value at
    // fault: missing --port, a timeout that is not a number, a zero watch interval, a serial
    // setting with three fields, a baud that is not a number, a missing project, and a port that
    // cannot be opened.
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"read", project}, "--port"},
        {{"read", project, "--port", b.sim.devicePath(), "--timeout", "soon"}, "--timeout"},
        {{"read", project, "--port", b.sim.devicePath(), "--watch", "0"}, "--watch"},
        {{"read", project, "--port", b.sim.devicePath(), "--serial", "9600,N,8"}, "--serial"},
        {{"read", project, "--port", b.sim.devicePath(), "--serial", "fast,N,8,1"}, "fast"},
        {{"read", b.dir.filePath("missing.cloudv2"), "--port", b.sim.devicePath()}, "missing.cloudv2"},
        {{"read", project, "--port", "/dev/no-such-port-here"}, "/dev/no-such-port-here"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        EXPECT_TRUE(run.errText().contains(QLatin1String(c.message))) << c.message << run;
    }
}

// The text of a PDF as pdftotext reads it, without line breaks and blanks; empty when it cannot be read.
QString flatPdfText(const QString &path)
{
    QProcess p;
    // "-enc UTF-8" keeps the Chinese text decodable, and "-" sends the text to stdout.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Newlines and spaces are removed so expectations like "123.4kPa" hold however the PDF breaks
    // its lines.
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
}

TEST(CliRead, TheReportReadsThePlcFirstAndShowsEachValueOrItsErrorWithTheTime)
{
    // Without pdftotext the PDF's text cannot be checked, so the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    Bench b;
    ASSERT_TRUE(
        b.start({plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1), plcEntry("bad", "", Reg4X, 300, DataUInt16)}));
    const QString pdf = b.dir.filePath(QStringLiteral("report.pdf"));
    // Today's date in ISO form, the form in which the report prints its times.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    const CliRun run =
        runCli({QStringLiteral("report"), b.project, pdf, QStringLiteral("--read-port"), b.sim.devicePath()});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << "written, but one variable was not read" << run;
    EXPECT_TRUE(run.errText().contains(u("报告中写明了原因"))) << run;
    const QString text = flatPdfText(pdf);
    // The heading, press's value with its unit, its raw word, bad's error, and the count of
    // failures.
    for (const char *expected : {"试读值", "123.4kPa", "04D2", "失败：异常码02：非法数据地址", "1个读取失败"})
        EXPECT_TRUE(text.contains(u(expected))) << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(b.sim.devicePath())) << "the port read from" << text.toStdString();
    // Two reads plus the report's own time give at least three occurrences.
    EXPECT_GE(text.count(today), 3) << "the time of each read and of the report" << text.toStdString();

    // Every variable read: status 0.
    VariableTable one;
    one.Entries[one.Count++] = plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1);
    // The project is rewritten with only press, so every read works and the status drops to 0.
    ASSERT_TRUE(projectfile::writeFile(b.project, TProjectSettings{}, one).ok());
    EXPECT_EQ(
        runCli({QStringLiteral("report"), b.project, pdf, QStringLiteral("--read-port"), b.sim.devicePath()}).exitCode,
        0);
    // Without --read-port the report says that no value was read, and the PLC hears nothing.
    const qsizetype heard = b.sim.log().size();
    ASSERT_EQ(runCli({QStringLiteral("report"), b.project, pdf}).exitCode, 0);
    EXPECT_TRUE(flatPdfText(pdf).contains(u("没有试读值"))) << flatPdfText(pdf).toStdString();
    // The simulator's log size is unchanged, so no request reached it.
    EXPECT_EQ(b.sim.log().size(), heard);
}

TEST(CliRead, AReportWhosePortCannotBeOpenedIsNotWritten)
{
    Bench b;
    ASSERT_TRUE(b.start({plcEntry("press", "", Reg4X, 100, DataInt16)}));
    const QString pdf = b.dir.filePath(QStringLiteral("report.pdf"));
    // The port is checked before anything is written, so a bad port exits 2 and leaves no PDF
    // behind.
    const CliRun run = runCli({QStringLiteral("report"), b.project, pdf, QStringLiteral("--read-port"),
                               QStringLiteral("/dev/no-such-port-here")});
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("/dev/no-such-port-here"))) << run;
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(CliRead, WatchPrintsAnObjectPerRoundUntilCtrlC)
{
    Bench b;
    ASSERT_TRUE(b.start({plcEntry("press", "", Reg4X, 100, DataInt16)}));
    QProcess cli;
    cli.start(cliProgram(), QStringList{QStringLiteral("--lang"), QStringLiteral("zh")} +
                                b.args({QStringLiteral("--json"), QStringLiteral("--watch"), QStringLiteral("0.2")}));
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray out;
    // Waits for three newline-ended lines, one JSON object per round at 0.2 s intervals.
    while (out.count('\n') < 3 && cli.waitForReadyRead(10000))
        out += cli.readAllStandardOutput();
    ASSERT_TRUE(interruptProcess(cli)) << "watch ended before Ctrl+C: " << out.toStdString();
    ASSERT_TRUE(cli.waitForFinished(10000));
    out += cli.readAllStandardOutput();
    // 130 = 128 + SIGINT, the status of a watch ended by Ctrl+C.
    EXPECT_EQ(cli.exitCode(), 130);
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 3) << out.toStdString();
    // Every line, the last included, must be a whole object with press at 1234.
    for (const QByteArray &line : lines)
        EXPECT_EQ(QJsonDocument::fromJson(line).object().value("variables").toArray().at(0).toObject().value("value"),
                  QJsonValue(1234))
            << line.toStdString();
}

TEST(CliRead, TextOutputOfShowLintAndReadEscapesControlCharactersOfTheProject)
{
    // Names and a unit that would clear the terminal, ring it and move the cursor back, on one register
    // (so lint names them too).
    Bench b;
    ASSERT_TRUE(b.start(
        {plcEntry("a\x1b[2J", "k\x07", Reg4X, 100, DataInt16), plcEntry("b\x08\x7f\\", "", Reg4X, 100, DataInt16)}));
    const QList<QStringList> commands{
        b.args(), {QStringLiteral("show"), b.project}, {QStringLiteral("lint"), b.project}};
    for (const QStringList &args : commands) {
        const CliRun run = runCli(args);
        ASSERT_TRUE(run.finished) << run;
        const QString text = run.outText() + run.errText();
        for (const char control : {'\x1b', '\x07', '\x08', '\x7f'})
            EXPECT_FALSE(text.contains(QLatin1Char(control))) << args.first().toStdString() << ": " << run;
        // Each escaped where it stood, as every message quotes outside text.
        EXPECT_TRUE(text.contains(QStringLiteral("a\\x1B[2J"))) << args.first().toStdString() << ": " << run;
        // The backslash in the name comes out doubled, so it cannot be read as the start of an
        // escape.
        EXPECT_TRUE(text.contains(QStringLiteral("b\\x08\\x7F\\\\"))) << args.first().toStdString() << ": " << run;
    }
}

} // namespace

namespace {

TEST(CliRead, APortThatHangsUpEndsWatchWithin2sNamingThePort)
{
    Bench b;
    ASSERT_TRUE(b.start({plcEntry("press", "", Reg4X, 100, DataInt16)}));
    QProcess cli;
    cli.start(cliProgram(), b.args({QStringLiteral("--json"), QStringLiteral("--watch"), QStringLiteral("0.2")}));
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray out;
    // Waits for the first round's line, so the port is in use before it hangs up.
    while (!out.contains('\n') && cli.waitForReadyRead(10000))
        out += cli.readAllStandardOutput();
    b.sim.kill(); // the terminal hangs up, as a pulled USB adapter does
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(cli.waitForFinished(10000));
    // The CLI must notice the hang-up within 2 s of it, exit 2 and name the port on stderr.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(cli.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(cli.readAllStandardError()).contains(b.sim.devicePath()));
}

// Ctrl+C works even when the command was started with SIGINT ignored, as a shell starts a background job.
TEST(CliRead, CtrlCEndsEveryPlcCommandAlsoWhenStartedWithSigintIgnored)
{
    Bench b;
    ASSERT_TRUE(b.start({plcEntry("press", "", Reg4X, 100, DataInt16)}));
    // read --watch and scan --all, two PLC commands that keep running until stopped.
    const QList<QStringList> commands{
        b.args({QStringLiteral("--watch"), QStringLiteral("0.2")}),
        {QStringLiteral("scan"), QStringLiteral("--port"), b.sim.devicePath(), QStringLiteral("--all")},
    };
    for (const QStringList &args : commands) {
        QProcess cli;
        // An ignored signal stays ignored across fork and exec, so the child starts with SIGINT
        // set to SIG_IGN.
        const auto previous = std::signal(SIGINT, SIG_IGN);
        cli.start(cliProgram(), args);
        const bool started = cli.waitForStarted(10000);
        // Restored at once so the test process itself does not go on ignoring Ctrl+C.
        std::signal(SIGINT, previous);
        ASSERT_TRUE(started);
        // Waits up to 5 s for output; the result is not checked, and the next assertion fails if
        // the command has already ended.
        cli.waitForReadyRead(5000); // its first words: the command runs
        ASSERT_TRUE(interruptProcess(cli))
            << args.first().toStdString() << " ended before Ctrl+C: " << cli.readAllStandardOutput().toStdString()
            << cli.readAllStandardError().toStdString();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(cli.waitForFinished(10000)) << args.first().toStdString();
        // Each command must end within 2 s of the interrupt and exit with 130.
        EXPECT_LT(clock.elapsed(), 2000) << args.first().toStdString();
        EXPECT_EQ(cli.exitCode(), 130) << args.first().toStdString();
    }
}

} // namespace
