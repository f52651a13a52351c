// cloudcfg-cli new and set: a project made and changed from a script, every refusal listed with the file
// left byte for byte as it was.
#include "RunCli.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    // Lets the Chinese expected strings be written as UTF-8 literals.
    return QString::fromUtf8(text);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "NAME<tab>VALUE" lines of show for a project without variables.
QString shown(const QString &path)
{
    const CliRun run = runCli({QStringLiteral("show"), path});
    // An EXPECT, so the output is returned even when show fails.
    EXPECT_EQ(run.exitCode, 0) << run;
    return run.outText();
}

} // namespace

TEST(CliSet, NewGivesTheWindowsDefaultsAndSetChangesWhatShowPrints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cloudv2"));
    CliRun run = runCli({QStringLiteral("new"), path, QStringLiteral("--protocol"), QStringLiteral("cloud")});
    ASSERT_EQ(run.exitCode, 0) << run;
    // 2064 = (2 << 10) + 16, in the same layout as the comment below: baud code 2, 8 data bits at
    // index 1, parity index 0. The password is masked, and the output ends with an empty line.
    EXPECT_EQ(shown(path), u("SerialWord\t2064\nUploadPeriod\t8\nReplyWait\t100\nCommandInterval\t200\n"
                             "CloudProtocol\t2\nCloudBlock.Addr\t192.168.1.100\nCloudBlock.Port\t1811\n"
                             "CloudBlock.DeviceID\tuser\nCloudBlock.Psw\t******\n\n"));
    // An existing file is kept.
    run = runCli({QStringLiteral("new"), path});
    // new refuses a path that already exists, with status 2, and leaves the file alone.
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_TRUE(shown(path).contains(u("CloudProtocol\t2\n")));

    run = runCli({QStringLiteral("set"), path, u("CloudBlock.DeviceID=设备-01"), QStringLiteral("Baud=115200"),
                  QStringLiteral("Parity=EVEN"), QStringLiteral("ReplyWait=300"), QStringLiteral("UploadPeriod=60")});
    ASSERT_EQ(run.exitCode, 0) << run;
    // A successful set prints nothing at all.
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty()) << run;
    // 115200 is BaudCode 9 (9 << 10), 8 data bits index 1 (16), EVEN index 2 (8): 9216 + 16 + 8.
    EXPECT_EQ(shown(path), u("SerialWord\t9240\nUploadPeriod\t60\nReplyWait\t300\nCommandInterval\t600\n"
                             "CloudProtocol\t2\nCloudBlock.Addr\t192.168.1.100\nCloudBlock.Port\t1811\n"
                             "CloudBlock.DeviceID\t设备-01\nCloudBlock.Psw\t******\n\n"));

    // Switching the protocol brings the new panel's defaults, as the window shows them.
    run = runCli({QStringLiteral("set"), path, QStringLiteral("CloudProtocol=1"), QStringLiteral("TcpBlock.Port=502")});
    ASSERT_EQ(run.exitCode, 0) << run;
    // Only TcpBlock.Port was given; every other TcpBlock line shows the default, and the
    // CloudBlock lines are gone.
    EXPECT_TRUE(shown(path).endsWith(u("CloudProtocol\t1\nTcpBlock.Hart\t\nTcpBlock.HartStep\t0\n"
                                       "TcpBlock.Addr\t192.168.1.100\nTcpBlock.Port\t502\nTcpBlock.RegEnabled\t0\n"
                                       "TcpBlock.REGPag\t00\n\n")))
        << shown(path).toStdString();
}

TEST(CliSet, EveryRefusalIsListedAndTheFileIsUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.cloudv2"));
    ASSERT_EQ(runCli({QStringLiteral("new"), path}).exitCode, 0);
    // The byte snapshot that every refused set must leave unchanged.
    const QByteArray before = readFile(path);

    const struct {
        QStringList assignments;
        // In the third case, the form error for "ReplyWait" is listed before the ClientID error
        // even though ClientID comes first in the arguments.
        QStringList messages; // standard error, but the closing line
    } cases[] = {
        {{"Colour=red"},
         {u("未知的设置项“Colour”（可用：SerialWord, UploadPeriod, ReplyWait, CommandInterval, "
            "CloudProtocol, MqttBlock.HartStep, MqttBlock.Addr, MqttBlock.Port, MqttBlock.User, "
            "MqttBlock.Psw, MqttBlock.GetMes, MqttBlock.SendMes, MqttBlock.ClientID, "
            "MqttBlock.GetMesReq, TcpBlock.Hart, TcpBlock.HartStep, TcpBlock.Addr, TcpBlock.Port, "
            "TcpBlock.RegEnabled, TcpBlock.REGPag, CloudBlock.Addr, CloudBlock.Port, "
            "CloudBlock.DeviceID, CloudBlock.Psw, Baud, DataBits, Parity, StopBits）")}},
        {{"UploadPeriod=5", "Baud=4800", "MqttBlock.Port=18830000000"},
         {u("UploadPeriod：5 超出范围 8 到 3000"), u("Baud：“4800”不是可选值（9600、19200、38400、57600、115200）"),
          u("MqttBlock.Port：“18830000000”占 11 字节（GBK），最多 9 字节")}},
        {{u("MqttBlock.ClientID=gw😀"), "ReplyWait"},
         {u("“ReplyWait”不是 KEY=VALUE 的形式"), u("MqttBlock.ClientID：“gw😀”含有 GBK 无法表示的字符")}},
        {{"CloudBlock.DeviceID=D1"},
         {u("CloudBlock.DeviceID：项目的协议是 CloudProtocol=0，这一项不会保存（需同时设置 CloudProtocol=2）")}},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(QStringList{QStringLiteral("set"), path} + c.assignments);
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, 2) << run;
        // Standard error must be exactly the listed messages followed by the unchanged line, with
        // nothing else.
        EXPECT_EQ(run.errText(),
                  (c.messages + QStringList{QStringLiteral("cloudcfg-cli set: %1 is unchanged").arg(path)})
                          .join(QLatin1Char('\n')) +
                      QLatin1Char('\n'))
            << run;
        EXPECT_EQ(readFile(path), before);
    }
    // set with no assignments is refused too, and also leaves the file as it was.
    const CliRun none = runCli({QStringLiteral("set"), path});
    EXPECT_EQ(none.exitCode, 2) << none;
    EXPECT_EQ(readFile(path), before);
}
