// The download's command stream, its progress steps and its runner, in virtual time.
#include "DownloadPlan.h"
#include "DownloadFixtures.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using fixture::entry;

// Turns bytes into std::string so a failed comparison prints the commands as readable text.
std::string show(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// A gateway that answers every command "OK", or "ERROR" to the ones failWhen picks.
void answerAll(ScriptedDevice &d, std::function<bool(int, const QByteArray &)> failWhen = {})
{
    // Every write, resends included, is answered 50 ms later; failWhen sees that write's index
    // among all writes and its bytes.
    d.onWrite = [failWhen](ScriptedDevice &dev, int index, const QByteArray &bytes) {
        dev.arrive(50,
                   failWhen && failWhen(index, bytes) ? QByteArrayLiteral("ERROR\r\n") : QByteArrayLiteral("OK\r\n"));
    };
}

// Bytes of every Write call in order, so resends show up as repeated entries.
QList<QByteArray> writes(const ScriptedDevice &d)
{
    QList<QByteArray> out;
    for (const auto &c : d.callsOf(ScriptedDevice::Call::Write))
        out << c.bytes;
    return out;
}

// The fixture's worked example must give exactly its fixed bytes, and sending them must move the
// bar to fixed positions at fixed moments.
TEST(DownloadPlan, WorkedExampleByteForByteWithTheBarPositions)
{
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    const DownloadPlan plan = buildDownloadPlan(s, t);
    ASSERT_TRUE(plan.ok()) << plan.refusal.toStdString();
    // With a step of 111 the bar positions below go up by 11: eight positions, from 11 to 88, one
    // for each of the eight commands that succeed.
    EXPECT_EQ(plan.step, 111);
    EXPECT_EQ(show(plan.bytes()), show(fixture::WorkedExampleBytes));

    ScriptedDevice d;
    answerAll(d);
    // Each position with the number of commands written when the bar took it.
    QList<std::pair<int, int>> positions;
    // Each callback records the position with the number of writes made so far, so the pairs fix
    // when each position is reported against the sends, not just the values.
    const DownloadOutcome outcome = sendDownloadPlan(d, d, plan, [&](int position) {
        positions.append({position, d.count(ScriptedDevice::Call::Write)});
    });
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.commandsSucceeded, 8);
    EXPECT_EQ(writes(d).join(), fixture::WorkedExampleBytes);
    // Positions 22 and 33 are both reported after two writes; each other position comes after its
    // own write.
    const QList<std::pair<int, int>> expected{{11, 1}, {22, 2}, {33, 2}, {44, 3}, {55, 4}, {66, 5}, {77, 6}, {88, 7}};
    EXPECT_EQ(positions, expected);
}

