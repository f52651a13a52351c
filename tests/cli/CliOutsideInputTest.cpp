// cloudcfg-cli given hostile input: a sheet of captions and empty lines, malformed secrets, formula-like
// cells, a read-only project, an echoing gateway, a batch with options it cannot honour, and Ctrl+C.
#include "Interrupt.h"
#include "RunCli.h"

#include "DownloadFixtures.h"
#include "ProjectFile.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using testfiles::fileBytes;
using testfiles::putFile;

// Turns a UTF-8 literal into a QString, so the Chinese messages below can be compared with the
// CLI's decoded stderr.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// An MQTT project (password "secret") of the given entries.
QString writeProject(const QTemporaryDir &dir, const QStringList &names)
{
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 0);
    // Entry i goes to 4X register i + 1 as Int16, so names {"V1", "V2"} land on registers 1 and 2.
    // Each name passes through toLatin1, which keeps only Latin-1 text intact.
    for (int i = 0; i < names.size(); ++i)
        fixture::append(*table,
                        fixture::entry(Reg4X, 1, quint16(i + 1), names.at(i).toLatin1().constData(), DataInt16));
    const QString path = dir.filePath(QStringLiteral("site.cloudv2"));
    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
    // return void.
    EXPECT_TRUE(projectfile::writeFile(path, settings, *table).ok());
    return path;
}

} // namespace

TEST(CliOutsideInput, CaptionsFollowedByEmptyLinesChangeNothing)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, {u("V1"), u("V2")});
    const QString sheet = dir.filePath(QStringLiteral("vars.csv"));
    ASSERT_EQ(runCli({QStringLiteral("export-variables"), project, sheet}).exitCode, 0);
    // indexOf finds the first CRLF and + 2 keeps it, so captions is the header row with its line
    // end and nothing after it.
    const QByteArray captions = fileBytes(sheet).left(fileBytes(sheet).indexOf("\r\n") + 2);
    // The project's bytes before any import. Every run in the loop below must leave them
    // identical.
    const QByteArray before = fileBytes(project);
    // Three bodies that hold no variable: nothing, a million bare LFs, and CRLF lines of only
    // commas or a blank. Each body is tried both as a replacing import and with --append.
    for (const QByteArray &empty : {QByteArray(), QByteArray(1000000, '\n'), QByteArray("\r\n,,,\r\n ,\r\n")}) {
        putFile(sheet, captions + empty);
        for (const QStringList &extra : {QStringList{}, QStringList{QStringLiteral("--append")}}) {
            const CliRun run = runCli(QStringList{QStringLiteral("import-variables"), project, sheet} + extra);
            ASSERT_TRUE(run.finished) << run;
            // Exit status 2 means the sheet was refused as empty, and the message names the
            // sheet's path.
            EXPECT_EQ(run.exitCode, 2) << run;
            EXPECT_EQ(run.errText(), u("“%1”中没有变量，项目文件没有改动。\n").arg(sheet)) << run;
            EXPECT_EQ(fileBytes(project), before);
        }
    }
}

TEST(CliOutsideInput, FormulaLikeCellsAreExportedAsTextAndImportedBackExactly)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, {u("V1")});
    const QString sheet = dir.filePath(QStringLiteral("vars.csv"));
    ASSERT_EQ(runCli({QStringLiteral("export-variables"), project, sheet}).exitCode, 0);
    // A unit "=1+2" and a period "@SUM" would run in a spreadsheet.
    QByteArray bytes = fileBytes(sheet);
    // The match ",V1," ends at the comma after the name, so + 4 is the first byte of the next
    // cell. Inserting there makes that cell start with "=1+2".
    const qsizetype unitAt = bytes.indexOf(",V1,") + 4;
    bytes.insert(unitAt, "=1+2");
    putFile(sheet, bytes);
    ASSERT_EQ(runCli({QStringLiteral("import-variables"), project, sheet}).exitCode, 0);
    const QString again = dir.filePath(QStringLiteral("again.csv"));
    ASSERT_EQ(runCli({QStringLiteral("export-variables"), project, again}).exitCode, 0);
    // The re-export writes the cell with a leading apostrophe, the usual mark that makes a
    // spreadsheet show a cell as text rather than evaluate it.
    EXPECT_TRUE(fileBytes(again).contains(",V1,'=1+2,")) << fileBytes(again).toStdString();
    const QByteArray saved = fileBytes(project);
    // Importing the apostrophe form must give the same project bytes as importing the bare "=1+2",
    // so the apostrophe is dropped on the way in.
    ASSERT_EQ(runCli({QStringLiteral("import-variables"), project, again}).exitCode, 0);
    EXPECT_EQ(fileBytes(project), saved);
}

