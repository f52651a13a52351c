// The traffic log of the exchange, the failure diagnosis, stopping a download, the signal reading and the
// AT console, in virtual time.
#include "TrafficLog.h"
#include "AtConsole.h"
#include "Diagnosis.h"
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "ScriptedDevice.h"
#include "SignalReading.h"
#include "Utf8.h"

#include <gtest/gtest.h>

namespace {

using Dir = TrafficDirection;

// A scripted device whose log runs on the device's virtual clock.
struct LoggedDevice {
    ScriptedDevice d;
    TrafficLog log;
    LoggedDevice()
    {
        // The log stamps each record with the device's virtual time instead of the wall clock,
        // which is what makes the exact millisecond times expected below repeatable.
        log.setClock([this] { return d.now; });
        // From here on the device reports what it writes and reads to this log. Both members live
        // exactly as long as the struct, so the pointer and the captured this stay valid.
        d.setTrafficLog(&log);
    }
};

// Concatenates the bytes of one direction in log order and drops times and attempts, so a test can
// compare a whole stream however the reads were split. An empty list gives an empty array.
QByteArray joined(const QList<TrafficRecord> &records, Dir direction)
{
    QByteArray all;
    for (const TrafficRecord &r : records)
        if (r.direction == direction)
            all += r.bytes;
    return all;
}

TEST(TrafficLog, SendsAnswersAndSilencesAreRecordedInOrderWithTheirTimes)
{
    LoggedDevice x;
    // A stale answer is waiting; the first send is refused, the second confirmed, each after 250 ms.
    x.d.queue = "late\r\n";
    // index counts writes from 0, so only the first send is refused and every later one is
    // confirmed.
    x.d.onWrite = [](ScriptedDevice &dev, int index, const QByteArray &) {
        dev.arrive(250, index == 0 ? "ERROR\r\n" : "OK\r\n");
    };
    // The same device is passed as both the device and the waiter, so waiting moves its virtual
    // clock forward.
    ASSERT_TRUE(SendAtCommand(x.d, x.d, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker));
    // Then a command nobody answers.
    x.d.onWrite = {};
    // With no answer at all, every attempt runs out its wait and the call returns false after the
    // last one.
    ASSERT_FALSE(SendAtCommand(x.d, x.d, "AT+X\r\n", at::OkMarker, at::ErrorMarker));

    const QList<TrafficRecord> records = x.log.records();
    // Each record holds the time in ms, the direction, the bytes, the attempt (0 on an answer),
    // the wait before the answer (-1 on a send) and whether the wait ended in silence. The 250 ms
    // answer is recorded at 400 ms, and the three silent attempts end at 2800, 4800 and 6800.
    const QList<TrafficRecord> expected = {
        {0, Dir::Received, "late\r\n", 0, -1, false}, // read out before it is discarded
        {0, Dir::Sent, "AT+CLRVAR?\r\n", 1, -1, false},   {400, Dir::Received, "ERROR\r\n", 0, 400, false},
        {400, Dir::Sent, "AT+CLRVAR?\r\n", 2, -1, false}, {800, Dir::Received, "OK\r\n", 0, 400, false},
        {800, Dir::Sent, "AT+X\r\n", 1, -1, false},       {2800, Dir::Received, "", 1, 2000, true},
        {2800, Dir::Sent, "AT+X\r\n", 2, -1, false},      {4800, Dir::Received, "", 2, 2000, true},
        {4800, Dir::Sent, "AT+X\r\n", 3, -1, false},      {6800, Dir::Received, "", 3, 2000, true},
    };
    EXPECT_EQ(records, expected);
    // This is checked again as an ASSERT so that a wrong count stops the test before records[1..6]
    // are indexed.
    ASSERT_EQ(records.size(), expected.size());
    // The script form is the time in ms, then tab-separated direction, escaped bytes and a note.
    EXPECT_EQ(trafficLineForScripts(records[1]), "0 ms\tsent\tAT+CLRVAR?\\r\\n\tattempt 1");
    EXPECT_EQ(trafficLineForScripts(records[4]), "800 ms\treceived\tOK\\r\\n\tanswer after 400 ms");
    EXPECT_EQ(trafficLineForScripts(records[6]), "2800 ms\treceived\t\tno answer (attempt 1, 2000 ms)");
    // The display form gives seconds with three decimals, so 800 ms is shown as 0.800.
    EXPECT_EQ(trafficLine(records[4]), u("0.800  接收  OK\\r\\n  （应答用时 400 ms）"));
    EXPECT_EQ(trafficLine(records[6]), u("2.800  接收  （无应答：第1次发送后等了 2000 ms）"));
}

TEST(TrafficLog, AnAttemptThatGotBytesButNotItsAnswerIsNotCalledSilent)
{
    // A gateway already in configuration mode answers the escape "OK", not the words it waits for.
    LoggedDevice x;
    // Every write gets OK after 5 ms, which is not the marker the enter-config command waits for,
    // so each attempt times out even though bytes came.
    x.d.onWrite = [](ScriptedDevice &dev, int, const QByteArray &) { dev.arrive(5, "OK\r\n"); };
    ASSERT_FALSE(SendAtCommand(x.d, x.d, at::EnterConfigCommand, at::EnterConfigMarker));
    const QList<TrafficRecord> records = x.log.records();
    // Three attempts of three records each: the send, the OK that came, and the record closing the
    // wait.
    ASSERT_EQ(records.size(), 9);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // Attempt 1 ends at index 2, attempt 2 at index 5 and attempt 3 at index 8.
        const TrafficRecord &end = records[attempt * 3 - 1];
        ASSERT_TRUE(end.noAnswer);
        EXPECT_TRUE(end.otherBytesCame);
        // The attempts end at 2000, 4000 and 6000 ms, shown as 2.000, 4.000 and 6.000.
        EXPECT_EQ(trafficLine(end), u("%1  接收  （没有期待的应答：第%2次发送后等了 2000 ms）")
                                        .arg(QStringLiteral("%1.%2").arg(attempt * 2).arg(QStringLiteral("000")))
                                        .arg(attempt));
        EXPECT_EQ(trafficLineForScripts(end),
                  QStringLiteral("%1 ms\treceived\t\tno expected answer (attempt %2, 2000 ms)")
                      .arg(attempt * 2000)
                      .arg(attempt));
    }
}

