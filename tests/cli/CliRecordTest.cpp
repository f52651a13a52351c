// The provisioning record through cloudcfg-cli against cloudcfg-sim: what every download leaves in it,
// "records" with its filters and forms, a database that goes away mid-batch, and the commissioning report.
#include "ExpectedStreams.h"
#include "RunCli.h"

#include "DownloadFixtures.h"
#include "PostgresServer.h"
#include "ProjectFile.h"
#include "RecordProof.h"
#include "RecordStore.h"
#include "SimProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <sys/resource.h>

namespace {

// Turns a UTF-8 literal into a QString, so expected texts with Chinese characters compare
// correctly against what the tool prints.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The identity answer the simulator gives to AT+MINFO, with its CRLF and OK; a download's record
// must store it verbatim in "device".
const QString InfoAnswer = u("+MINFO: cloudcfg-sim,4G DTU,V1.0.8,IMEI 860000000000001\r\nOK");

// Whether a record's proof covers exactly bytes.
bool proofCovers(const QString &proof, const QByteArray &bytes)
{
    // A proof text that does not parse gives an empty optional, so a missing or malformed proof
    // counts as not covering, even for empty bytes.
    const std::optional<recordproof::Proof> p = recordproof::parse(proof);
    return p && recordproof::matches(*p, bytes);
}

// `records --json` with extra arguments; its records, newest first.
QJsonArray listRecords(const QStringList &extra = {})
{
    // The exit-code check is non-fatal, so a failed run still returns; its output then yields an
    // empty array, and the caller's size assertion reports it.
    const CliRun run = runCli(QStringList{QStringLiteral("records"), QStringLiteral("--json")} + extra);
    EXPECT_EQ(run.exitCode, 0) << run;
    return QJsonDocument::fromJson(run.out).object().value(u("records")).toArray();
}

// One download outcome. The simulator arguments provoke the outcome, and the other fields are what
// the single record must then hold.
struct SingleCase {
    const char *name;
    QStringList simArgs;
    // Either "succeeded" or "failed". It also decides the expected exit code: 0 for "succeeded", 1
    // otherwise.
    const char *result;
    bool deviceAnswers;
    const char *failedCommand; // null: none
    const char *answer;        // null: none
    QByteArray sent;           // the bytes hashed
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SingleCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliRecordSingle : public ::testing::TestWithParam<SingleCase> {};

TEST_P(CliRecordSingle, EveryDownloadAddsOneRecord)
{
    const SingleCase c = GetParam();
    // Each case starts its own simulator, so the record list holds only this download.
    SimProcess sim(c.simArgs);
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const QString project = dataFile("tcp_three.cloudv2");
    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--enter-config")});
    ASSERT_TRUE(run.finished) << run;
    // The exit code follows the recorded result, so a refused or silent command fails the run but
    // a missing identity does not.
    EXPECT_EQ(run.exitCode, QLatin1String(c.result) == QLatin1String("succeeded") ? 0 : 1) << run;
    // The identity is asked once, after configuration mode and before the download.
    EXPECT_TRUE(sim.log().startsWith("+++++\nAT+MINFO\r\nAT+CLRVAR?\r\n")) << sim.log().toStdString();

    const QJsonArray records = listRecords();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records.at(0).toObject();
    EXPECT_EQ(r.value(u("result")).toString(), QLatin1String(c.result));
    EXPECT_EQ(r.value(u("port")).toString(), sim.devicePath());
    EXPECT_EQ(r.value(u("project")).toString(), QFileInfo(project).absoluteFilePath());
    // The "no identity" case has the device silent on AT+MINFO, yet the download goes on; the
    // device field is then JSON null, not an empty string.
    EXPECT_EQ(r.value(u("device")), c.deviceAnswers ? QJsonValue(InfoAnswer) : QJsonValue(QJsonValue::Null));
    EXPECT_EQ(r.value(u("failed_command")),
              c.failedCommand ? QJsonValue(u(c.failedCommand)) : QJsonValue(QJsonValue::Null));
    EXPECT_EQ(r.value(u("answer")), c.answer ? QJsonValue(u(c.answer)) : QJsonValue(QJsonValue::Null));
    // The proof must match exactly the bytes sent. In failed cases that is everything up to and
    // including the command that got no good answer.
    EXPECT_TRUE(proofCovers(r.value(u("proof")).toString(), c.sent)) << r.value(u("proof")).toString().toStdString();
    EXPECT_TRUE(r.value(u("sha256")).isNull());
    EXPECT_EQ(r.value(u("version")).toString(), u("2.0"));
    EXPECT_FALSE(r.value(u("operator")).toString().isEmpty());
    // The time must parse as ISO with milliseconds and be UTC, not local time.
    const QDateTime time = QDateTime::fromString(r.value(u("time")).toString(), Qt::ISODateWithMs);
    EXPECT_TRUE(time.isValid() && time.timeSpec() == Qt::UTC) << r.value(u("time")).toString().toStdString();
    // Allows two minutes either way between the recorded time and now.
    EXPECT_LT(std::abs(time.secsTo(QDateTime::currentDateTimeUtc())), 120);
}

const QByteArray UartCommand = "AT+UARTCFG@115200,8,2,2,300,1024,0,500\r\n";
// Offset just past the UART command and its CRLF in the full stream. left(UartEnd) is then every
// byte written before the device refused or ignored that command, that command included.
const qsizetype UartEnd = TcpThreeStream.indexOf(UartCommand) + UartCommand.size();

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CliRecordSingle,
    ::testing::Values(SingleCase{"succeeded", {}, "succeeded", true, nullptr, nullptr, TcpThreeStream},
                      SingleCase{"refused",
                                 {QStringLiteral("--error-on"), QStringLiteral("^AT\\+UARTCFG")},
                                 "failed",
                                 true,
                                 "AT+UARTCFG@115200,8,2,2,300,1024,0,500",
                                 "ERROR\r\n",
                                 TcpThreeStream.left(UartEnd)},
                      SingleCase{"silent",
                                 {QStringLiteral("--silent-on"), QStringLiteral("^AT\\+UARTCFG")},
                                 "failed",
                                 true,
                                 "AT+UARTCFG@115200,8,2,2,300,1024,0,500",
                                 nullptr,
                                 TcpThreeStream.left(UartEnd)},
                      SingleCase{"no identity",
                                 {QStringLiteral("--silent-on"), QStringLiteral("^AT\\+MINFO")},
                                 "succeeded",
                                 false,
                                 nullptr,
                                 nullptr,
                                 TcpThreeStream}),
    [](const ::testing::TestParamInfo<SingleCase> &info) {
        // Test names must be identifiers, so a space becomes an underscore: "no identity" gives
        // "no_identity".
        return QString::fromLatin1(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
    });

TEST(CliRecord, ADeviceThatNeverEntersConfigurationModeIsRecordedAsFailed)
{
    // The pattern "." matches every command, so the device never answers, not even the escape into
    // configuration mode.
    SimProcess sim({QStringLiteral("--silent-on"), QStringLiteral(".")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                               sim.devicePath(), QStringLiteral("--enter-config")});
    EXPECT_EQ(run.exitCode, 1) << run;
    const QJsonArray records = listRecords();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject r = records.at(0).toObject();
    EXPECT_EQ(r.value(u("result")).toString(), u("failed"));
    // The failing command is then the escape sequence itself, sent before any AT command.
    EXPECT_EQ(r.value(u("failed_command")).toString(), u("+++++"));
    EXPECT_TRUE(r.value(u("device")).isNull());
    // An empty QByteArray: the proof must cover zero bytes.
    EXPECT_TRUE(proofCovers(r.value(u("proof")).toString(), {})); // nothing of the configuration was sent
}

TEST(CliRecord, ABatchRecordsEveryRowWithItsSheetValuesAndNoSecret)
{
    QTemporaryDir dir;
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 2);
    const QString project = dir.filePath(QStringLiteral("site.cloudv2"));
    ASSERT_TRUE(projectfile::writeFile(project, settings, *table).ok());
    // Started in configuration mode, so the batch needs no escape sequence and each log begins
    // with AT+MINFO.
    SimProcess good({QStringLiteral("--config-mode")});
    // Refuses only the identifier command, so this row fails after the identity was read; its
    // record still holds InfoAnswer.
    SimProcess refusing({QStringLiteral("--config-mode"), QStringLiteral("--error-on"), QStringLiteral("^AT\\+DTUID")});
    QString error;
    ASSERT_TRUE(good.start(&error) && refusing.start(&error)) << error.toStdString();
    const QString devices = dir.filePath(QStringLiteral("devices.csv"));
    QFile sheet(devices);
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // The header names the port column and two project variables. Each row gives one simulator its
    // own client ID and password.
    sheet.write(QStringLiteral("port,MqttBlock.ClientID,MqttBlock.Psw\r\n%1,gw-1,pw-one\r\n%2,gw-2,pw-two\r\n")
                    .arg(good.devicePath(), refusing.devicePath())
                    .toUtf8());
    sheet.close();

    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--devices"), devices});
    // One failed row makes the whole batch exit 1, though the good row completed.
    EXPECT_EQ(run.exitCode, 1) << run;
    // Keyed by port, so the checks do not depend on the order the rows finished in.
    QHash<QString, QJsonObject> byPort;
    for (const QJsonValue &v : listRecords())
        byPort.insert(v.toObject().value(u("port")).toString(), v.toObject());
    ASSERT_EQ(byPort.size(), 2);
    EXPECT_EQ(byPort.value(good.devicePath()).value(u("result")).toString(), u("succeeded"));
    // mid(10) skips "AT+MINFO\r\n", which is 10 bytes; the identity query is not part of what the
    // proof covers.
    EXPECT_TRUE(proofCovers(byPort.value(good.devicePath()).value(u("proof")).toString(), good.log().mid(10)))
        << "the proof covers the configuration as sent after AT+MINFO";
    EXPECT_EQ(byPort.value(refusing.devicePath()).value(u("result")).toString(), u("failed"));
    EXPECT_EQ(byPort.value(refusing.devicePath()).value(u("failed_command")).toString(), u("AT+DTUID@gw-2"));
    EXPECT_EQ(byPort.value(refusing.devicePath()).value(u("device")).toString(), InfoAnswer);

