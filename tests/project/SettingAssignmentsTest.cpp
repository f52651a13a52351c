// Settings changed by name: the window's rules followed, every bad value refused with its message and the
// controls left as they were.
#include "SettingAssignments.h"
#include "OpenedSettings.h"
#include "SettingsFields.h"

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QList<SettingAssignment> parsed(const QStringList &texts)
{
    QList<SettingAssignment> list;
    for (const QString &t : texts) {
        SettingAssignment a;
        QString problem;
        EXPECT_TRUE(parseAssignment(t, &a, &problem)) << t.toStdString();
        list << a;
    }
    return list;
}

SettingsControls mqttControls()
{
    SettingsControls c = initialControls();
    c.protocolIndex = ProtocolMqtt;
    return c;
}

struct Refusal {
    QStringList assignments;
    const char *message; // the expected problem, exactly
};

void PrintTo(const Refusal &r, std::ostream *os)
{
    *os << r.assignments.join(QLatin1Char(' ')).toStdString();
}

class SettingRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SettingRefusal, NamesTheProblemAndChangesNothing)
{
    const Refusal r = GetParam();
    SettingsControls c = mqttControls();
    c.clientIdMqtt = QStringLiteral("before");
    const SettingsControls before = c;
    const QStringList problems = applyAssignments(c, parsed(r.assignments));
    EXPECT_EQ(problems, QStringList{u(r.message)});
    EXPECT_EQ(c.clientIdMqtt, before.clientIdMqtt);
    EXPECT_EQ(c.protocolIndex, before.protocolIndex);
    EXPECT_EQ(c.replyWait, before.replyWait);
    EXPECT_EQ(c.baudText, before.baudText);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingRefusal,
    ::testing::Values(
        Refusal{{"MqttBlock.ClientId=x"},
                "未知的设置项“MqttBlock.ClientId”（可用：SerialWord, UploadPeriod, ReplyWait, "
                "CommandInterval, CloudProtocol, MqttBlock.HartStep, MqttBlock.Addr, "
                "MqttBlock.Port, MqttBlock.User, MqttBlock.Psw, MqttBlock.GetMes, "
                "MqttBlock.SendMes, MqttBlock.ClientID, MqttBlock.GetMesReq, TcpBlock.Hart, "
                "TcpBlock.HartStep, TcpBlock.Addr, TcpBlock.Port, TcpBlock.RegEnabled, "
                "TcpBlock.REGPag, CloudBlock.Addr, CloudBlock.Port, CloudBlock.DeviceID, "
                "CloudBlock.Psw, Baud, DataBits, Parity, StopBits）"},
        Refusal{{"UploadPeriod=7"}, "UploadPeriod：7 超出范围 8 到 3000"},
        Refusal{{"UploadPeriod=3001"}, "UploadPeriod：3001 超出范围 8 到 3000"},
        Refusal{{"ReplyWait=99"}, "ReplyWait：99 超出范围 100 到 1000"},
        Refusal{{"ReplyWait=+200"}, "ReplyWait：“+200”不是整数"},
        // Outside text is quoted on one line, and a long one cut short.
        Refusal{{"ReplyWait=2\r\n\x1b[1m"}, "ReplyWait：“2\\r\\n\\x1B[1m”不是整数"},
        Refusal{{"MqttBlock.ClientID="
                 "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc"
                 "ccccccccccccccccccc"},
                "MqttBlock.ClientID：“cccccccccccccccccccccccccccccccccccccccc…”占 120 字节（GBK），最多 99 字节"},
        Refusal{{"ReplyWait= 200"}, "ReplyWait：“ 200”不是整数"},
        Refusal{{"CommandInterval=65536"}, "CommandInterval：65536 超出范围 0 到 65535"},
        Refusal{{"CloudProtocol=3"}, "CloudProtocol：3 超出范围 0 到 2"},
        Refusal{{"CloudProtocol=mqtt"}, "CloudProtocol：“mqtt”不是整数"},
        Refusal{{"SerialWord=2063"}, "SerialWord：2063 不对应串口参数的任何选项"},
        Refusal{{"Baud=4800"}, "Baud：“4800”不是可选值（9600、19200、38400、57600、115200）"},
        Refusal{{"Parity=N"}, "Parity：“N”不是可选值（NONE、ODD、EVEN）"},
        Refusal{{"StopBits=1.5"}, "StopBits：“1.5”不是可选值（1、2）"},
        // 10 bytes wide: 9 bytes of text; a Chinese character takes two.
        Refusal{{"MqttBlock.Port=1234567890"}, "MqttBlock.Port：“1234567890”占 10 字节（GBK），最多 9 字节"},
        Refusal{{u("MqttBlock.Port=端口端口端")}, "MqttBlock.Port：“端口端口端”占 10 字节（GBK），最多 9 字节"},
        Refusal{{u("MqttBlock.ClientID=dev😀")}, "MqttBlock.ClientID：“dev😀”含有 GBK 无法表示的字符"},
        // What would change the command the text is sent in.
        Refusal{{"MqttBlock.GetMes=a,b"}, "MqttBlock.GetMes：“a,b”含有逗号（逗号是命令中字段的分隔符）"},
        Refusal{{"MqttBlock.User=a\r\nAT+REBOOT"}, "MqttBlock.User：含有控制字符"},
        // A secret is not repeated in the message.
        Refusal{{"MqttBlock.Psw=pass,word"}, "MqttBlock.Psw：“******”含有逗号（逗号是命令中字段的分隔符）"},
        Refusal{{"TcpBlock.RegEnabled=2", "CloudProtocol=1"}, "TcpBlock.RegEnabled：2 超出范围 0 到 1"},
        Refusal{{"CloudBlock.DeviceID=D1"},
                "CloudBlock.DeviceID：项目的协议是 CloudProtocol=0，这一项不会保存（需同时设置 CloudProtocol=2）"},
        Refusal{{"MqttBlock.ClientID=a", "CloudProtocol=1"},
                "MqttBlock.ClientID：项目的协议是 CloudProtocol=1，这一项不会保存（需同时设置 CloudProtocol=0）"},
        Refusal{{"CloudProtocol=1", "TcpBlock.REGPag=ABCD"},
                "TcpBlock.REGPag：注册包未启用，只能是“00”（需同时设置 TcpBlock.RegEnabled=1）"},
        Refusal{{"ReplyWait=200", "ReplyWait=300"}, "“ReplyWait”给出了不止一次"}));

