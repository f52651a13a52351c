// Every file cloudcfg-cli writes, on a full disk: the command fails, says so, and the previous file stays
// as it was with no temporary file beside it. The disk is made "full" for the tool alone: its files may
// not grow (RLIMIT_FSIZE 0) and the signal that limit sends is ignored, so every write fails with EFBIG.
// A command that opens a serial port gets the limit once the port is open (opening writes a lock file).
#include "RunCli.h"

#include "SimProcess.h"
#include "VariableWorkbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace {

using testfiles::fileBytes;
using testfiles::putFile;

void ignoreFileSizeSignal(QProcess &process)
{
    process.setChildProcessModifier([] { ::signal(SIGXFSZ, SIG_IGN); });
}

// Files of the running process may no longer grow.
bool fillTheDiskOf(const QProcess &process)
{
    // Never pid 0, which is this test program itself.
    const qint64 pid = process.processId();
    if (process.state() != QProcess::Running || pid <= 0)
        return false;
    const rlimit none{0, 0};
    return ::prlimit(pid_t(pid), RLIMIT_FSIZE, &none, nullptr) == 0;
}

CliRun finish(QProcess &process)
{
    CliRun run;
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList cliArguments(const QStringList &args)
{
    return QStringList{QStringLiteral("--lang"), QStringLiteral("zh")} + args;
}

CliRun runCliOnAFullDisk(const QStringList &args)
{
    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    process.start(cliProgram(), cliArguments(args));
    if (!process.waitForStarted(10000))
        return {};
    return finish(process);
}

// Runs a command that talks to the gateways; the disk fills up once every one has received a first byte.
CliRun runCliFillingTheDisk(const QStringList &args, const QList<const SimProcess *> &sims)
{
    QProcess process;
    ignoreFileSizeSignal(process);
    process.start(cliProgram(), cliArguments(args));
    if (!process.waitForStarted(10000))
        return {};
    QElapsedTimer waited;
    waited.start();
    const auto allStarted = [&sims] {
        return std::all_of(sims.begin(), sims.end(), [](const SimProcess *sim) { return !sim->log().isEmpty(); });
    };
    while (!allStarted() && waited.elapsed() < 20000)
        QThread::msleep(10);
    EXPECT_TRUE(fillTheDiskOf(process));
    return finish(process);
}

QStringList folderEntries(const QTemporaryDir &dir)
{
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

} // namespace

TEST(CliFullDisk, EveryWrittenFileKeepsItsPreviousContent)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.cloudv2"));
    const QString sheet = dir.filePath(QStringLiteral("vars.csv"));
    const QString target = dir.filePath(QStringLiteral("target.out"));
    putFile(project, fileBytes(dataFile("tcp_three.cloudv2")));
    putFile(sheet, variableworkbook::header().join(QLatin1Char(',')).toUtf8() +
                       "\r\n1,有符号16位,4X(D)1,0,NULL,V1,,只读,不启用,不存储,\r\n");
    const QByteArray previous = "the previous content";
    const struct {
        const char *name;
        QStringList args;
        QString written; // the file the command writes
    } cases[] = {
        {"set", {QStringLiteral("set"), target, QStringLiteral("UploadPeriod=10")}, target},
        {"import", {QStringLiteral("import-variables"), target, sheet}, target},
        {"new_force", {QStringLiteral("new"), target, QStringLiteral("--force")}, target},
        {"export_csv",
         {QStringLiteral("export-variables"), project, dir.filePath(QStringLiteral("t.csv"))},
         dir.filePath(QStringLiteral("t.csv"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // set and import read the project they replace.
        putFile(c.written, c.written == target ? fileBytes(project) : previous);
        const QByteArray before = fileBytes(c.written);
        const QStringList entriesBefore = folderEntries(dir);
        const CliRun run = runCliOnAFullDisk(c.args);
        ASSERT_TRUE(run.finished) << run;
        EXPECT_NE(run.exitCode, 0) << run;
        EXPECT_TRUE(run.errText().contains(QFileInfo(c.written).fileName())) << run;
        EXPECT_EQ(fileBytes(c.written), before);
        EXPECT_EQ(folderEntries(dir), entriesBefore);
    }
}

TEST(CliFullDisk, TheTrafficLogAndTheBatchReportKeepTheirPreviousContent)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const QString report = dir.filePath(QStringLiteral("report.json"));
    putFile(log, "old log");
    putFile(report, "old report");
    // Slow gateways: the download is still running when the disk fills up.
    const QStringList slow{QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("300")};
    SimProcess one(slow);
    SimProcess two(slow);
    QString error;
    ASSERT_TRUE(one.start(&error)) << error.toStdString();
    ASSERT_TRUE(two.start(&error)) << error.toStdString();
    const QStringList entriesBefore = folderEntries(dir);

    const CliRun single =
        runCliFillingTheDisk({QStringLiteral("download"), dataFile("mqtt_empty.cloudv2"), QStringLiteral("--port"),
                              one.devicePath(), QStringLiteral("--log"), log},
                             {&one});
    ASSERT_TRUE(single.finished) << single;
    EXPECT_NE(single.exitCode, 0) << single;
    EXPECT_TRUE(single.errText().contains(QStringLiteral("traffic.log"))) << single;
    EXPECT_EQ(fileBytes(log), "old log");

    const CliRun batch = runCliFillingTheDisk({QStringLiteral("download"), dataFile("mqtt_empty.cloudv2"),
                                               QStringLiteral("--port"), one.devicePath(), QStringLiteral("--port"),
                                               two.devicePath(), QStringLiteral("--report"), report},
                                              {&one, &two});
    ASSERT_TRUE(batch.finished) << batch;
    EXPECT_NE(batch.exitCode, 0) << batch;
    EXPECT_TRUE(batch.errText().contains(QStringLiteral("report.json"))) << batch;
    EXPECT_EQ(fileBytes(report), "old report");
    EXPECT_EQ(folderEntries(dir), entriesBefore);
}