// The server command's fields, and whether a device ID command follows it, differ by protocol;
// empty texts stay as empty fields between commas.
TEST(DownloadPlan, ServerAndDeviceIdCommandsOfEachProtocol)
{
    struct Case {
        const char *what;
        std::function<void(TProjectSettings &)> set;
        QByteArray server;
        QByteArray deviceId; // empty: not sent
    };
    const Case cases[] = {
        {"mqtt",
         [](TProjectSettings &s) {
             // mqttProject also fills a table, which this case throws away; the plan is built with
             // an empty one.
             VariableTable unused;
             fixture::mqttProject(s, unused, 0);
         },
         "AT+DSCADDRV2@mqtt,mqtt.example.net,1883,user,secret,300,sub,pub,subreply,2,100\r\n", "AT+DTUID@client-1\r\n"},
        {"mqtt, empty client id and empty fields",
         [](TProjectSettings &s) {
             s.CloudProtocol = ProtocolMqtt;
             fixture::setText(s.MqttBlock.Addr, "h");
         },
         "AT+DSCADDRV2@mqtt,h,,,,,,,,2,100\r\n", "AT+DTUID@\r\n"},
        {"configuration cloud, device D1",
         [](TProjectSettings &s) {
             // The configuration cloud sends its DeviceID as the client and builds the three
             // topics from it; MqttBlock.ClientID is set only to show it is ignored.
             s.CloudProtocol = ProtocolCloud;
             fixture::setText(s.CloudBlock.Addr, "cloud.example.net");
             fixture::setText(s.CloudBlock.Port, "1883");
             fixture::setText(s.CloudBlock.DeviceID, "D1");
             fixture::setText(s.CloudBlock.Psw, "key");
             fixture::setText(s.MqttBlock.ClientID, "not-this-one");
         },
         "AT+DSCADDRV2@mqtt,cloud.example.net,1883,D1,key,20,sys/device/D1/write_variant,"
         "sys/device/D1/variant_data,sys/device/D1/write_variant_reply,2,100\r\n",
         "AT+DTUID@D1\r\n"},
        // (A comma in a field is refused: see TextsThatWouldChangeTheCommandsAreRefusedNamingTheField.)
        {"tcp, texts with dots, spaces and GBK sent unchanged",
         [](TProjectSettings &s) {
             // TCP sends no device ID command; its texts, including leading and trailing spaces
             // and GBK bytes, go into the command as stored.
             s.CloudProtocol = ProtocolTcp;
             fixture::setText(s.TcpBlock.Addr, "a.b");
             fixture::setText(s.TcpBlock.Port, "80");
             fixture::setText(s.TcpBlock.REGPag, "注册");
             fixture::setText(s.TcpBlock.Hart, " hb ");
             fixture::setText(s.TcpBlock.HartStep, "60");
             s.TcpBlock.RegEnabled = 1;
         },
         "AT+DSCADDRV2@tcp,a.b,80," + gbk::encode(QString::fromUtf8("注册")) + ", hb ,60,2\r\n",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TProjectSettings s;
        // Default timings give the serial and heartbeat commands every case expects below.
        fixture::defaultTimings(s);
        c.set(s);
        const DownloadPlan plan = buildDownloadPlan(s, VariableTable{});
        ASSERT_TRUE(plan.ok());
        // Fixed order: clear, server, device ID where the protocol has one, serial line, heartbeat
        // time.
        QList<QByteArray> expected{"AT+CLRVAR?\r\n", c.server};
        if (!c.deviceId.isEmpty())
            expected << c.deviceId;
        expected << "AT+UARTCFG@9600,8,0,1,100,1024,0,200\r\n"
                 << "AT+HEARTIME@8\r\n";
        QList<QByteArray> got;
        for (const DownloadCommand &command : plan.commands)
            got << command.bytes;
        EXPECT_EQ(got, expected);
    }
}

TEST(DownloadPlan, SerialLineAndTimesAreSentAsTheSerialBoxesShowTheStoredSettings)
{
    // serialWord packs the baud, data bits, parity and stop bits indexes; the other timings come
    // from the fields set below.
    const struct {
        const char *what;
        quint16 serialWord;
        const char *serialCommand;
    } cases[] = {
        {"items", serialword::pack(4, 0, 2, 1), "AT+UARTCFG@115200,7,2,2,300,1024,0,600\r\n"},
        // Indexes that name no item (only a damaged file has them) are sent as the boxes show them: their
        // initial items.
        {"no_items", quint16((3u << 10) | (3u << 4) | (3u << 2) | 3u), "AT+UARTCFG@9600,8,0,1,300,1024,0,600\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TProjectSettings s;
        s.SerialWord = c.serialWord;
        // ReplyWait becomes the fifth field of the serial command and CommandInterval its last
        // one.
        s.ReplyWait = 300;
        s.CommandInterval = 600;
        s.UploadPeriod = 3000;
        const DownloadPlan plan = buildDownloadPlan(s, VariableTable{});
        // With no entries the plan still has five commands, so index 3 is the serial line and
        // index 4 the heartbeat time, which takes UploadPeriod.
        ASSERT_EQ(plan.commands.size(), 5);
        EXPECT_EQ(show(plan.commands[3].bytes), c.serialCommand);
        EXPECT_EQ(show(plan.commands[4].bytes), "AT+HEARTIME@3000\r\n");
    }
}

// In the expected commands, registers 0X, 1X, 3X and 4X are sent as 1, 2, 4 and 3, and the data
// types Int16 to Float as 0 to 4; GBK names are sent as GBK bytes.
TEST(DownloadPlan, EntryCommandsOfEveryRegisterAndDataType)
{
    const std::pair<TVariableRecord, QByteArray> cases[] = {
        {entry(Reg0X, 255, 65535, "Q"), "AT+SET0X@255,1,65535,1,0,Q\r\n"},
        {entry(Reg1X, 0, 0, "I"), "AT+SET1X@0,2,0,1,0,I\r\n"},
        {entry(Reg3X, 1, 7, "a", DataInt16, 0, 0), "AT+SET3X@1,4,7,1,0,a,0,0\r\n"},
        {entry(Reg3X, 1, 7, "b", DataUInt16, 1, 15), "AT+SET3X@1,4,7,1,1,b,1,15\r\n"},
        {entry(Reg4X, 9, 40000, "c", DataInt32, 1, 3), "AT+SET4X@9,3,40000,1,2,c,1,3\r\n"},
        {entry(Reg4X, 9, 1, "d", DataUInt32, 0, 0), "AT+SET4X@9,3,1,1,3,d,0,0\r\n"},
        {entry(Reg4X, 9, 1, "温度", DataFloat, 0, 2),
         "AT+SET4X@9,3,1,1,4," + gbk::encode(QString::fromUtf8("温度")) + ",0,2\r\n"},
        // Bit entries send neither order nor decimals, whatever is stored.
        {entry(Reg0X, 3, 4, "e", DataFloat, 1, 5), "AT+SET0X@3,1,4,1,0,e\r\n"},
    };
    for (const auto &[record, expected] : cases) {
        SCOPED_TRACE(show(expected));
        EXPECT_EQ(show(variableCommand(record)), show(expected));
    }
}

// For each protocol and table size: the number of commands, the step and the bar's last position
// after a full send.
TEST(DownloadPlan, CommandCountsStepsAndLastPositionByTableSize)
{
    struct Case {
        quint16 protocol;
        int count;
        int commands;
        int step;
        int lastPosition;
    };
    const Case cases[] = {
        {ProtocolTcp, 0, 4, 200, 80},    {ProtocolMqtt, 0, 5, 200, 80},  {ProtocolCloud, 0, 5, 200, 80},
        {ProtocolMqtt, 128, 133, 7, 92}, {ProtocolTcp, 128, 132, 7, 92}, {ProtocolMqtt, 1, 6, 166, 83},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << ", " << c.count << " entries");
        TProjectSettings s;
        VariableTable t;
        fixture::mqttProject(s, t, c.count);
        // The protocol is set after mqttProject, so TCP and the cloud reuse the MQTT project's
        // table.
        s.CloudProtocol = c.protocol;
        const DownloadPlan plan = buildDownloadPlan(s, t);
        ASSERT_TRUE(plan.ok());
        EXPECT_EQ(plan.commands.size(), c.commands);
        EXPECT_EQ(plan.step, c.step);
        ScriptedDevice d;
        answerAll(d);
        int last = -1;
        EXPECT_TRUE(sendDownloadPlan(d, d, plan, [&](int p) { last = p; }).ok);
        EXPECT_EQ(last, c.lastPosition);
        EXPECT_EQ(d.count(ScriptedDevice::Call::Write), c.commands);
        if (c.count > 0) {
            // The last entry command is for index count - 1, named V followed by count.
            EXPECT_EQ(show(writes(d).last()), show("AT+SET4X@1,3," + QByteArray::number(c.count - 1) + ",1,0,V" +
                                                   QByteArray::number(c.count) + ",0,0\r\n"));
        }
    }
}

TEST(DownloadPlan, ProjectsWithoutACommandFormAreRefusedBeforeAnythingIsSent)
{
    // Protocol values with no command form are refused, the refusal naming the value, and the plan
    // holds no commands.
    for (const quint16 protocol : {quint16(3), quint16(65535)}) {
        TProjectSettings s;
        VariableTable t;
        fixture::mqttProject(s, t, 2);
        s.CloudProtocol = protocol;
        const DownloadPlan plan = buildDownloadPlan(s, t);
        EXPECT_FALSE(plan.ok());
        EXPECT_TRUE(plan.refusal.contains(QString::number(protocol))) << plan.refusal.toStdString();
        EXPECT_TRUE(plan.commands.isEmpty());
    }
    for (const unsigned type : {4u, 7u}) {
        TProjectSettings s;
        VariableTable t;
        fixture::mqttProject(s, t, 3);
        // An invalid register type on the second entry is refused with its 1-based position, its
        // name and the type.
        t.Entries[1].setRegisterType(type);
        const DownloadPlan plan = buildDownloadPlan(s, t);
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.refusal, QStringLiteral("第2个变量“V2”的寄存器类型无效（%1），请修改后再下载配置！").arg(type));
        // The entry alone also yields no command, not just the whole plan.
        EXPECT_TRUE(variableCommand(t.Entries[1]).isEmpty());
        ScriptedDevice d;
        answerAll(d);
        // A refused plan given to the runner fails without a single write.
        EXPECT_FALSE(sendDownloadPlan(d, d, plan).ok);
        EXPECT_EQ(d.count(ScriptedDevice::Call::Write), 0);
    }
}

