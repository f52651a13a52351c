// The devices sheet of a batch download and the targets made from it: every problem of a sheet listed before
// anything is sent, each port's own values in its own plan.
#include "DevicesSheet.h"
#include "BatchDownload.h"
#include "Csv.h"
#include "Gbk.h"
#include "SettingsFields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Literals in this file are UTF-8, so the expected messages and the emoji row compare as text only
// after this conversion.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Ports whose name begins with "/dev/ok" are present.
bool present(const QString &port)
{
    // Port check handed to checkDevicesSheet and prepareBatch instead of the system; "/dev/ok9"
    // passes it too, so a refusal of that port must come from the sheet, not from absence.
    return port.startsWith(QLatin1String("/dev/ok"));
}

SettingsControls mqtt()
{
    // Every sheet here is checked against an MQTT project, which is why a CloudBlock key without
    // its own CloudProtocol column is reported as not saved.
    SettingsControls c = initialControls();
    c.protocolIndex = ProtocolMqtt;
    c.clientIdMqtt = QStringLiteral("project-id");
    return c;
}

DevicesSheet check(const char *text)
{
    // The sheet is always named "devices.csv", the name the NoRows message quotes.
    return checkDevicesSheet(csv::parse(u(text)), QStringLiteral("devices.csv"), mqtt(), present);
}

// problems holds the exact messages in the order checkDevicesSheet must report them.
struct SheetCase {
    const char *name;
    const char *sheet;
    QStringList problems;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SheetCase &c, std::ostream *os)
{
    *os << c.name;
}

class DevicesSheetRefusal : public ::testing::TestWithParam<SheetCase> {};

// A refused sheet must report all its problems at once, in row order, not stop at the first.
TEST_P(DevicesSheetRefusal, ListsEveryProblem)
{
    const SheetCase c = GetParam();
    const DevicesSheet sheet = check(c.sheet);
    EXPECT_FALSE(sheet.ok());
    EXPECT_EQ(sheet.problems, c.problems) << sheet.problems.join(QLatin1Char('\n')).toStdString();
}

// Rows are numbered with the header as row 1 and blank lines counted: in DuplicateAndMissingPorts
// the blank fourth line gives no problem, yet the repeated "/dev/ok1" after it is row 5 and the
// port-less ",d" row 6. TooLongNotGbkEmpty gives one problem per row, each naming the key; the
// test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Table, DevicesSheetRefusal,
    ::testing::Values(
        SheetCase{"UnknownKey",
                  "port,MqttBlock.ClientID,Colour\n/dev/ok1,a,red\n",
                  {u("第 1 行：未知的列“Colour”（可用：port, ") + settingKeys().join(QStringLiteral(", ")) + u("）")}},
        SheetCase{"NoPortColumn", "MqttBlock.ClientID\na\n", {u("第 1 行：没有“port”列")}},
        SheetCase{"ColumnTwice",
                  "port,MqttBlock.ClientID,MqttBlock.ClientID\n/dev/ok1,a,b\n",
                  {u("第 1 行：列“MqttBlock.ClientID”出现了不止一次（第 2 列和第 3 列）")}},
        SheetCase{"TooLongNotGbkEmpty",
                  "port,MqttBlock.Port,MqttBlock.ClientID\n/dev/ok1,1234567890,a\n/dev/ok2,1883,dev\xF0\x9F\x98\x80\n"
                  "/dev/ok3,1883,\n",
                  {u("第 2 行：MqttBlock.Port：“1234567890”占 10 字节（GBK），最多 9 字节"),
                   u("第 3 行：MqttBlock.ClientID：“dev😀”含有 GBK 无法表示的字符"),
                   u("第 4 行：“MqttBlock.ClientID”为空")}},
        SheetCase{
            "DuplicateAndMissingPorts",
            "port,MqttBlock.ClientID\n/dev/ok1,a\n/dev/nope,b\n\n/dev/ok1,c\n,d\n",
            {u("第 3 行：找不到串口“/dev/nope”"), u("第 5 行：串口“/dev/ok1”已在第 2 行"), u("第 6 行：没有串口")}},
        SheetCase{"OtherProtocolsBlock",
                  "port,CloudBlock.DeviceID\n/dev/ok1,D1\n",
                  {u("第 2 行：CloudBlock.DeviceID：项目的协议是 CloudProtocol=0，这一项不会保存（需同时设置 "
                     "CloudProtocol=2）")}},
        SheetCase{"ValueWithoutTitle",
                  "port,MqttBlock.ClientID\n/dev/ok1,a,stray\n",
                  {u("第 2 行：第 3 列有值，但这一列没有标题")}},
        SheetCase{"NoRows", "port,MqttBlock.ClientID\n", {u("设备表“devices.csv”没有设备行")}}),
    [](const ::testing::TestParamInfo<SheetCase> &info) { return std::string(info.param.name); });