    // The sheet's values are kept (the CSV form shows them), the password masked.
    const CliRun csv =
        runCli({QStringLiteral("records"), QStringLiteral("--csv"), QStringLiteral("--port"), refusing.devicePath()});
    EXPECT_EQ(csv.exitCode, 0) << csv;
    // The CSV form lists the row's sheet values as name=value pairs. The password shows as
    // asterisks, never its value.
    EXPECT_TRUE(csv.outText().contains(u("MqttBlock.ClientID=gw-2; MqttBlock.Psw=******"))) << csv;
    // Reads the database file at the default location as raw bytes. The secret check then looks at
    // everything stored, not just at what "records" prints.
    const QByteArray stored = [] {
        QFile f(defaultRecordLocation());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(stored.isEmpty());
    // Neither row's password, nor the word "secret", may appear anywhere in the stored bytes.
    EXPECT_FALSE(stored.contains("pw-one") || stored.contains("pw-two") || stored.contains("secret"));
}

TEST(CliRecord, RecordsAreListedNewestFirstAndFiltered)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // Two downloads on one port in this order, so the MQTT project is the newer one and comes
    // first.
    for (const char *file : {"tcp_three.cloudv2", "mqtt_empty.cloudv2"})
        ASSERT_EQ(
            runCli({QStringLiteral("download"), dataFile(file), QStringLiteral("--port"), sim.devicePath()}).exitCode,
            0);
    const QJsonArray all = listRecords();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all.at(0).toObject().value(u("project")).toString().endsWith(u("mqtt_empty.cloudv2")));