// refusal is the exact message expected, written in UTF-8.
struct InjectionCase {
    const char *name;
    quint16 protocol;
    std::function<void(TProjectSettings &, VariableTable &)> change;
    const char *refusal;
};

// A text with a line break would make the device receive a command of its own; a comma in a field between
// commas would shift every field after it. Nothing is sent then.
TEST(DownloadPlan, TextsThatWouldChangeTheCommandsAreRefusedNamingTheField)
{
    using S = TProjectSettings;
    using T = VariableTable;
    // In the refusal for a name with CR and LF, each control character is shown as a question
    // mark; the last case puts the comma into the final entry's name.
    const InjectionCase cases[] = {
        {"cr_lf_in_name", ProtocolMqtt, [](S &, T &t) { fixture::setText(t.Entries[1].VarName, "A\r\nAT+REBOOT"); },
         "第2个变量“A??AT+REBOOT”的名称含有控制字符，请修改后再下载配置！"},
        {"lf_in_mqtt_address", ProtocolMqtt, [](S &s, T &) { fixture::setText(s.MqttBlock.Addr, "a\nb"); },
         "“MQTT域名”含有控制字符，请修改后再下载配置！"},
        {"cr_in_cloud_address", ProtocolCloud, [](S &s, T &) { fixture::setText(s.CloudBlock.Addr, "a\rb"); },
         "“域名”含有控制字符，请修改后再下载配置！"},
        {"tab_in_client_id", ProtocolMqtt, [](S &s, T &) { fixture::setText(s.MqttBlock.ClientID, "a\tb"); },
         "“客户ID”含有控制字符，请修改后再下载配置！"},
        {"comma_in_mqtt_password", ProtocolMqtt, [](S &s, T &) { fixture::setText(s.MqttBlock.Psw, "pa,ss"); },
         "“MQTT密码”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_subscribe_reply", ProtocolMqtt, [](S &s, T &) { fixture::setText(s.MqttBlock.GetMesReq, "a,b"); },
         "“订阅消息回复”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_heartbeat_packet", ProtocolTcp, [](S &s, T &) { fixture::setText(s.TcpBlock.Hart, "hi,"); },
         "“心跳包”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_registration_packet", ProtocolTcp, [](S &s, T &) { fixture::setText(s.TcpBlock.REGPag, ",00"); },
         "“注册包”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_device_id", ProtocolCloud, [](S &s, T &) { fixture::setText(s.CloudBlock.DeviceID, "d,1"); },
         "“设备ID”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_device_key", ProtocolCloud, [](S &s, T &) { fixture::setText(s.CloudBlock.Psw, "k,"); },
         "“设备密钥”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
        {"comma_in_last_name", ProtocolTcp, [](S &, T &t) { fixture::setText(t.Entries[2].VarName, "V,3"); },
         "第3个变量“V,3”的名称含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！"},
    };
    for (const InjectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        TProjectSettings s;
        VariableTable t;
        fixture::mqttProject(s, t, 3);
        s.CloudProtocol = c.protocol;
        // The plan must be accepted before the change, so each refusal comes from the one field
        // that was altered.
        ASSERT_TRUE(buildDownloadPlan(s, t).ok());
        c.change(s, t);
        const DownloadPlan plan = buildDownloadPlan(s, t);
        EXPECT_EQ(plan.refusal, QString::fromUtf8(c.refusal));
        EXPECT_TRUE(plan.commands.isEmpty());
    }
    // A client ID is sent alone, so a comma in it changes no other field; a NUL ends a stored text.
    TProjectSettings s;
    VariableTable t;
    fixture::mqttProject(s, t, 1);
    fixture::setText(s.MqttBlock.ClientID, "id,1");
    EXPECT_TRUE(buildDownloadPlan(s, t).ok());
}

// Five MQTT entries: five fixed commands, then V1 to V5 from index 5, so V3 is command 7.
TEST(DownloadRunner, AFailureOnTheThirdEntryEndsTheDownloadThere)
{
    TProjectSettings s;
    VariableTable t;
    fixture::mqttProject(s, t, 5);
    const DownloadPlan plan = buildDownloadPlan(s, t);
    ScriptedDevice d;
    // Only sends of V3 are refused, so every resend of it gets "ERROR" too.
    answerAll(d, [](int, const QByteArray &bytes) { return bytes.contains(",V3,"); });
    int last = -1;
    const DownloadOutcome outcome = sendDownloadPlan(d, d, plan, [&](int p) { last = p; });
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failedIndex, 7);
    EXPECT_EQ(show(outcome.failedCommand), "AT+SET4X@1,3,2,1,0,V3,0,0\r\n");
    EXPECT_EQ(show(outcome.lastReply), "ERROR\r\n");
    EXPECT_EQ(outcome.commandsSucceeded, 7);
    const QList<QByteArray> w = writes(d);
    // Seven commands once, then V3 three times, and nothing after it: ten writes.
    ASSERT_EQ(w.size(), 10);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(show(w[i]), show(plan.commands[i].bytes)) << "command " << i;
    EXPECT_EQ(w.mid(7), QList<QByteArray>(3, plan.commands[7].bytes));
    EXPECT_EQ(last, 7 * plan.step / 10); // the step before the third entry, none after
}