TEST(TrafficLog, ReceivedSecretsAreMaskedWhereverTheReadsCutThem)
{
    const QByteArray echo = "AT+DSCADDRV2@mqtt,h,1,u,s3cret,3\r\nOK\r\n";
    const QByteArray masked = "AT+DSCADDRV2@mqtt,h,1,u,******,3\r\nOK\r\n";
    // Every way of cutting the echo into two reads, and into reads of one byte.
    for (qsizetype cut = 0; cut <= echo.size(); ++cut) {
        TrafficLog log;
        log.setSecrets({"s3cret"});
        log.recordReceived(echo.left(cut));
        log.recordReceived(echo.mid(cut));
        // flush emits received bytes that are still held back as a possible start of a secret.
        log.flush();
        EXPECT_EQ(joined(log.records(), Dir::Received), masked) << "cut at " << cut;
    }
    TrafficLog log;
    log.setSecrets({"s3cret", "key"});
    // Reads of one byte are the finest split. The trailing "key" becomes complete only at the last
    // byte, and although it is three characters it is masked with the same six asterisks.
    for (const char c : echo + "key")
        log.recordReceived(QByteArray(1, c));
    log.flush();
    EXPECT_EQ(joined(log.records(), Dir::Received), masked + "******");
    // A beginning of a secret that nothing follows (a cut reply) is masked too.
    TrafficLog cutLog;
    cutLog.setSecrets({"s3cret"});
    // The trailing s3c is only the start of the secret. The send that follows ends the received
    // run, and those bytes come out as a full six-star mask.
    cutLog.recordReceived("###,u,s3c");
    cutLog.recordSent("AT\r\n");
    EXPECT_EQ(joined(cutLog.records(), Dir::Received), "###,u,******");
}