TEST(CliOutsideInput, SetNeverRepeatsAMalformedSecretAndKeepsAReadOnlyProject)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, {u("V1")});
    // Neither form has the name=value shape, so set rejects both, and the secret must not appear
    // in stdout or stderr.
    for (const char *text : {"MqttBlock.Psw:hunter2", "MqttBlock.Psw hunter2"}) {
        const CliRun run = runCli({QStringLiteral("set"), project, u(text)});
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_FALSE(run.errText().contains(QStringLiteral("hunter2"))) << run;
        EXPECT_FALSE(run.outText().contains(QStringLiteral("hunter2"))) << run;
    }
    // Read bits only, for owner, user, group and others, so no write bit is set anywhere.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(project, readOnly));
    const QByteArray before = fileBytes(project);
    // A valid assignment that would change the file, so only the read-only state can make it fail.
    const CliRun run = runCli({QStringLiteral("set"), project, QStringLiteral("UploadPeriod=10")});
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_TRUE(run.errText().contains(u("只读"))) << run;
    EXPECT_EQ(fileBytes(project), before);
    // The mask 0x7077 keeps the Owner, Group and Other bits and drops the User bits (0x0700). Qt
    // fills the User bits from the current user's access rather than from the file's mode. The
    // check proves the CLI did not restore write permission.
    EXPECT_EQ(QFile::permissions(project) & QFile::Permissions(0x7077), readOnly & QFile::Permissions(0x7077));
}

TEST(CliOutsideInput, AnEchoingGatewayThatRefusesAnEntryIsAFailure)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, {u("BOOK1"), u("LOOK2")});
    // The simulator echoes each command back and answers with an error to commands matching the
    // pattern AT\+SET4X@.
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--echo"), QStringLiteral("--error-on"),
                    QStringLiteral("AT\\+SET4X@")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath()});
    ASSERT_TRUE(run.finished) << run;
    // Exit 1 means the gateway was reached but refused an entry. The message must name BOOK1 and
    // must not report success.
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_FALSE(run.errText().contains(u("下载成功"))) << run;
    EXPECT_TRUE(run.errText().contains(u("BOOK1"))) << run;

    // The same gateway that accepts everything: the echo is passed over and its OK counts.
    SimProcess accepting({QStringLiteral("--config-mode"), QStringLiteral("--echo")});
    ASSERT_TRUE(accepting.start(&error)) << error.toStdString();
    const CliRun ok = runCli({QStringLiteral("download"), project, QStringLiteral("--port"), accepting.devicePath()});
    EXPECT_EQ(ok.exitCode, 0) << ok;
    EXPECT_TRUE(ok.errText().contains(u("下载成功"))) << ok;
}

TEST(CliOutsideInput, ABatchRefusesTheTrafficLogOptionsInsteadOfDroppingThem)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, {u("V1")});
    // Two --port options make the download a batch over two gateways.
    SimProcess one({QStringLiteral("--config-mode")});
    SimProcess two({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(one.start(&error) && two.start(&error)) << error.toStdString();
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    // Each option is tried alone, and both must draw the same refusal naming "--log and -v".
    for (const QStringList &option : {QStringList{QStringLiteral("--log"), log}, QStringList{QStringLiteral("-v")}}) {
        const CliRun run = runCli(QStringList{QStringLiteral("download"), project, QStringLiteral("--port"),
                                              one.devicePath(), QStringLiteral("--port"), two.devicePath()} +
                                  option);
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_TRUE(run.errText().contains(QStringLiteral("--log and -v"))) << run;
    }
    // The refusal comes before any work: no log file is created and neither gateway receives a
    // byte.
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_TRUE(one.log().isEmpty());
    EXPECT_TRUE(two.log().isEmpty());
}

TEST(CliOutsideInput, CtrlCEndsABatchWithItsSummaryAndReport)
{
    QTemporaryDir dir;
    QStringList names;
    // Twenty entries at 150 ms latency per command keep the batch running long enough to interrupt
    // it midway.
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("V%1").arg(i);
    const QString project = writeProject(dir, names);
    SimProcess one({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("150")});
    SimProcess two({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("150")});
    QString error;
    ASSERT_TRUE(one.start(&error) && two.start(&error)) << error.toStdString();
    const QString report = dir.filePath(QStringLiteral("report.json"));

    // A QProcess rather than runCli, because the test must signal the CLI while it runs. The
    // --lang zh option fixes the language of the messages checked below.
    QProcess process;
    process.start(cliProgram(), {QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("download"), project,
                                 QStringLiteral("--port"), one.devicePath(), QStringLiteral("--port"), two.devicePath(),
                                 QStringLiteral("--report"), report});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Once both gateways have received a few commands, Ctrl+C.
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms, giving up after 20 s, until each simulator's log has at least three
    // newline-ended lines.
    while ((one.log().count('\n') < 3 || two.log().count('\n') < 3) && waited.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_TRUE(interruptProcess(process))
        << "the batch ended before Ctrl+C: " << process.readAllStandardError().toStdString();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << err.toStdString();
    // 130 is the shell convention 128 + SIGINT (2) for a run ended by Ctrl+C. Here it must come
    // through a normal exit rather than death by the signal.
    EXPECT_EQ(process.exitCode(), 130) << err.toStdString();
    EXPECT_TRUE(err.contains(u("已停止"))) << err.toStdString();
    // Even when stopped, stdout carries the summary naming both ports, and the --report JSON marks
    // the run as "stopped".
    EXPECT_TRUE(out.contains(one.devicePath()) && out.contains(two.devicePath())) << out.toStdString();
    EXPECT_TRUE(fileBytes(report).contains("\"stopped\"")) << fileBytes(report).toStdString();
    // Each gateway got whole commands only, and not all of them.
    for (const SimProcess *sim : {&one, &two}) {
        // A log ending in CRLF means no command was cut off midway, and the absence of "V20" means
        // the last entry was never sent.
        EXPECT_TRUE(sim->log().endsWith("\r\n"));
        EXPECT_FALSE(sim->log().contains("V20"));
    }
}