    // Each filter with its expected match count. "--device" matches a case-insensitive piece of
    // the stored identity ("imei 8600" finds "IMEI 860000000000001"). "--since" accepts a date or
    // a UTC date-time.
    const struct {
        QStringList args;
        int count;
    } cases[] = {
        {{QStringLiteral("--port"), sim.devicePath()}, 2},
        {{QStringLiteral("--port"), sim.devicePath() + u("x")}, 0},
        {{QStringLiteral("--device"), u("imei 8600")}, 2},
        {{QStringLiteral("--device"), u("no such gateway")}, 0},
        {{QStringLiteral("--since"), QDate::currentDate().addDays(-1).toString(Qt::ISODate)}, 2},
        {{QStringLiteral("--since"), QDate::currentDate().addDays(1).toString(Qt::ISODate)}, 0},
        {{QStringLiteral("--since"), QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate)}, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(listRecords(c.args).size(), c.count) << c.args.join(u(" ")).toStdString();

    const CliRun table = runCli({QStringLiteral("records")});
    // The plain table form must contain exactly two newline characters for these two records.
    EXPECT_EQ(table.outText().count(QLatin1Char('\n')), 2) << table;
    // A word that is not a date is a usage error (exit 2), as is asking for two output forms at
    // once.
    EXPECT_EQ(runCli({QStringLiteral("records"), QStringLiteral("--since"), u("yesterday")}).exitCode, 2);
    EXPECT_EQ(runCli({QStringLiteral("records"), QStringLiteral("--csv"), QStringLiteral("--json")}).exitCode, 2);
}

TEST(CliRecord, ARecordThatCannotBeWrittenNeverFailsTheDownloadAndIsWrittenLater)
{
    QTemporaryDir dir;
    // A file where the record's folder would be: the database cannot be created.
    const QString blocker = dir.filePath(QStringLiteral("blocked"));
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    // The database path lies under a regular file, so its folder can never be created while the
    // blocker exists.
    const QString location = blocker + QStringLiteral("/records.sqlite");
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    const CliRun run = runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                               sim.devicePath(), QStringLiteral("--record-db"), location});
    // The record failing to be written leaves the download's exit code at 0. The error stream
    // still says the download succeeded and that the record went to the local queue.
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.errText().contains(u("下载成功！"))) << run;
    EXPECT_TRUE(run.errText().contains(u("本地队列"))) << run;
    // Listing from the unreachable location is an error (exit 2), not an empty list.
    EXPECT_EQ(runCli({QStringLiteral("records"), QStringLiteral("--record-db"), location}).exitCode, 2);

    // With the blocker gone the database can be created. The next "records" run writes the queued
    // record before listing it, so exactly one appears.
    ASSERT_TRUE(QFile::remove(blocker));
    EXPECT_EQ(listRecords({QStringLiteral("--record-db"), location}).size(), 1);
}