TEST(TrafficLog, AZeroByteInsideAnEchoedSecretDoesNotUnmaskIt)
{
    // Subtracting 1 from sizeof drops only the terminating zero, so the embedded zero byte stays
    // in the array. Building from a plain char pointer would stop at it.
    const char text[] = "AT+DSCADDRV2@mqtt,h,1,u,s3c\0ret,3\r\nOK\r\n";
    const QByteArray echo(text, qsizetype(sizeof text - 1));
    for (qsizetype cut = 0; cut <= echo.size(); ++cut) {
        TrafficLog log;
        log.setSecrets({"s3cret"});
        log.recordReceived(echo.left(cut));
        log.recordReceived(echo.mid(cut));
        log.flush();
        // s3c, the zero byte and ret are masked together as one six-star run.
        EXPECT_EQ(joined(log.records(), Dir::Received).toStdString(), "AT+DSCADDRV2@mqtt,h,1,u,******,3\r\nOK\r\n")
            << "cut at " << cut;
    }
}

TEST(TrafficLog, KeepsTheLastRecordsUpToItsCapacity)
{
    TrafficLog log;
    // DefaultCapacity + 5 sends means the five oldest, 0 to 4, are dropped, so the first record
    // kept is "5".
    for (int i = 0; i < TrafficLog::DefaultCapacity + 5; ++i)
        log.recordSent(QByteArray::number(i));
    const QList<TrafficRecord> records = log.records();
    ASSERT_EQ(records.size(), TrafficLog::DefaultCapacity);
    EXPECT_EQ(records.first().bytes, "5");
    EXPECT_EQ(records.last().bytes, QByteArray::number(TrafficLog::DefaultCapacity + 4));
}

TEST(TrafficLog, BytesAreShownWithEscapesHexAndChineseText)
{
    EXPECT_EQ(escapedTrafficText("OK\r\n"), "OK\\r\\n");
    // The explicit length 6 keeps the zero byte. Control bytes and DEL become uppercase \xNN, and
    // the backslash is doubled so an escape cannot be confused with a literal backslash.
    EXPECT_EQ(escapedTrafficText(QByteArray("a\0b\x1b\x7f\\", 6)), "a\\x00b\\x1B\\x7F\\\\");
    EXPECT_EQ(escapedTrafficText("\xce\xc2\xb6\xc8,\xff"), u("温度,\\xFF")); // GBK "温度", then a lone byte
}

// The download of the MQTT fixture (password "secret") with count entries into a device that answers
// every command "OK" after 50 ms, except as answer() says.
struct Download {
    TProjectSettings settings;
    VariableTable table;
    DownloadPlan plan;
    LoggedDevice x;
    // count is the number of variable entries in the fixture's table.
    explicit Download(int count)
    {
        fixture::mqttProject(settings, table, count);
        plan = buildDownloadPlan(settings, table, SettingsControls{});
    }
    // answer receives the write index and the bytes. An empty reply means silence, and an empty
    // function means OK to everything.
    DownloadOutcome run(const std::function<QByteArray(int, const QByteArray &)> &answer,
                        const DownloadRunOptions &options = {})
    {
        x.d.onWrite = [answer](ScriptedDevice &dev, int index, const QByteArray &bytes) {
            const QByteArray reply = answer ? answer(index, bytes) : QByteArray("OK\r\n");
            if (!reply.isEmpty())
                dev.arrive(50, reply);
        };
        // As in LoggedDevice, the scripted device is both the device and the waiter.
        return sendDownloadPlan(x.d, x.d, plan, options);
    }
};