TEST(DownloadRunner, APortThatGoesAwayFailsTheDownload)
{
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    const DownloadPlan plan = buildDownloadPlan(s, t);
    ScriptedDevice d;
    answerAll(d);
    // Virtual time at which the scripted port is lost.
    d.loseAt = 900; // during the fourth or fifth command
    const DownloadOutcome outcome = sendDownloadPlan(d, d, plan);
    EXPECT_FALSE(outcome.ok);
    // The runner reports a failed command, and not every command is written.
    EXPECT_GE(outcome.failedIndex, 0);
    EXPECT_LT(d.count(ScriptedDevice::Call::Write), plan.commands.size());
}

// The device answers every send after answerDelay(write index) ms: "ERROR" to the worked example's
// SET0X entry, "OK" to the rest.
DownloadOutcome downloadWithDelays(const std::function<qint64(int)> &answerDelay, ScriptedDevice &d)
{
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    const DownloadPlan plan = buildDownloadPlan(s, t);
    // The answer depends on the bytes sent, so a resend of the entry gets "ERROR" again; index
    // counts all writes.
    d.onWrite = [answerDelay](ScriptedDevice &dev, int index, const QByteArray &bytes) {
        dev.arrive(answerDelay(index), bytes.startsWith("AT+SET0X@") ? QByteArray("ERROR\r\n") : QByteArray("OK\r\n"));
    };
    return sendDownloadPlan(d, d, plan);
}

