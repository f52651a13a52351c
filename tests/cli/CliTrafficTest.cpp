// cloudcfg-cli's traffic log (--log, -v), Ctrl+C during a download and the AT console, against cloudcfg-sim.
#include "ExpectedStreams.h"
#include "Interrupt.h"
#include "RunCli.h"

#include "Gbk.h"
#include "SimProcess.h"
#include "Utf8.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The bytes of an escaped log text: \r \n \t \\ and \xHH undone, other characters back to GBK.
QByteArray unescaped(const QString &text)
{
    // Reverses the log's escaping one character at a time, for comparison with the raw bytes the
    // simulator recorded.
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash that is the last character has nothing to escape, so it is kept as an
        // ordinary character.
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += gbk::encode(QString(c));
            continue;
        }
        // For \xHH the two hex digits are read and skipped by i += 2. For example, in "\x0D" i
        // moves to the x, the byte 13 is added, i becomes 3 and the loop moves on to 4.
        const QChar next = text.at(++i);
        if (next == QLatin1Char('r'))
            out += '\r';
        else if (next == QLatin1Char('n'))
            out += '\n';
        else if (next == QLatin1Char('t'))
            out += '\t';
        else if (next == QLatin1Char('x'))
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16)), i += 2;
        else
            out += gbk::encode(QString(next));
    }
    return out;
}

// The texts of all sent lines, and separately of all received lines, joined in log order. sends
// counts the sent lines.
struct LogLines {
    QByteArray sent;
    QByteArray received;
    int sends = 0;
};

// The log lines "<ms> ms<TAB>sent|received<TAB><text>[<TAB>note]" taken apart; a line of another form fails.
LogLines parseLog(const QString &text)
{
    // The text field stops at the first tab, so a trailing note falls into the third capture and
    // is ignored.
    static const QRegularExpression form(QStringLiteral("^\\d+ ms\\t(sent|received)\\t([^\\t]*)(\\t.*)?$"));
    LogLines lines;
    // SkipEmptyParts drops the empty piece after the final newline.
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = form.match(line);
        // A line that does not match is reported and parsing goes on. Its empty captures then add
        // nothing to received.
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        if (m.captured(1) == QLatin1String("sent")) {
            lines.sent += unescaped(m.captured(2));
            ++lines.sends;
        } else {
            lines.received += unescaped(m.captured(2));
        }
    }
    return lines;
}

// The simulator must receive the real password, while both the log file and the -v output show it
// masked.
TEST(CliTraffic, TheLogFileAndVerboseOutputHoldEveryByteWithTheSecretsMasked)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("traffic.log"));

    const CliRun run = runCli({QStringLiteral("download"), dataFile("mqtt_empty.cloudv2"), QStringLiteral("--port"),
                               sim.devicePath(), QStringLiteral("--enter-config"), QStringLiteral("--log"), logPath,
                               QStringLiteral("-v"), QStringLiteral("--reveal-secrets")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    // The identity query (for the provisioning record) comes between configuration mode and the download.
    EXPECT_EQ(sim.log(), "+++++\nAT+MINFO\r\n" + mqttEmptyStream("s3cret"));

    // The file is read as UTF-8. Unescaped characters are turned back into GBK by unescaped, so
    // the result can be compared byte for byte.
    const QString file = QString::fromUtf8(testfiles::fileBytes(logPath));
    const LogLines lines = parseLog(file);
    EXPECT_EQ(lines.sent, "+++++\nAT+MINFO\r\n" + mqttEmptyStream("******"));
    // Seven writes: "+++++\n", AT+MINFO, and the five lines of mqttEmptyStream.
    EXPECT_EQ(lines.sends, 7);
    // The answer to entering configuration mode, the identity reply with its OK, and one OK for
    // each of the five stream commands.
    EXPECT_EQ(lines.received, "4G DTU Enter Config Mode OK\r\n"
                              "+MINFO: cloudcfg-sim,4G DTU,V1.0.8,IMEI 860000000000001\r\nOK\r\n" +
                                  QByteArray("OK\r\n").repeated(5));
    EXPECT_FALSE(file.contains(QLatin1String("s3cret")));
    // -v wrote the same records to standard error, before the closing message.
    for (const QString &line : file.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(run.errText().contains(line)) << line.toStdString();
    EXPECT_FALSE(run.errText().contains(QLatin1String("s3cret"))) << run;
}

// An unwritable --log path must give exit code 2 and an empty simulator log, so no byte reached
// the device.
TEST(CliTraffic, ALogThatCannotBeWrittenStopsBeforeAnythingIsSent)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("csq"), QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--log"), QStringLiteral("/nonexistent-folder/x.log")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_TRUE(run.errText().startsWith(QLatin1String("cannot write the log"))) << run;
    EXPECT_EQ(sim.log(), "");
}

TEST(CliTraffic, CtrlCStopsTheDownloadAfterTheCommandInFlight)
{
    // Answers 1 s after each command: the interrupt lands while the fifth command waits for its answer.
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("1000")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    // QProcess is used directly because the test has to read standard error while the CLI runs and
    // send the signal part way through.
    QProcess cli;
    cli.start(cliProgram(), {QStringLiteral("download"), dataFile("tcp_three.cloudv2"), QStringLiteral("--port"),
                             sim.devicePath(), QStringLiteral("-v")});
    ASSERT_TRUE(cli.waitForStarted(10000));
    QByteArray err;
    // Bounds the loop at 60 s in case the count never reaches six or the CLI hangs.
    QDeadlineTimer deadline(60000);
    bool interrupted = false;
    while (cli.state() == QProcess::Running && !deadline.hasExpired()) {
        // Waits at most 100 ms, so the process state and the deadline are checked often.
        cli.waitForReadyRead(100);
        err += cli.readAllStandardError();
        // The identity query, then five commands of the plan.
        if (!interrupted && err.count("\tsent\t") == 6) {
            ASSERT_TRUE(interruptProcess(cli)) << err.toStdString();
            interrupted = true;
        }
    }
    // The loop ends either when the CLI has exited or when the deadline has passed. This waits up
    // to 10 s more and collects whatever is left on standard error.
    cli.waitForFinished(10000);
    err += cli.readAllStandardError();
    ASSERT_TRUE(interrupted) << err.toStdString();
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 130) << err.toStdString();
    const QList<QByteArray> commands = sim.log().split('\n');
    // The command in flight when the signal came, AT+SET4X (the fifth of the plan), still reaches
    // the device. AT+SET0X and everything after it must not. No "+++++" is sent because
    // --enter-config is not given.
    EXPECT_EQ(sim.log(), "AT+MINFO\r\n" + TcpThreeStream.left(TcpThreeStream.indexOf("AT+SET0X")));
    // Splitting on '\n' leaves an empty piece after the last command, so seven pieces mean six
    // commands.
    EXPECT_EQ(commands.size() - 1, 6);
    const QString text = QString::fromUtf8(err);
    // Seven is the number of commands in TcpThreeStream.
    EXPECT_TRUE(text.contains(u("下载已停止：设备收到了前5条命令（共7条）"))) << err.toStdString();
    EXPECT_TRUE(text.contains(u("请重新下载配置！"))) << err.toStdString();
}

