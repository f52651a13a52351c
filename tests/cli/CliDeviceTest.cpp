// cloudcfg-cli against cloudcfg-sim: provisioning, a refused command, the device commands, ports that
// cannot be opened.
#include "ExpectedStreams.h"
#include "RunCli.h"

#include "PortList.h"
#include "SimProcess.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

// Expected as the first message after a successful --enter-config, both in a download and from the
// enter-config command.
const char *const Entered = "成功进入配置模式！";

// What a download of tcp_three says of its table before anything else.
const char *const TcpThreeProblems =
    "警告：第2个变量“pump”：站地址255是协议保留的地址（248-255） [reserved-station]\n"
    "错误：第3个变量“flow_total”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在 [no-second-register]\n"
    "警告：第3个变量“flow_total”：3X区不能写入，却设为读写 [write-read-only-area]\n";

// Standard error of a download of tcp_three after the table's problems, which must come first.
QString afterTableProblems(const CliRun &run)
{
    // The table's problems must lead standard error; the rest is returned so later checks count
    // only the messages that follow them.
    EXPECT_TRUE(run.errText().startsWith(u(TcpThreeProblems))) << run;
    return run.errText().mid(u(TcpThreeProblems).size());
}

} // namespace

TEST(CliDevice, DownloadEntersConfigurationProvisionsAndRestarts)
{
    // The simulator starts in normal mode, so the download must send the escape itself through
    // --enter-config.
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    const CliRun run = runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                               sim.devicePath(), QStringLiteral("--enter-config"), QStringLiteral("--reboot")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    // The identity query (for the provisioning record) comes between configuration mode and the download.
    EXPECT_EQ(sim.log(), "+++++\nAT+MINFO\r\n" + TcpThreeStream + "AT+REBOOT\r\n");

    const QStringList messages = afterTableProblems(run).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least the entry message, one progress line and the success line.
    ASSERT_GE(messages.size(), 3) << run;
    EXPECT_EQ(messages.first(), u(Entered)) << run;
    EXPECT_EQ(messages.last(), u("下载成功！")) << run;
    // Progress: seven steps of 125 (1000 / (3 + 5)) on a bar of 100.
    EXPECT_EQ(messages.mid(1, messages.size() - 2),
              QStringList({"progress 12%", "progress 25%", "progress 37%", "progress 50%", "progress 62%",
                           "progress 75%", "progress 87%"}))
        << run;
    // Standard output carries only the device's answer to AT+REBOOT.
    EXPECT_EQ(run.out, "OK\r\n") << run; // the answer to the restart
}

// reveal chooses whether --reveal-secrets is passed; shownCommand is the exact command text the
// error must show.
struct FailureCase {
    bool reveal;
    const char *shownCommand;
};

// Lets gtest print a parameter as its mode instead of raw bytes in failure messages.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << (c.reveal ? "--reveal-secrets" : "secrets masked");
}

class CliDownloadFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliDownloadFailure, NamesTheRefusedCommandAndTheAnswerAndSendsNothingAfterIt)
{
    const FailureCase c = GetParam();
    // The simulator answers ERROR to every line matching ^AT\+DSCADDRV2, which is the MQTT server
    // command.
    SimProcess sim({QStringLiteral("--error-on"), QStringLiteral("^AT\\+DSCADDRV2")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    QStringList args{QStringLiteral("download"), dataFile("mqtt_empty.cloudv2"),   QStringLiteral("--port"),
                     sim.devicePath(),           QStringLiteral("--enter-config"), QStringLiteral("--reboot")};
    if (c.reveal)
        args << QStringLiteral("--reveal-secrets");
    const CliRun run = runCli(args);
    ASSERT_TRUE(run.finished) << run;
    // Exit 1 means the download failed; standard output stays empty because the restart is never
    // sent.
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(run.out.isEmpty()) << run;

    const QStringList messages = run.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(messages.size(), 6) << run;
    // The last five lines are checked from the end, so that messages before them do not shift the
    // positions.
    EXPECT_EQ(messages.at(messages.size() - 5), u("下载失败！")) << run;
    EXPECT_EQ(messages.at(messages.size() - 4),
              u("失败的命令：") + QLatin1String(c.shownCommand) +
                  u("（MQTT参数（域名、端口号、用户名、密码、心跳间隔、三个消息主题））"))
        << run;
    EXPECT_EQ(messages.at(messages.size() - 3), u("发送次数：3")) << run;
    EXPECT_EQ(messages.at(messages.size() - 2), u("设备最后的应答：ERROR\\r\\n")) << run;
    EXPECT_EQ(messages.last(),
              u("可能的原因：设备拒绝了这个值，请检查MQTT参数（域名、端口号、用户名、密码、心跳间隔、三个消息主题）。"))
        << run;
    // The password reaches standard error only when secrets are revealed.
    EXPECT_EQ(run.errText().contains(QStringLiteral("s3cret")), c.reveal) << run;

    // Three attempts of the refused command (with the real password), then nothing: no restart.
    const QByteArray server = mqttEmptyServerCommand("s3cret");
    // AT+CLRVAR? is confirmed first, so the refused server command is the first one that fails.
    EXPECT_EQ(sim.log(), "+++++\nAT+MINFO\r\nAT+CLRVAR?\r\n" + server + server + server);
}

INSTANTIATE_TEST_SUITE_P(
    Secrets, CliDownloadFailure,
    ::testing::Values(
        FailureCase{false, "AT+DSCADDRV2@mqtt,10.0.0.7,1883,gateway,******,120,dev/sub,dev/pub,ack,2,100"},
        FailureCase{true, "AT+DSCADDRV2@mqtt,10.0.0.7,1883,gateway,s3cret,120,dev/sub,dev/pub,ack,2,100"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) {
        // Names the two instances "masked" and "revealed".
        return std::string(info.param.reveal ? "revealed" : "masked");
    });

// A device that answers every command 2.1 s late (after its attempt has timed out) and refuses an entry:
// a late answer must not confirm the next send, so the download fails on the first command and says so.
TEST(CliDevice, ADeviceTooSlowToAnswerInTimeFailsTheDownloadNamingTheCommand)
{
    // --config-mode starts the simulator already in configuration mode, so no escape is sent;
    // every answer arrives 2100 ms late.
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("2100"),
                    QStringLiteral("--error-on"), QStringLiteral("SET0X")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    const CliRun run =
        runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"), sim.devicePath()});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;
    const QStringList messages = run.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(messages.size(), 5) << run;
    EXPECT_FALSE(messages.contains(u("下载成功！"))) << run;
    EXPECT_EQ(messages.at(messages.size() - 5), u("下载失败！")) << run;
    // The failure falls on AT+CLRVAR?, the first command, so the refusal of SET0X is never
    // reached.
    EXPECT_EQ(messages.at(messages.size() - 4), u("失败的命令：AT+CLRVAR?（清除设备中的变量）")) << run;
    EXPECT_TRUE(messages.last().contains(u("设备应答太慢"))) << run;
    // The answer to the identity query comes too late as well; it is not taken for AT+CLRVAR?'s.
    EXPECT_EQ(sim.log(), "AT+MINFO\r\nAT+CLRVAR?\r\nAT+CLRVAR?\r\nAT+CLRVAR?\r\n");
}

TEST(CliDevice, NoConfigurationModeMeansNoDownload)
{
    // A device that never confirms the escape: the download is not attempted.
    SimProcess sim({QStringLiteral("--silent-on"), QStringLiteral("^\\+\\+\\+\\+\\+$")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                               sim.devicePath(), QStringLiteral("--enter-config")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 1) << run;
    const QStringList messages = afterTableProblems(run).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Four lines are checked by position and one more follows them.
    ASSERT_EQ(messages.size(), 5) << run;
    EXPECT_EQ(messages.at(0), u("进入配置模式失败！可能设备已经进入配置模式，或重启设备再试！")) << run;
    EXPECT_EQ(messages.at(1), u("失败的命令：+++++")) << run;
    EXPECT_EQ(messages.at(2), u("发送次数：3")) << run;
    EXPECT_EQ(messages.at(3), u("设备最后的应答：没有应答")) << run;
    // The escape is tried three times and nothing else is sent, not even AT+MINFO.
    EXPECT_EQ(sim.log(), "+++++\n+++++\n+++++\n");
}

TEST(CliDevice, DeviceCommandsPrintTheAnswers)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const QStringList port{QStringLiteral("--port"), sim.devicePath()};

    // The steps run in order against one simulator, so each depends on those before it: csq is
    // unanswered in normal mode, answered after enter-config, and unanswered again after reboot
    // returns the device to normal mode. The csq line expects 24 as -65 dBm, which is -113 + 2 ×
    // 24.
    const struct {
        const char *command;
        int exitCode;
        QByteArray out; // exact, or the end of it when endOnly
        bool endOnly;
        const char *message; // the first line of standard error
    } steps[] = {
        {"csq", 1, "", false, "设备没有应答！"}, // normal mode: the device stays silent
        {"enter-config", 0, "", false, Entered},
        {"csq", 0, "+CSQ: 24,99\r\nOK\r\n信号强度：-65 dBm（优）\n", false, ""},
        {"info", 0, "\r\nOK\r\n", true, ""},
        {"reboot", 0, "OK\r\n", false, ""},
        {"csq", 1, "", false, "设备没有应答！"},
    };
    for (const auto &s : steps) {
        QStringList args{QLatin1String(s.command)};
        args += port;
        // Every step passes the same --serial 115200,E,8,2, so the answers also check that this
        // line setting is accepted.
        args << QStringLiteral("--serial") << QStringLiteral("115200,E,8,2");
        const CliRun run = runCli(args);
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, s.exitCode) << s.command << "\n" << run;
        if (s.endOnly) {
            // For info only the end is fixed; the output must be longer than "\r\nOK\r\n", so
            // something precedes it.
            EXPECT_TRUE(run.out.endsWith(s.out) && run.out.size() > s.out.size()) << s.command << "\n" << run;
        } else {
            EXPECT_EQ(run.out, s.out) << s.command << "\n" << run;
        }
        // Only the first line of standard error is compared; it is empty for the steps that
        // succeed.
        EXPECT_EQ(run.errText().section(QLatin1Char('\n'), 0, 0), u(s.message)) << s.command << "\n" << run;
        if (s.exitCode != 0) {
            // A device command is sent once, where a download tries each command three times.
            EXPECT_TRUE(run.errText().contains(u("失败的命令：AT+CSQ?\n发送次数：1\n设备最后的应答：没有应答\n")))
                << run;
        }
    }
    // The info step sends AT+MINFO, and the two failed csq steps appear once each.
    EXPECT_EQ(sim.log(), "AT+CSQ?\r\n+++++\nAT+CSQ?\r\nAT+MINFO\r\nAT+REBOOT\r\nAT+CSQ?\r\n");
}

TEST(CliDevice, APortThatCannotBeOpenedExitsTwoWithTheProgramsMessage)
{
    const QString missing = QStringLiteral("/dev/cloudcfg-no-such-port");
    const QString missingText = u("串行口:“") + missing + u("”- ");
    // Each case must exit 2 with a single line of standard error. The csq case names /dev/null
    // with parity X and expects the port message with that path; an empty port name gives
    // "请先选择串口！".
    const struct {
        QStringList args;
        QString messageStart;
    } cases[] = {
        {{"download", dataFile("tcp_three.cloudv2"), "--port", missing, "--enter-config"}, missingText},
        {{"info", "--port", missing}, missingText},
        {{"enter-config", "--port", missing, "--serial", "9600,N,8,1"}, missingText},
        {{"csq", "--port", "/dev/null", "--serial", "9600,X,8,1"}, u("串行口:“/dev/null”- ")},
        {{"reboot", "--port", ""}, u("请先选择串口！")},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(c.args);
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        // A download prints the table's problems first, so they are removed before the message is
        // checked.
        const QString err = c.args.first() == QLatin1String("download") ? afterTableProblems(run) : run.errText();
        EXPECT_TRUE(err.startsWith(c.messageStart)) << c.args.join(' ').toStdString() << "\n" << run;
        // Exactly one newline means the port message is the only line.
        EXPECT_EQ(err.count(QLatin1Char('\n')), 1) << run;
    }
}

TEST(CliDevice, PortsListsTheEnumeratedPortsOneALine)
{
    QString expected;
    // The expected output uses the same enumeratePorts the program lists: the port name, a tab and
    // the friendly name on each line.
    for (const PortEntry &port : enumeratePorts())
        expected += port.portName + QLatin1Char('\t') + port.friendlyName + QLatin1Char('\n');
    const CliRun run = runCli({QStringLiteral("ports")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.outText(), expected) << run;
    // Listing ports writes nothing to standard error.
    EXPECT_TRUE(run.err.isEmpty()) << run;
}
