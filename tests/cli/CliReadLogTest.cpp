// cloudcfg-cli read --watch --csv against cloudcfg-sim --modbus: the CSV log's header and lines, its cells
// written as the program's CSV files write them, whole lines after kill -9, and Ctrl+C after a whole round.
#include "Interrupt.h"
#include "RunCli.h"

#include "Csv.h"
#include "ProjectFile.h"
#include "SimProcess.h"
#include "TestEntries.h"
#include "TestFiles.h"
#include "Utf8.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Station 1: 4X 100 = 1234, 4X 103 = 0xFFFE (-2 as a signed value); 4X 300 does not exist.
struct Bench {
    QTemporaryDir dir;
    QString project = dir.filePath(QStringLiteral("p.cloudv2"));
    QString log = dir.filePath(QStringLiteral("log.csv"));
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};

    bool start()
    {
        testfiles::putFile(dir.filePath(QStringLiteral("map.json")), R"({"1": {"4X": {"100": 1234, "103": 65534}}})");
        VariableTable table;
        for (const TVariableRecord &e :
             {plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1), plcEntry("=level", "", Reg4X, 103, DataInt16),
              plcEntry("bad", "", Reg4X, 300, DataUInt16)})
            table.Entries[table.Count++] = e;
        QString error;
        return projectfile::writeFile(project, TProjectSettings{}, table).ok() && sim.start(&error);
    }
    QStringList args() const
    {
        return {QStringLiteral("--lang"),    QStringLiteral("zh"),
                QStringLiteral("read"),      project,
                QStringLiteral("--port"),    sim.devicePath(),
                QStringLiteral("--serial"),  QStringLiteral("9600,N,8,1"),
                QStringLiteral("--timeout"), QStringLiteral("200"),
                QStringLiteral("--watch"),   QStringLiteral("0.1"),
                QStringLiteral("--csv"),     log};
    }
    QByteArray logBytes() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Waits until the log holds lines lines (the header included).
    bool waitForLines(int lines) const
    {
        QElapsedTimer clock;
        clock.start();
        while (logBytes().count("\r\n") < lines && clock.elapsed() < 20000)
            QThread::msleep(20);
        return logBytes().count("\r\n") >= lines;
    }
};

// Checks that bytes are the log's header and whole round lines; returns the number of rounds.
int checkLog(const QByteArray &bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark, as the CSV files have";
    EXPECT_TRUE(bytes.endsWith("\r\n")) << "whole lines only: " << bytes.toStdString();
    const SheetRead read = csv::parse(QString::fromUtf8(bytes.mid(3)), QLatin1Char(','));
    EXPECT_TRUE(read.message.isEmpty()) << read.message.toStdString();
    if (read.rows.isEmpty())
        return 0;
    // The file as written: the formula-like name carries its apostrophe.
    EXPECT_EQ(read.rows[0].cells, (QStringList{u("时间"), u("press (kPa)"), u("'=level"), u("bad")}));
    int rounds = 0;
    for (qsizetype i = 1; i < read.rows.size(); ++i) {
        const QStringList &cells = read.rows[i].cells;
        ++rounds;
        EXPECT_EQ(cells.size(), 4) << i;
        if (cells.size() != 4)
            continue;
        const QDateTime at = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
        EXPECT_TRUE(at.isValid()) << cells[0].toStdString();
        EXPECT_LT(std::abs(at.secsTo(QDateTime::currentDateTime())), 120) << cells[0].toStdString();
        EXPECT_EQ(cells[1], u("123.4"));
        EXPECT_EQ(cells[2], u("-2")) << "a value stays a number";
        EXPECT_EQ(cells[3], u("异常码02：非法数据地址"));
    }
    return rounds;
}

TEST(CliReadLog, EveryRoundIsAWholeLineAfterTheProgramIsKilled)
{
    Bench b;
    ASSERT_TRUE(b.start());
    QProcess cli;
    cli.start(cliProgram(), b.args());
    ASSERT_TRUE(cli.waitForStarted(10000));
    ASSERT_TRUE(b.waitForLines(4)) << b.logBytes().toStdString() << cli.readAllStandardError().toStdString();
    cli.kill(); // SIGKILL: no chance to finish a line
    ASSERT_TRUE(cli.waitForFinished(10000));
    EXPECT_GE(checkLog(b.logBytes()), 3);
}

TEST(CliReadLog, CtrlCEndsAfterTheRoundInFlightWithItsLine)
{
    Bench b;
    ASSERT_TRUE(b.start());
    QProcess cli;
    cli.start(cliProgram(), b.args());
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray out;
    while (out.count(u("次请求").toUtf8()) < 2 && cli.waitForReadyRead(10000))
        out += cli.readAllStandardOutput();
    ASSERT_TRUE(interruptProcess(cli)) << "read ended before Ctrl+C: " << out.toStdString();
    ASSERT_TRUE(cli.waitForFinished(10000));
    out += cli.readAllStandardOutput();
    EXPECT_EQ(cli.exitCode(), 130);
    // Each round printed has its line in the log, and the log holds no other.
    EXPECT_EQ(checkLog(b.logBytes()), out.count(u("次请求").toUtf8())) << out.toStdString();
}

TEST(CliReadLog, ALogThatCannotBeCreatedStopsBeforeAnythingIsRead)
{
    Bench b;
    ASSERT_TRUE(b.start());
    QStringList args = b.args();
    args.last() = b.dir.filePath(QStringLiteral("no-such-folder/log.csv"));
    const qsizetype heard = b.sim.log().size();
    const CliRun run = runCli(args.mid(2));
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_TRUE(run.errText().contains(QStringLiteral("no-such-folder/log.csv"))) << run;
    EXPECT_EQ(b.sim.log().size(), heard);
}

} // namespace