TEST(CliTraffic, TheAtCommandPrintsTheAnswerAndFailsOnErrorSilenceAndAClosedPort)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    SimProcess normal; // a gateway outside configuration mode stays silent
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    ASSERT_TRUE(normal.start(&error)) << error.toStdString();

    // No device exists behind this path. It is used by the case whose device is nullptr.
    const QString missing = QStringLiteral("/dev/cloudcfg-no-such-port");
    // Each case lists the expected exit code and standard output, the start of standard error
    // (empty meaning standard error must be empty), and how many times the command should reach
    // the device.
    const struct {
        SimProcess *device;
        const char *command;
        int exitCode;
        QByteArray out;
        const char *errStart;
        int sends;
    } cases[] = {
        {&sim, "AT+CSQ?", 0, "+CSQ: 24,99\r\nOK\r\n", "", 1},
        {&sim, "AT+NOSUCH", 1, "ERROR\r\n", "设备拒绝了命令！\n失败的命令：AT+NOSUCH\n发送次数：3\n", 3},
        {&normal, "AT+CSQ?", 1, "",
         "命令没有得到“OK”应答！\n失败的命令：AT+CSQ?\n发送次数：3\n设备最后的应答：没有应答\n", 3},
        {nullptr, "AT+CSQ?", 2, "", "串行口:“/dev/cloudcfg-no-such-port”- ", 0},
        {&sim, "AT\tX", 2, "", "命令中含有控制字符", 0},
    };
    for (const auto &c : cases) {
        // The device log's length before this run, so only this run's traffic is compared.
        const qsizetype before = c.device ? c.device->log().size() : 0;
        const CliRun run = runCli({QStringLiteral("at"), QStringLiteral("--port"),
                                   c.device ? c.device->devicePath() : missing, QLatin1String(c.command)});
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.command << "\n" << run;
        EXPECT_EQ(run.out, c.out) << c.command << "\n" << run;
        if (*c.errStart) {
            EXPECT_TRUE(run.errText().startsWith(u(c.errStart))) << c.command << "\n" << run;
        } else {
            EXPECT_TRUE(run.err.isEmpty()) << c.command << "\n" << run;
        }
        if (c.device) {
            // For example, AT+NOSUCH with 3 sends expects "AT+NOSUCH\r\n" three times. With 0
            // sends, as for the control-character case, the device log must not change at all.
            EXPECT_EQ(c.device->log().mid(before), (QByteArray(c.command) + "\r\n").repeated(c.sends)) << c.command;
        }
    }
}

} // namespace