TEST(SettingAssignments, EveryProblemIsListed)
{
    SettingsControls c = mqttControls();
    const QStringList problems =
        applyAssignments(c, parsed({"UploadPeriod=1", "Nope=1", "Baud=1", "MqttBlock.ClientID=ok"}));
    EXPECT_EQ(problems.size(), 3) << problems.join(QLatin1Char('\n')).toStdString();
    SettingAssignment a;
    QString problem;
    EXPECT_FALSE(parseAssignment(QStringLiteral("=x"), &a, &problem));
    EXPECT_EQ(problem, u("“=x”不是 KEY=VALUE 的形式"));
    EXPECT_FALSE(parseAssignment(QStringLiteral("UploadPeriod"), &a, &problem));
}

TEST(SettingAssignments, AMalformedAssignmentNeverRepeatsASecret)
{
    const struct {
        const char *text;
        const char *problem;
    } cases[] = {
        {"MqttBlock.Psw:s3cret", "“MqttBlock.Psw…”不是 KEY=VALUE 的形式"},
        {"MqttBlock.Psw s3cret", "“MqttBlock.Psw…”不是 KEY=VALUE 的形式"},
        {"mqttblock.pswS3cret", "“mqttblock.psw…”不是 KEY=VALUE 的形式"},
        {"CloudBlock.Psw\ts3cret", "“CloudBlock.Psw…”不是 KEY=VALUE 的形式"},
        // Other text is quoted with its control characters escaped, on one line.
        {"Upload\x1b[2J\r\nx", "“Upload\\x1B[2J\\r\\nx”不是 KEY=VALUE 的形式"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SettingAssignment a;
        QString problem;
        EXPECT_FALSE(parseAssignment(u(c.text), &a, &problem));
        EXPECT_EQ(problem, u(c.problem));
    }
    // A key that runs into the value is no known key, and is not quoted whole either.
    SettingsControls controls = mqttControls();
    const QStringList problems = applyAssignments(controls, parsed({"MqttBlock.Psw s3cret=x"}));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_FALSE(problems.first().contains(QLatin1String("s3cret"))) << problems.first().toStdString();
}

TEST(SettingAssignments, FollowTheWindowsRules)
{
    SettingsControls c = mqttControls();
    ASSERT_EQ(applyAssignments(c, parsed({"ReplyWait=300", "Baud=115200", "DataBits=7", "Parity=EVEN", "StopBits=2",
                                          "UploadPeriod=60", "MqttBlock.ClientID=gw-01", "MqttBlock.Psw=a=b",
                                          "MqttBlock.Port=端口端口1"})),
              QStringList());
    EXPECT_EQ(c.replyWait, 300);
    EXPECT_EQ(c.commandInterval, 600); // twice the wait, as the window keeps it
    EXPECT_EQ(c.baudIndex, 4);
    EXPECT_EQ(c.baudText, QStringLiteral("115200"));
    EXPECT_EQ(c.dataBitsIndex, 0);
    EXPECT_EQ(c.dataBitsText, QStringLiteral("7"));
    EXPECT_EQ(c.parityIndex, 2);
    EXPECT_EQ(c.stopBitsText, QStringLiteral("2"));
    EXPECT_EQ(c.uploadPeriodText, QStringLiteral("60"));
    EXPECT_EQ(c.pswMqtt, QStringLiteral("a=b")); // split at the first '='
    // The client ID is a command of its own: a comma in it changes no other field.
    ASSERT_EQ(applyAssignments(c, parsed({"MqttBlock.ClientID=gw,01"})), QStringList());
    EXPECT_EQ(c.clientIdMqtt, QStringLiteral("gw,01"));
    EXPECT_EQ(c.portMqtt, u("端口端口1")); // nine bytes fit

    // An interval given with the wait is kept, whatever the order of the two.
    ASSERT_EQ(applyAssignments(c, parsed({"CommandInterval=250", "ReplyWait=100"})), QStringList());
    EXPECT_EQ(c.commandInterval, 250);

    // The serial word sets the four boxes.
    ASSERT_EQ(applyAssignments(c, parsed({"SerialWord=2064"})), QStringList());
    EXPECT_EQ(c.baudText, QStringLiteral("9600"));
    EXPECT_EQ(c.dataBitsText, QStringLiteral("8"));
    EXPECT_EQ(c.parityIndex, 0);

    // Switching to TCP with its fields; unticking the registration packet sets it to "00".
    ASSERT_EQ(applyAssignments(c, parsed({"CloudProtocol=1", "TcpBlock.RegEnabled=1", "TcpBlock.REGPag=REG1"})),
              QStringList());
    EXPECT_EQ(c.regPagTcp, QStringLiteral("REG1"));
    ASSERT_EQ(applyAssignments(c, parsed({"TcpBlock.RegEnabled=0"})), QStringList());
    EXPECT_EQ(c.regPagTcp, QStringLiteral("00"));
}

TEST(SettingAssignments, TheKeysAreThoseShowPrintsAndTheSerialLine)
{
    const QStringList keys = settingKeys();
    for (const SettingsField &f : settingsFields())
        EXPECT_TRUE(keys.contains(f.qualifiedName())) << f.qualifiedName().toStdString();
    EXPECT_TRUE(keys.contains(QStringLiteral("Baud")));
    EXPECT_FALSE(isSettingKey(QStringLiteral("port")));
}

} // namespace