// A devices file written in GBK, with a CloudProtocol column that lets each row use the CloudBlock
// keys even though the project is MQTT.
TEST(DevicesSheet, GbkFileWithProtocolSwitchPerRow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devices.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gbk::encode(u("PORT,CloudProtocol,CloudBlock.DeviceID,MqttBlock.ClientID\r\n"
                             "/dev/ok1,2,设备一,\r\n"))); // an empty cell is refused, so this row has one
    file.close();
    // csv::readFile must decode the GBK bytes itself; the path is passed as the sheet's name.
    DevicesSheet sheet = checkDevicesSheet(csv::readFile(path), path, mqtt(), present);
    // The header "PORT" in capitals is taken as the port column: the single problem is the empty
    // cell.
    ASSERT_EQ(sheet.problems.size(), 1);
    EXPECT_EQ(sheet.problems.first(), u("第 2 行：“MqttBlock.ClientID”为空"));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(gbk::encode(u("PORT,CloudProtocol,CloudBlock.DeviceID\r\n/dev/ok1,2,设备一\r\n/dev/ok2,0,\r\n")));
    file.close();
    sheet = checkDevicesSheet(csv::readFile(path), path, mqtt(), present);
    // Row 3 switches its own protocol to 0 and its empty DeviceID is still reported, as the only
    // problem.
    EXPECT_EQ(sheet.problems, QStringList{u("第 3 行：“CloudBlock.DeviceID”为空")});
    // Both rows stay in devices even while the sheet has a problem.
    ASSERT_EQ(sheet.devices.size(), 2);
    EXPECT_EQ(sheet.devices.first().values.at(1).value, u("设备一")); // GBK read as such
}

TEST(BatchTargets, EachPortGetsItsOwnRowAndTheRestOfTheProject)
{
    // Baud is a sheet key like the settings keys, so each row sets its own serial speed.
    const DevicesSheet sheet = check("port,MqttBlock.ClientID,Baud\n/dev/ok1,gw-1,115200\n/dev/ok2,gw-2,9600\n");
    ASSERT_TRUE(sheet.ok()) << sheet.problems.join(QLatin1Char('\n')).toStdString();
    VariableTable table;
    QStringList problems;
    // A --port the sheet names is the same port, not a second one.
    const QList<BatchTarget> targets =
        prepareBatch(mqtt(), table, {QStringLiteral("/dev/ok2")}, &sheet, &problems, present);
    // Naming "/dev/ok2" both as a --port and in the sheet must not count as a duplicate.
    ASSERT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets.at(0).identity, QStringLiteral("gw-1"));
    EXPECT_EQ(targets.at(1).identity, QStringLiteral("gw-2"));
    // Each plan carries its own row's client ID, directly followed by its own row's baud in the
    // serial command.
    EXPECT_TRUE(targets.at(0).plan.bytes().contains("AT+DTUID@gw-1\r\nAT+UARTCFG@115200,"));
    EXPECT_TRUE(targets.at(1).plan.bytes().contains("AT+DTUID@gw-2\r\nAT+UARTCFG@9600,"));
    // The line a target is opened with follows the same row value as its plan.
    EXPECT_EQ(targets.at(0).line.baud, 115200);
    EXPECT_EQ(targets.at(1).line.baud, 9600);
    // maskedPlan hides a field between commas with asterisks, while plan keeps the real value and
    // never holds the mask.
    EXPECT_TRUE(targets.at(0).maskedPlan.bytes().contains(",******,"));
    EXPECT_FALSE(targets.at(0).plan.bytes().contains("******"));
}

TEST(BatchTargets, APortNamedTwiceOrUnknownIsRefusedBeforeTheStart)
{
    // A real file and a symbolic link to it, checked with QFile::exists, so the same port can be
    // named under two paths.
    VariableTable table;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("okport"));
    QFile(target).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    const auto exists = [](const QString &p) { return QFile::exists(p); };

    QStringList problems;
    // Expected order: the missing port, the link that resolves to the first target, then the
    // literal repeat of the first target.
    prepareBatch(mqtt(), table, {target, QStringLiteral("/no/such/port"), link, target}, nullptr, &problems, exists);
    EXPECT_EQ(problems, QStringList({u("找不到串口“/no/such/port”"), u("“%1”和“%2”是同一个串口").arg(target, link),
                                     u("串口“%1”被指定了不止一次").arg(target)}));

    const DevicesSheet sheet = check("port,MqttBlock.ClientID\n/dev/ok1,a\n");
    problems.clear();
    // The port exists but has no row in the sheet, which is refused when a sheet is given.
    prepareBatch(mqtt(), table, {QStringLiteral("/dev/ok9")}, &sheet, &problems, present);
    EXPECT_EQ(problems, QStringList{u("串口“/dev/ok9”不在设备表中")});
}

} // namespace