TEST(DownloadDiagnosis, TheLogHoldsEveryCommandSentWithThePasswordMaskedAndEveryAnswer)
{
    Download dl(3);
    // The device echoes the server command before its OK.
    const DownloadOutcome outcome = dl.run([](int, const QByteArray &bytes) {
        // The echo goes ahead of the OK in the same arrival, so the password comes back within the
        // received bytes.
        return bytes.startsWith("AT+DSCADDRV2") ? bytes + "OK\r\n" : QByteArray("OK\r\n");
    });
    ASSERT_TRUE(outcome.ok);
    const QList<TrafficRecord> records = dl.x.log.records();
    QByteArray expectedSent;
    // The expected sent stream is the plan's commands in order, with only the comma-delimited
    // password field replaced by the mask.
    for (const DownloadCommand &c : dl.plan.commands)
        expectedSent += c.bytes;
    expectedSent.replace(",secret,", ",******,");
    EXPECT_EQ(joined(records, Dir::Sent), expectedSent);
    EXPECT_FALSE(joined(records, Dir::Received).contains("secret"));
    EXPECT_TRUE(joined(records, Dir::Received).contains("user,******,300"));
    // When every command is answered OK, no command is sent a second time.
    for (const TrafficRecord &r : records)
        if (r.direction == Dir::Sent)
            EXPECT_EQ(r.attempt, 1);
}

TEST(DownloadDiagnosis, ARefusalOnTheThirdEntryNamesThatEntry)
{
    Download dl(5);
    const DownloadOutcome outcome = dl.run(
        [](int, const QByteArray &bytes) { return QByteArray(bytes.contains(",V3,") ? "ERROR\r\n" : "OK\r\n"); });
    const QStringList lines = downloadOutcomeText(dl.plan, outcome).split(QLatin1Char('\n'));
    // The five lines are the headline, the failed command, the number of sends, the device's last
    // answer and the likely cause.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], u("下载失败！"));
    EXPECT_EQ(lines[1], u("失败的命令：AT+SET4X@1,3,2,1,0,V3,0,0（第3个变量“V3”）"));
    EXPECT_EQ(lines[2], u("发送次数：3"));
    EXPECT_EQ(lines[3], u("设备最后的应答：ERROR\\r\\n"));
    EXPECT_EQ(lines[4], u("可能的原因：设备拒绝了这个值，请检查第3个变量“V3”。"));
}

TEST(DownloadDiagnosis, SilenceFromTheStartAndSilenceLaterHaveTheirOwnCauses)
{
    Download silent(2);
    const QStringList first = downloadOutcomeText(silent.plan, silent.run([](int, const QByteArray &) {
                                  return QByteArray();
                              })).split(QLatin1Char('\n'));
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[0], u("下载失败！"));
    EXPECT_EQ(first[1], u("失败的命令：AT+CLRVAR?（清除设备中的变量）"));
    EXPECT_EQ(first[3], u("设备最后的应答：没有应答"));
    EXPECT_TRUE(first[4].contains(u("没有进入配置模式"))) << first[4].toStdString();

    Download stopsLater(2);
    // Writes 0 to 2 are confirmed and every write from index 3 onward gets silence. The cause then
    // differs from silence at the very first command.
    const QStringList later = downloadOutcomeText(stopsLater.plan, stopsLater.run([](int index, const QByteArray &) {
                                  return index < 3 ? QByteArray("OK\r\n") : QByteArray();
                              })).split(QLatin1Char('\n'));
    ASSERT_EQ(later.size(), 5);
    EXPECT_EQ(later[1], u("失败的命令：AT+UARTCFG@9600,8,0,1,100,1024,0,200（“PLC端参数设置”（波特率、数据位、校验位、"
                          "停止位、串口回复等待时间、指令间隔时间））"));
    EXPECT_TRUE(later[4].contains(u("停止了应答"))) << later[4].toStdString();

    // The refused server command is shown masked, and so is the device's echo of it.
    Download refused(0);
    const QString text = downloadOutcomeText(refused.plan, refused.run([](int, const QByteArray &bytes) {
        return bytes.startsWith("AT+DSCADDRV2") ? bytes + "ERROR\r\n" : QByteArray("OK\r\n");
    }));
    EXPECT_FALSE(text.contains(QLatin1String("secret"))) << text.toStdString();
    // The password appears twice, once in the failed command and once in the echo quoted as the
    // last answer, and both are masked.
    EXPECT_EQ(text.count(QLatin1String("user,******,300")), 2) << text.toStdString();

    // An echo with a zero byte inside the password: the message shows none of it.
    Download zero(0);
    const QString zeroText = downloadOutcomeText(zero.plan, zero.run([](int, const QByteArray &bytes) {
        QByteArray echo = bytes;
        // A zero byte is inserted after "secre", so the echoed password reads secre, zero, t.
        echo.replace("secre", QByteArray("secre\0", 6));
        return bytes.startsWith("AT+DSCADDRV2") ? echo + "ERROR\r\n" : QByteArray("OK\r\n");
    }));
    EXPECT_FALSE(zeroText.contains(QLatin1String("secre"))) << zeroText.toStdString();
    EXPECT_TRUE(zeroText.contains(QLatin1String("user,******,300"))) << zeroText.toStdString();
    EXPECT_TRUE(text.contains(u("MQTT参数"))) << text.toStdString();
}