TEST(CliRecord, APostgresDatabaseThatGoesAwayMidBatchLosesNoRecord)
{
    // Skipped rather than failed when no PostgreSQL server binaries are found.
    if (PostgresServer::binFolder().isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed (Debian package postgresql, which scripts/setup.sh installs)";
    PostgresServer server;
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    // The first gateway answers at once; the second slowly enough that the server is gone when it ends.
    SimProcess fast({QStringLiteral("--config-mode")});
    // The added latency keeps the second row running long enough to stop the server in between.
    SimProcess slow({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("1500")});
    ASSERT_TRUE(fast.start(&error) && slow.start(&error)) << error.toStdString();

    // Started directly, not through runCli, so the test can watch the database and stop the server
    // while the tool is still running.
    QProcess cli;
    cli.start(cliProgram(), {QStringLiteral("--lang"), QStringLiteral("zh"), QStringLiteral("download"),
                             dataFile("tcp_three.cloudv2"), QStringLiteral("--port"), fast.devicePath(),
                             QStringLiteral("--port"), slow.devicePath(), QStringLiteral("--record-db"), server.url()});
    ASSERT_TRUE(cli.waitForStarted());
    // The fast row's record arrives, then the server goes away.
    bool firstWritten = false;
    // Polls every 50 ms, at most 200 times, opening a fresh store each time. It stops once exactly
    // one record is there or the tool has exited.
    for (int i = 0; i < 200 && !firstWritten && cli.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        RecordStore store(server.url());
        // A failed open or list gives an empty list, so the loop keeps waiting instead of failing.
        firstWritten = store.open(&error) && store.list({}, &error).value_or(QList<DownloadRecord>{}).size() == 1;
    }
    ASSERT_TRUE(firstWritten) << error.toStdString();
    // If the tool had already exited, both records might have reached the server, and the test
    // would prove nothing about the queue.
    ASSERT_EQ(cli.state(), QProcess::Running) << "the slow row ended before the server could be stopped";
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString messages = QString::fromUtf8(cli.readAllStandardError());
    // The server going away must not turn a successful download into a failure.
    EXPECT_EQ(cli.exitCode(), 0) << messages.toStdString(); // both downloads succeeded
    EXPECT_TRUE(messages.contains(u("本地队列"))) << messages.toStdString();

    // Once the server is back, listing from it flushes the queued record, so both rows are
    // present.
    ASSERT_TRUE(server.restart(&error)) << error.toStdString();
    const QJsonArray records = listRecords({QStringLiteral("--record-db"), server.url()});
    ASSERT_EQ(records.size(), 2);
    // The slow row finished last, so it is listed first.
    EXPECT_EQ(records.at(0).toObject().value(u("port")).toString(), slow.devicePath());
    EXPECT_EQ(records.at(1).toObject().value(u("port")).toString(), fast.devicePath());
}

// The text of a PDF as pdftotext reads it; empty when poppler-utils is missing.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // A timeout or a non-zero exit gives an empty string, which the callers' emptiness checks then
    // catch.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(CliRecord, TheReportHoldsTheSettingsTheTableItsCheckAndTheProjectsDownloads)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("site.cloudv2"));
    ASSERT_TRUE(QFile::copy(dataFile("tcp_three.cloudv2"), project));
    // Non-ASCII register text, so the report must draw it and pdftotext must read it back.
    ASSERT_EQ(runCli({QStringLiteral("set"), project, QStringLiteral("TcpBlock.RegEnabled=1"),
                      QStringLiteral("TcpBlock.REGPag=柜-7")})
                  .exitCode,
              0);
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    ASSERT_EQ(runCli({QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath()}).exitCode, 0);
    // Another project's download is not this report's.
    ASSERT_EQ(
        runCli({QStringLiteral("download"), dataFile("mqtt_empty.cloudv2"), QStringLiteral("--port"), sim.devicePath()})
            .exitCode,
        0);

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliRun run = runCli({QStringLiteral("report"), project, pdf});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    QString flat = text;
    // pdftotext breaks lines and pads with spaces. Removing both lets phrases that wrap still
    // match.
    flat.remove(QLatin1Char('\n')).remove(QLatin1Char(' '));
    for (const char *expected : {"调试报告", "项目设置", "192.168.10.20", "柜-7", "变量表（3个变量）", "温度", "pump",
                                 "表格检查", "通过", "下载记录", "cloudcfg-sim", "成功"})
        EXPECT_TRUE(flat.contains(u(expected))) << expected << "\n" << text.toStdString();
    // The simulator's name appears once, from this project's one download; the MQTT project's
    // download on the same port is left out.
    EXPECT_EQ(flat.count(u("cloudcfg-sim")), 1) << "one download of this project" << text.toStdString();
}

