// cloudcfg-cli download to many simulated gateways at once: each receives exactly its own bytes, a failure
// ends only its own port, the summary and the report say which, and every problem found beforehand stops
// the run before a byte is sent.
#include "RunCli.h"

#include "DownloadFixtures.h"
#include "ProjectFile.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An MQTT project of five holding registers V1..V5 (client ID client-1, password secret).
QString writeProject(const QTemporaryDir &dir)
{
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 5);
    const QString path = dir.filePath(QStringLiteral("site.cloudv2"));
    EXPECT_TRUE(projectfile::writeFile(path, settings, *table).ok());
    return path;
}

// What a single download of the project with these settings sends, made by `set` on a copy and `commands`:
// another road than the batch's devices sheet to the same bytes.
QByteArray expectedStream(const QTemporaryDir &dir, const QString &project, const QStringList &assignments)
{
    const QString copy = dir.filePath(QStringLiteral("expected.cloudv2"));
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(project, copy));
    const CliRun set = runCli(QStringList{QStringLiteral("set"), copy} + assignments);
    EXPECT_EQ(set.exitCode, 0) << set;
    const CliRun commands = runCli({QStringLiteral("commands"), copy, QStringLiteral("--reveal-secrets")});
    EXPECT_EQ(commands.exitCode, 0) << commands;
    return commands.out;
}

struct Sims {
    std::vector<std::unique_ptr<SimProcess>> all;
    bool start(const QList<QStringList> &args)
    {
        for (const QStringList &a : args) {
            all.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--config-mode")} + a));
            QString error;
            if (!all.back()->start(&error)) {
                ADD_FAILURE() << error.toStdString();
                return false;
            }
        }
        return true;
    }
    QString path(int i) const { return all.at(size_t(i))->devicePath(); }
    QByteArray log(int i) const { return all.at(size_t(i))->log(); }
};

// The summary line of a port on standard output.
QString summaryLine(const CliRun &run, const QString &port)
{
    for (const QString &line : run.outText().split(QLatin1Char('\n')))
        if (line.startsWith(port + QLatin1Char(' ')))
            return line;
    return {};
}

} // namespace

TEST(CliBatch, ThreeGatewaysEachReceiveTheirOwnIdentityAndARefusalFailsOnlyItsOwn)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    Sims sims;
    // The third gateway refuses the third entry.
    ASSERT_TRUE(sims.start({{}, {}, {QStringLiteral("--error-on"), QStringLiteral(",V3,")}}));
    const QString devices = dir.filePath(QStringLiteral("devices.csv"));
    QByteArray sheet = "port,MqttBlock.ClientID,MqttBlock.Psw\r\n";
    for (int i = 0; i < 3; ++i)
        sheet += QStringLiteral("%1,gw-%2,pw-%2\r\n").arg(sims.path(i)).arg(i + 1).toUtf8();
    ASSERT_TRUE(writeFile(devices, sheet));

    QList<QByteArray> expected;
    for (int i = 0; i < 3; ++i)
        expected << expectedStream(
            dir, project,
            {QStringLiteral("MqttBlock.ClientID=gw-%1").arg(i + 1), QStringLiteral("MqttBlock.Psw=pw-%1").arg(i + 1)});

    const QString report = dir.filePath(QStringLiteral("report.json"));
    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--devices"), devices,
                               QStringLiteral("--report"), report});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;

    // Each gateway got its own identity and password; the third its commands up to the refused entry,
    // which it received three times, and nothing after it.
    EXPECT_TRUE(expected.at(0).contains("AT+DTUID@gw-1\r\n") && expected.at(0).contains(",pw-1,"));
    EXPECT_EQ(sims.log(0), expected.at(0));
    EXPECT_EQ(sims.log(1), expected.at(1));
    const QByteArray third = "AT+SET4X@1,3,2,1,0,V3,0,0\r\n";
    const qsizetype cut = expected.at(2).indexOf(third);
    ASSERT_GT(cut, 0);
    EXPECT_EQ(sims.log(2), expected.at(2).left(cut) + third + third + third);

    EXPECT_TRUE(summaryLine(run, sims.path(0)).contains(u("gw-1")) &&
                summaryLine(run, sims.path(0)).contains(u("成功")))
        << run;
    const QString failed = summaryLine(run, sims.path(2));
    EXPECT_TRUE(failed.contains(u("gw-3")) && failed.contains(u("失败")) && failed.contains(u("下载失败！")) &&
                failed.contains(u("AT+SET4X@1,3,2,1,0,V3,0,0")) && failed.contains(u("ERROR\\r\\n")))
        << run;
    EXPECT_FALSE(run.outText().contains(u("pw-"))) << run; // no password in the summary

    const QJsonArray ports = QJsonDocument::fromJson(readFile(report)).object().value(u("ports")).toArray();
    ASSERT_EQ(ports.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject p = ports.at(i).toObject();
        EXPECT_EQ(p.value(u("port")).toString(), sims.path(i));
        EXPECT_EQ(p.value(u("identity")).toString(), QStringLiteral("gw-%1").arg(i + 1));
        EXPECT_EQ(p.value(u("result")).toString(), i < 2 ? u("succeeded") : u("failed"));
    }
    EXPECT_EQ(ports.at(2).toObject().value(u("command")).toString(), u("AT+SET4X@1,3,2,1,0,V3,0,0"));
    EXPECT_EQ(ports.at(2).toObject().value(u("reply")).toString(), u("ERROR\r\n"));
    EXPECT_EQ(ports.at(2).toObject().value(u("commandsConfirmed")).toInt(), 7); // 5 settings, 2 entries
}