TEST(DownloadDiagnosis, ADeviceThatAnswersTooLateIsCalledSlowNotSilent)
{
    Download dl(1);
    // 2100 ms is past each attempt's 2000 ms wait, so every answer lands after its own attempt has
    // already given up.
    dl.x.d.onWrite = [](ScriptedDevice &dev, int, const QByteArray &) { dev.arrive(2100, "OK\r\n"); };
    const DownloadOutcome outcome = sendDownloadPlan(dl.x.d, dl.x.d, dl.plan);
    ASSERT_FALSE(outcome.ok);
    // failedIndex 0 is the plan's first command.
    EXPECT_EQ(outcome.failedIndex, 0);
    const QStringList lines = downloadOutcomeText(dl.plan, outcome).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[4], u("可能的原因：设备应答太慢：应答在约2秒的等待之后才到，只能算作前一次发送的应答。"));
}

TEST(DownloadStop, AStopDuringTheFifthCommandEndsAfterItAndSaysHowManyWereReceived)
{
    Download dl(4);
    std::atomic<bool> stop{false};
    int sent = 0;
    // The sink sees each record as it is logged. The fifth send sets stop while the fifth command
    // is still waiting for its answer.
    dl.x.log.setSink([&](const TrafficRecord &r) {
        if (r.direction == Dir::Sent && ++sent == 5)
            stop = true;
    });
    DownloadRunOptions options;
    options.stop = &stop;
    const DownloadOutcome outcome = dl.run({}, options);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.stopped);
    // The command in flight still completes and counts, and no sixth command is written.
    EXPECT_EQ(outcome.commandsSucceeded, 5);
    EXPECT_EQ(dl.x.d.count(ScriptedDevice::Call::Write), 5);
    const QString text = downloadOutcomeText(dl.plan, outcome);
    EXPECT_TRUE(text.contains(u("前5条命令"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("请重新下载配置"))) << text.toStdString();
}