TEST(DownloadRunner, ALateAnswerCountsOnlyForTheSendItAnswers)
{
    // The first answer comes after its attempt timed out, during the resend; every later one in time.
    ScriptedDevice d;
    // The first write's answer comes after its attempt ended, so the resend of the clear command
    // needs its own answer 300 ms later; the late one must not count for it.
    const DownloadOutcome outcome = downloadWithDelays([](int index) { return index == 0 ? 2100 : 300; }, d);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(show(outcome.failedCommand), "AT+SET0X@1,1,0,1,0,M0\r\n");
    EXPECT_EQ(show(outcome.lastReply), "ERROR\r\n");
    // The SET0X entry is command 4 of the worked example, so four commands succeed before it.
    EXPECT_EQ(outcome.commandsSucceeded, 4);
    // The refused entry is sent three times, the first command twice.
    const QList<QByteArray> w = writes(d);
    EXPECT_EQ(w.count("AT+SET0X@1,1,0,1,0,M0\r\n"), 3);
    EXPECT_EQ(w.count("AT+CLRVAR?\r\n"), 2);
}

TEST(DownloadRunner, ADeviceTooSlowForEveryAttemptFailsOnTheFirstCommand)
{
    ScriptedDevice d;
    // Answers at 2100 ms always come after each attempt has ended, so the clear command is tried
    // three times and then the download stops.
    const DownloadOutcome outcome = downloadWithDelays([](int) { return 2100; }, d);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failedIndex, 0);
    EXPECT_EQ(show(outcome.failedCommand), "AT+CLRVAR?\r\n");
    EXPECT_EQ(outcome.commandsSucceeded, 0);
    EXPECT_EQ(d.count(ScriptedDevice::Call::Write), 3);
}

TEST(DownloadRunner, AnswersInTimeKeepTheirTiming)
{
    // Drained reads happen only while an answer is owed: a device in time sees the same calls as ever.
    ScriptedDevice d;
    const DownloadOutcome outcome = downloadWithDelays([](int) { return 50; }, d);
    // Answers at 50 ms end the download at the refused SET0X entry, command 4.
    EXPECT_EQ(outcome.failedIndex, 4);
    // Each poll is a read followed by a sleep; a read with no sleep after it would change this
    // count.
    EXPECT_EQ(d.count(ScriptedDevice::Call::Read), d.count(ScriptedDevice::Call::Sleep));
    // Seven sends of 200 ms each: the four commands that succeed and the three tries of the
    // refused entry.
    EXPECT_EQ(d.now, 4 * 200 + 3 * 200);
}

} // namespace