TEST(CliBatch, APortThatCannotBeOpenedFailsOnlyItsOwnRow)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    Sims sims;
    ASSERT_TRUE(sims.start({{}}));
    // A plain file exists but is no serial port: opening it fails.
    const QString notAPort = dir.filePath(QStringLiteral("not-a-port"));
    ASSERT_TRUE(writeFile(notAPort, "x"));
    const QString list = dir.filePath(QStringLiteral("ports.txt"));
    ASSERT_TRUE(writeFile(list, "# the cabinet\n" + sims.path(0).toUtf8() + "\n\n" + notAPort.toUtf8() + "\n"));
    const QString report = dir.filePath(QStringLiteral("report.csv"));

    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--ports-from"), list,
                               QStringLiteral("--report"), report});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;
    const CliRun commands = runCli({QStringLiteral("commands"), project, QStringLiteral("--reveal-secrets")});
    ASSERT_EQ(commands.exitCode, 0) << commands;
    EXPECT_EQ(sims.log(0), commands.out);
    EXPECT_TRUE(summaryLine(run, notAPort).contains(u("串行口:“") + notAPort)) << run;

    const QString csv = QString::fromUtf8(readFile(report));
    EXPECT_TRUE(csv.startsWith(u("\uFEFFport,identity,result,seconds,message,command,reply\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(sims.path(0) + u(",client-1,succeeded,"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(notAPort + u(",client-1,failed,"))) << csv.toStdString();
    // Not a terminal: plain progress lines, the last of each port its result.
    EXPECT_TRUE(run.errText().contains(sims.path(0) + u(": 10/10 成功"))) << run;
}

TEST(CliBatch, ProblemsFoundBeforehandStopTheRunBeforeAnyByte)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    Sims sims;
    ASSERT_TRUE(sims.start({{}}));
    const QString port = sims.path(0);
    const QString portsTwice = dir.filePath(QStringLiteral("ports.txt"));
    ASSERT_TRUE(writeFile(portsTwice, port.toUtf8() + "\n"));
    const QString devices = dir.filePath(QStringLiteral("devices.csv"));
    ASSERT_TRUE(writeFile(devices, ("port,MqttBlock.ClientID,Colour\n" + port +
                                    ",gw-1,red\n/dev/cloudcfg-none,"
                                    "123456789012345678901234567890123456789012345678901234567890123456789012345678901"
                                    "234567890123456789,blue\n")
                                       .toUtf8()));

    const struct {
        QStringList args;
        QStringList messages; // standard error, every line but the closing one
    } cases[] = {
        {{"--port", port, "--port", "/dev/cloudcfg-none"}, {u("找不到串口“/dev/cloudcfg-none”")}},
        {{"--devices", devices},
         {u("第 1 行：未知的列“Colour”（可用：port, SerialWord, UploadPeriod, ReplyWait, CommandInterval, "
            "CloudProtocol, MqttBlock.HartStep, MqttBlock.Addr, MqttBlock.Port, MqttBlock.User, MqttBlock.Psw, "
            "MqttBlock.GetMes, MqttBlock.SendMes, MqttBlock.ClientID, MqttBlock.GetMesReq, TcpBlock.Hart, "
            "TcpBlock.HartStep, TcpBlock.Addr, TcpBlock.Port, TcpBlock.RegEnabled, TcpBlock.REGPag, CloudBlock.Addr, "
            "CloudBlock.Port, CloudBlock.DeviceID, CloudBlock.Psw, Baud, DataBits, Parity, StopBits）")}},
        {{"--port", port, "--port", "/dev/cloudcfg-none", "--report",
          dir.filePath(QStringLiteral("no/such/dir/r.json"))},
         {u("报告“%1”所在的文件夹不存在").arg(dir.filePath(QStringLiteral("no/such/dir/r.json"))),
          u("找不到串口“/dev/cloudcfg-none”")}},
        // Named twice in a list of ports.
        {{"--port", port, "--ports-from", portsTwice}, {u("串口“%1”被指定了不止一次").arg(port)}},
        // A list of ports that cannot be read is named, with the reason.
        {{"--ports-from", dir.filePath(QStringLiteral("missing.txt"))},
         {u("无法打开串口列表“%1”：No such file or directory").arg(dir.filePath(QStringLiteral("missing.txt")))}},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(QStringList{QStringLiteral("download"), project} + c.args);
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        EXPECT_EQ(run.errText(), (c.messages + QStringList{u("没有发送任何命令。")}).join(QLatin1Char('\n')) + u("\n"))
            << run;
    }
    // Once the header is right, every row's problems are listed.
    ASSERT_TRUE(writeFile(
        devices, ("port,MqttBlock.ClientID\n" + port + ",gw-1\n/dev/cloudcfg-none,\n" + port + ",gw-3\n").toUtf8()));
    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--devices"), devices});
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_EQ(run.errText(), u("第 3 行：找不到串口“/dev/cloudcfg-none”\n第 3 行：“MqttBlock.ClientID”为空\n"
                               "第 4 行：串口“%1”已在第 2 行\n没有发送任何命令。\n")
                                 .arg(port))
        << run;
    // Wrong usage: a report that is neither .csv nor .json, one port given twice.
    for (const QStringList &args :
         {QStringList{"--port", port, "--report", "r.txt"}, QStringList{"--port", port, "--port", port}}) {
        const CliRun usage = runCli(QStringList{QStringLiteral("download"), project} + args);
        EXPECT_EQ(usage.exitCode, 2) << usage;
        EXPECT_TRUE(usage.errText().contains(QStringLiteral("download --help"))) << usage;
    }
    EXPECT_TRUE(sims.log(0).isEmpty());
}