TEST(SignalReading, ReadsDbmAndAQualityWord)
{
    // dBm is -113 + 2 × rssi, for example 15 gives -83. In these cases the quality word changes at
    // rssi 10, 15 and 20. 99 is shown as unknown, while 32, an empty rssi and a missing +CSQ line
    // are unrecognised.
    const struct {
        const char *answer;
        const char *text;
    } cases[] = {
        {"+CSQ: 0,99\r\nOK\r\n", "信号强度：-113 dBm（差）"},
        {"+CSQ: 9,0\r\nOK\r\n", "信号强度：-95 dBm（差）"},
        {"+CSQ: 10,0\r\nOK\r\n", "信号强度：-93 dBm（中）"},
        {"+CSQ: 15,99\r\nOK\r\n", "信号强度：-83 dBm（良）"},
        {"\r\n+CSQ: 20,99\r\nOK\r\n", "信号强度：-73 dBm（优）"},
        {"+CSQ: 31,99\r\nOK\r\n", "信号强度：-51 dBm（优）"},
        {"+CSQ: 99,99\r\nOK\r\n", "信号强度：未知（99）"},
        {"+CSQ: 32,99\r\nOK\r\n", "信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）"},
        {"+CSQ: ,99\r\nOK\r\n", "信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）"},
        {"OK\r\n", "信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）"},
        {"", "信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(signalText(c.answer), u(c.text)) << c.answer;
    // The bit error rate is kept exactly as given.
    const std::optional<SignalReading> r = readSignal("+CSQ: 15,3\r\n");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->rssi, 15);
    EXPECT_EQ(r->bitErrorRate, 3);
    EXPECT_EQ(r->dbm, -83);
}

TEST(AtConsole, TypedCommandsGoThroughTheExchangeWithCrLf)
{
    const struct {
        const char *answer; // to every send; empty: silence
        bool ok;
        int writes;
        const char *headline;
    } cases[] = {
        {"+CSQ: 24,99\r\nOK\r\n", true, 1, ""},
        {"ERROR\r\n", false, 3, "设备拒绝了命令！"},
        {"", false, 3, "命令没有得到“OK”应答！"},
    };
    for (const auto &c : cases) {
        LoggedDevice x;
        // c is captured by reference, which is enough because the device and its callback end with
        // this iteration.
        x.d.onWrite = [&c](ScriptedDevice &dev, int, const QByteArray &) {
            if (*c.answer)
                dev.arrive(100, c.answer);
        };
        const std::optional<QByteArray> command = consoleCommandBytes(QStringLiteral("AT+CSQ?"));
        ASSERT_TRUE(command.has_value());
        const ConsoleAnswer answer = sendConsoleCommand(x.d, x.d, *command);
        EXPECT_EQ(answer.ok, c.ok) << c.answer;
        // reply holds the answer as it came, and with silence it is empty.
        EXPECT_EQ(answer.reply, QByteArray(c.answer));
        EXPECT_EQ(x.d.count(ScriptedDevice::Call::Write), c.writes) << c.answer;
        // The typed text gets CR LF appended before it is sent.
        EXPECT_EQ(x.d.callsOf(ScriptedDevice::Call::Write).first().bytes, "AT+CSQ?\r\n");
        if (c.ok)
            EXPECT_TRUE(answer.diagnosis.isEmpty()) << answer.diagnosis.toStdString();
        else
            EXPECT_TRUE(answer.diagnosis.startsWith(u(c.headline))) << answer.diagnosis.toStdString();
        if (!*c.answer)
            EXPECT_TRUE(answer.diagnosis.contains(u("设备最后的应答：没有应答")));
        // Every attempt's answer is logged, so the received stream is the answer repeated once per
        // write, or empty on silence.
        EXPECT_EQ(joined(x.log.records(), Dir::Received), QByteArray(c.answer).repeated(c.writes));
    }
}

TEST(AtConsole, TextsThatCannotBeSentAsOneCommandAreRefused)
{
    // Empty, blank, two commands on two lines, a control character, and an emoji are each refused
    // with a reason.
    for (const QString &typed : {QString(), QStringLiteral("  "), QStringLiteral("AT\r\nAT+REBOOT"),
                                 QStringLiteral("AT\x01"), QString::fromUtf8("AT+X=\xF0\x9F\x98\x80")}) {
        QString problem;
        EXPECT_FALSE(consoleCommandBytes(typed, &problem).has_value()) << typed.toStdString();
        EXPECT_FALSE(problem.isEmpty());
    }
    // Typed Chinese text is sent in the same GBK bytes as in the escape test above.
    EXPECT_EQ(consoleCommandBytes(u("AT+NAME=温度")), QByteArray("AT+NAME=\xce\xc2\xb6\xc8\r\n"));
    // A secret typed into the console is masked in the log, but sent as typed.
    LoggedDevice x;
    x.d.onWrite = [](ScriptedDevice &dev, int, const QByteArray &) { dev.arrive(10, "OK\r\n"); };
    // The extra list names the secrets to mask in the log only.
    EXPECT_TRUE(sendConsoleCommand(x.d, x.d, "AT+PSW=s3cret\r\n", {"s3cret"}).ok);
    EXPECT_EQ(x.d.callsOf(ScriptedDevice::Call::Write).first().bytes, "AT+PSW=s3cret\r\n");
    EXPECT_EQ(joined(x.log.records(), Dir::Sent), "AT+PSW=******\r\n");
}

} // namespace