TEST(CliRecord, TheReportMasksTheSecrets)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is missing";
    QTemporaryDir dir;
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 1);
    const QString project = dir.filePath(QStringLiteral("site.cloudv2"));
    ASSERT_TRUE(projectfile::writeFile(project, settings, *table).ok());
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliRun run = runCli({QStringLiteral("report"), project, pdf});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u("client-1"))) << text.toStdString();
    // The secret's value must be replaced by asterisks, while non-secret settings such as the
    // client ID still appear.
    EXPECT_TRUE(text.contains(u("******"))) << text.toStdString();
    EXPECT_FALSE(text.contains(u("secret"))) << text.toStdString();
    // With no download of this project, the report says it has no download records for the
    // project.
    EXPECT_TRUE(text.contains(u("没有这个项目的下载记录"))) << text.toStdString();
}

// cloudcfg-cli run with the shell's "ulimit -f": no file it writes may grow past limitBytes.
CliRun runCliWithFileLimit(const QStringList &args, rlim_t limitBytes)
{
    CliRun run;
    QProcess process;
    // Runs in the child after the fork and before the exec, so only the tool gets the limit; soft
    // and hard limits are both set to limitBytes.
    process.setChildProcessModifier([limitBytes] {
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(cliProgram(), QStringList{QStringLiteral("--lang"), QStringLiteral("zh")} + args);
    if (!process.waitForStarted(10000))
        return run;
    // Killed by SIGXFSZ is a crash, not a finished run.
    run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

TEST(CliRecord, AFileSizeLimitNeitherKillsADownloadNorLeavesHalfAFile)
{
    QTemporaryDir dir;
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // Too small for a new SQLite database (its first pages), large enough for the queue's line.
    const rlim_t limit = 4096;
    const QString location = dir.filePath(QStringLiteral("records.sqlite"));

    const CliRun download =
        runCliWithFileLimit({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                             sim.devicePath(), QStringLiteral("--record-db"), location},
                            limit);
    ASSERT_TRUE(download.finished) << download;
    EXPECT_EQ(download.exitCode, 0) << download;
    EXPECT_TRUE(download.errText().contains(u("下载成功！"))) << download;
    EXPECT_TRUE(download.errText().contains(u("本地队列"))) << download;
    // No rollback journal may be left next to the database; that would mean a transaction stopped
    // halfway.
    EXPECT_FALSE(QFile::exists(location + QStringLiteral("-journal")));
    // Kept, and written once the limit is gone.
    EXPECT_EQ(listRecords({QStringLiteral("--record-db"), location}).size(), 1);

    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const CliRun report = runCliWithFileLimit(
        {QStringLiteral("report"), dataFile("tcp_three.cloudv2"), pdf, QStringLiteral("--record-db"), location}, limit);
    ASSERT_TRUE(report.finished) << report;
    // The report cannot be written under the limit. That is exit 2, with the PDF's path in the
    // message.
    EXPECT_EQ(report.exitCode, 2) << report;
    EXPECT_TRUE(report.errText().contains(pdf)) << report;
    // Neither the PDF nor any temporary file, hidden ones included, may be left in the folder
    // after the failed write.
    EXPECT_EQ(
        QDir(dir.path()).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
        QStringList());
}

TEST(CliRecord, ABatchRowsRecordThatCannotBeWrittenNamesItsPort)
{
    QTemporaryDir dir;
    // A file where the record's folder would be: the database cannot be created.
    const QString blocker = dir.filePath(QStringLiteral("blocked"));
    QFile block(blocker);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    SimProcess first({QStringLiteral("--config-mode")});
    SimProcess second({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(first.start(&error) && second.start(&error)) << error.toStdString();

    const CliRun run = runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                               first.devicePath(), QStringLiteral("--port"), second.devicePath(),
                               QStringLiteral("--record-db"), blocker + QStringLiteral("/records.sqlite")});
    // Failing to write records still leaves the batch's exit code at 0.
    EXPECT_EQ(run.exitCode, 0) << run;
    for (const SimProcess *sim : {&first, &second})
        EXPECT_TRUE(run.errText().contains(u("下载记录未能写入（串口 %1）").arg(sim->devicePath()))) << run;
}

TEST(CliRecord, VerifySaysWhetherEachRecordsProofCoversWhatTheProjectSends)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("site.cloudv2"));
    ASSERT_TRUE(QFile::copy(dataFile("tcp_three.cloudv2"), project));
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    ASSERT_EQ(runCli({QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath()}).exitCode, 0);

    // "--verify" checks each record's proof against what the project would send now. The last line
    // ends with the result, a tab, and the match verdict.
    const CliRun same = runCli({QStringLiteral("records"), QStringLiteral("--verify"), project});
    EXPECT_EQ(same.exitCode, 0) << same;
    EXPECT_TRUE(same.outText().trimmed().endsWith(u("succeeded\t一致"))) << same;

    // The project changed since: the record no longer covers what it sends.
    ASSERT_EQ(runCli({QStringLiteral("set"), project, QStringLiteral("TcpBlock.Port=503")}).exitCode, 0);
    const CliRun changed = runCli({QStringLiteral("records"), QStringLiteral("--verify"), project});
    // A mismatch makes the run exit 1, and the verdict changes from matching to not matching.
    EXPECT_EQ(changed.exitCode, 1) << changed;
    EXPECT_TRUE(changed.outText().trimmed().endsWith(u("succeeded\t不一致"))) << changed;
}

} // namespace
