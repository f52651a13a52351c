// cloudcfg-cli without a device: usage, show, commands, export and unusable files.
#include "ExpectedStreams.h"
#include "Language.h"
#include "RunCli.h"

#include "ProjectFile.h"
#include "Utf8.h"
#include "WorkbookReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Parses bytes as a JSON document and returns its root object. A parse error or a non-object root
// is recorded as a non-fatal failure, with the raw bytes printed. In that case the returned object
// is empty, so the comparison that follows also fails.
QJsonObject parseJson(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << bytes.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

} // namespace

using testfiles::fileBytes;
using testfiles::putFile;

// ---------------------------------------------------------------------------------------------------------
// Usage and help

TEST(CliUsage, HelpOfTheToolAndOfEveryCommand)
{
    // The tool's own help must succeed, exit 0 and print nothing on stderr, before each command's
    // help is checked against it.
    const CliRun tool = runCli({QStringLiteral("--help")});
    ASSERT_TRUE(tool.finished) << tool;
    EXPECT_EQ(tool.exitCode, 0) << tool;
    EXPECT_TRUE(tool.err.isEmpty()) << tool;
    // The nine commands that the tool's help must list and that must each answer --help.
    const QStringList commands{"show",         "commands", "export", "ports", "download",
                               "enter-config", "reboot",   "info",   "csq"};
    for (const QString &command : commands) {
        // Each name must appear indented by two spaces and followed by a space, so it is matched
        // as a listed command and not as part of some other word.
        EXPECT_TRUE(tool.outText().contains(QStringLiteral("  ") + command + QLatin1Char(' ')))
            << command.toStdString() << "\n"
            << tool;
        const CliRun help = runCli({command, QStringLiteral("--help")});
        EXPECT_EQ(help.exitCode, 0) << help;
        // Only the first line of the command's help is checked.
        const QString usage = help.outText().section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(usage.section(QLatin1Char(' '), 0, 2), QStringLiteral("Usage: cloudcfg-cli ") + command) << help;
        EXPECT_TRUE(help.err.isEmpty()) << help;
    }
}

TEST(CliUsage, WrongUsageExitsTwoWithAMessageAndNoOutput)
{
    const QString file = dataFile("tcp_three.cloudv2");
    // Each argument list is a misuse: no command, an unknown one, --help before a command, a
    // missing or extra file, unknown or malformed options, a --port without a value, the same port
    // given twice, serial settings with too few or too many fields, and an argument that ports
    // does not take.
    const QList<QStringList> cases{
        {},
        {"frobnicate"},
        {"--help", "show"},
        {"show"},
        {"show", file, file},
        {"show", "--xml", file},
        {"show", "--json=yes", file},
        {"show", "-j", file},
        {"commands"},
        {"export", file},
        {"download", file},
        {"download", file, "--port"},
        {"download", file, "--port", "/dev/null", "--port", "/dev/null"},
        {"info"},
        {"csq", "--port", "/dev/null", "--serial", "9600,N,8"},
        {"reboot", "--port", "/dev/null", "--serial", "9600,N,8,1,1"},
        {"ports", "extra"},
    };
    for (const QStringList &args : cases) {
        const CliRun run = runCli(args);
        // ASSERT so that a run that never finished stops the test instead of being checked for
        // output it never produced.
        ASSERT_TRUE(run.finished) << args.join(' ').toStdString() << "\n" << run;
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString() << "\n" << run;
        // Every misuse must print nothing on stdout and point the user to --help on stderr.
        EXPECT_TRUE(run.errText().contains(QStringLiteral("--help"))) << args.join(' ').toStdString() << "\n" << run;
    }
}

// ---------------------------------------------------------------------------------------------------------
// show

// What show --json --reveal-secrets prints for the golden files.
const char *const MqttEmptyJson = R"({
    "settings": {"SerialWord": 2064, "UploadPeriod": 60, "ReplyWait": 100, "CommandInterval": 200,
                 "CloudProtocol": 0,
                 "MqttBlock": {"HartStep": "120", "Addr": "10.0.0.7", "Port": "1883", "User": "gateway",
                               "Psw": "s3cret", "GetMes": "dev/sub", "SendMes": "dev/pub",
                               "ClientID": "客户1", "GetMesReq": "ack"}},
    "variables": []})";

// The TCP block has no Psw field, so for this file the masked and revealed output are the same
// object. Each variable carries both its stored numbers and the "row" texts shown in the text
// form.
const char *const TcpThreeJson = R"({
    "settings": {"SerialWord": 9241, "UploadPeriod": 3000, "ReplyWait": 300, "CommandInterval": 500,
                 "CloudProtocol": 1,
                 "TcpBlock": {"Hart": "heart", "HartStep": "60", "Addr": "192.168.10.20", "Port": "502",
                              "RegEnabled": 0, "REGPag": "1234"}},
    "variables": [
        {"StationAddress": 1, "RegisterType": 3, "DataType": 5, "RegisterAddress": 100, "DecimalPlaces": 2,
         "WordOrder": 1, "VarName": "温度", "ReadWrite": 1, "SafeConfig": 0, "StoreMode": 1,
         "VarUnit": "℃", "Period": "5",
         "row": ["1", "10进制浮点数", "4X(D)100", "2", "低位前高位后", "温度", "℃", "读写", "不启用",
                 "存储", "5分钟"]},
        {"StationAddress": 255, "RegisterType": 0, "DataType": 0, "RegisterAddress": 0, "DecimalPlaces": 0,
         "WordOrder": 0, "VarName": "pump", "ReadWrite": 0, "SafeConfig": 1, "StoreMode": 0,
         "VarUnit": "", "Period": "",
         "row": ["255", "位变量", "0X(M)0", "0", "NULL", "pump", "", "只读", "启用", "不存储", ""]},
        {"StationAddress": 17, "RegisterType": 2, "DataType": 4, "RegisterAddress": 65535,
         "DecimalPlaces": 4, "WordOrder": 0, "VarName": "flow_total", "ReadWrite": 1, "SafeConfig": 1,
         "StoreMode": 1, "VarUnit": "m3/h", "Period": "12345678",
         "row": ["17", "无符号32位", "3X(D)65535", "4", "高位前低位后", "flow_total", "m3/h", "读写",
                 "启用", "存储", "12345678分钟"]}]})";

const char *const CloudOneJson = R"({
    "settings": {"SerialWord": 5124, "UploadPeriod": 120, "ReplyWait": 1000, "CommandInterval": 2000,
                 "CloudProtocol": 2,
                 "CloudBlock": {"Addr": "cloud.example.cn", "Port": "8883", "DeviceID": "DTU0001",
                                "Psw": "k3y"}},
    "variables": [
        {"StationAddress": 3, "RegisterType": 3, "DataType": 1, "RegisterAddress": 40001,
         "DecimalPlaces": 1, "WordOrder": 0, "VarName": "压力", "ReadWrite": 0, "SafeConfig": 0,
         "StoreMode": 0, "VarUnit": "kPa", "Period": "10",
         "row": ["3", "有符号16位", "4X(D)40001", "1", "NULL", "压力", "kPa", "只读", "不启用", "不存储",
                 ""]}]})";

// With CloudProtocol 7 the settings object has no block at all. Only the common settings and the
// variables are printed.
const char *const NoBlockJson = R"({
    "settings": {"SerialWord": 4112, "UploadPeriod": 10, "ReplyWait": 200, "CommandInterval": 400,
                 "CloudProtocol": 7},
    "variables": [
        {"StationAddress": 2, "RegisterType": 1, "DataType": 0, "RegisterAddress": 7, "DecimalPlaces": 0,
         "WordOrder": 0, "VarName": "x1", "ReadWrite": 0, "SafeConfig": 0, "StoreMode": 0,
         "VarUnit": "", "Period": "",
         "row": ["2", "位变量", "1X(M)7", "0", "NULL", "x1", "", "只读", "不启用", "不存储", ""]}]})";

// One golden file for show. It holds the name of the block whose Psw is masked and the expected
// output with that secret in clear. block and secret are both null when nothing is masked.
struct ShowCase {
    const char *file;
    const char *block;  // the block holding a secret, or nullptr
    const char *secret; // its stored value
    const char *json;   // the expected object with secrets revealed
};

// Parameterised fixture for the four golden files listed in the instantiation below.
class CliShowJson : public ::testing::TestWithParam<ShowCase> {};

// Lets googletest print a failing case as its file name instead of as the raw bytes of the struct.
void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << c.file;
}

// "tcp_three.cloudv2" -> "tcp_three"
std::string fileCaseName(const char *file)
{
    // Keeps the text before the first dot, giving a test-name suffix made of letters and
    // underscores only.
    return QString::fromUtf8(file).section(QLatin1Char('.'), 0, 0).toStdString();
}

TEST_P(CliShowJson, PrintsTheStoredSettingsAndVariablesWithSecretsMaskedUnlessRevealed)
{
    const ShowCase c = GetParam();
    // The golden text is parsed, so the comparisons ignore key order and whitespace.
    const QJsonObject revealed = parseJson(c.json);

    const CliRun reveal = runCli(
        {QStringLiteral("show"), dataFile(c.file), QStringLiteral("--json"), QStringLiteral("--reveal-secrets")});
    ASSERT_TRUE(reveal.finished) << reveal;
    EXPECT_EQ(reveal.exitCode, 0) << reveal;
    // With --reveal-secrets the whole printed object must equal the golden one exactly.
    EXPECT_EQ(parseJson(reveal.out), revealed) << reveal;

    // QJsonObject values are copies. The edited Psw therefore has to be inserted back into the
    // block, the block into settings, and settings into the root, or masked would stay unchanged.
    QJsonObject masked = revealed;
    if (c.block) {
        QJsonObject settings = masked.value(QStringLiteral("settings")).toObject();
        QJsonObject block = settings.value(QLatin1String(c.block)).toObject();
        // Checks that the case table and the golden JSON agree on the secret before the secret is
        // replaced.
        ASSERT_EQ(block.value(QStringLiteral("Psw")).toString(), u(c.secret));
        // The mask is always six asterisks, whatever the length of the stored password.
        block.insert(QStringLiteral("Psw"), QStringLiteral("******"));
        settings.insert(QLatin1String(c.block), block);
        masked.insert(QStringLiteral("settings"), settings);
    }
    // Here --json comes before the file, so options are accepted on either side of it.
    const CliRun mask = runCli({QStringLiteral("show"), QStringLiteral("--json"), dataFile(c.file)});
    EXPECT_EQ(mask.exitCode, 0) << mask;
    EXPECT_EQ(parseJson(mask.out), masked) << mask;
    if (c.secret) {
        // Searches the raw stdout bytes, so the secret must not appear anywhere in the output, not
        // only in the Psw field.
        EXPECT_FALSE(mask.out.contains(c.secret)) << mask;
    }
    EXPECT_TRUE(mask.err.isEmpty()) << mask;
}

// The generated names end in the file's stem, for example ".../tcp_three".
INSTANTIATE_TEST_SUITE_P(GoldenFiles, CliShowJson,
                         ::testing::Values(ShowCase{"mqtt_empty.cloudv2", "MqttBlock", "s3cret", MqttEmptyJson},
                                           ShowCase{"tcp_three.cloudv2", nullptr, nullptr, TcpThreeJson},
                                           ShowCase{"cloud_one.cloudv2", "CloudBlock", "k3y", CloudOneJson},
                                           ShowCase{"no_block.cloudv2", nullptr, nullptr, NoBlockJson}),
                         [](const ::testing::TestParamInfo<ShowCase> &info) { return fileCaseName(info.param.file); });

// Each setting is a "name<TAB>value" line, and block fields are prefixed with the block's name and
// a dot. An empty line follows, then each variable's "row" texts joined by tabs. An empty unit or
// period gives two adjacent tabs, as in pump's row.
TEST(CliShow, TextFormIsSettingLinesThenOneTabSeparatedRowPerVariable)
{
    const CliRun run = runCli({QStringLiteral("show"), dataFile("tcp_three.cloudv2")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.outText(), u("SerialWord\t9241\n"
                               "UploadPeriod\t3000\n"
                               "ReplyWait\t300\n"
                               "CommandInterval\t500\n"
                               "CloudProtocol\t1\n"
                               "TcpBlock.Hart\theart\n"
                               "TcpBlock.HartStep\t60\n"
                               "TcpBlock.Addr\t192.168.10.20\n"
                               "TcpBlock.Port\t502\n"
                               "TcpBlock.RegEnabled\t0\n"
                               "TcpBlock.REGPag\t1234\n"
                               "\n"
                               "1\t10进制浮点数\t4X(D)100\t2\t低位前高位后\t温度\t℃\t读写\t不启用\t存储\t5分钟\n"
                               "255\t位变量\t0X(M)0\t0\tNULL\tpump\t\t只读\t启用\t不存储\t\n"
                               "17\t无符号32位\t3X(D)65535\t4\t高位前低位后\tflow_total\tm3/h\t读写\t启用\t存储\t"
                               "12345678分钟\n"));
}

TEST(CliShow, TextsWithTabsOrLineBreaksStayInTheirField)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The settings and table are built in memory and written with projectfile::toBytes, so the
    // file holds texts that no golden file has.
    auto settings = std::make_unique<TProjectSettings>();
    auto table = std::make_unique<VariableTable>();
    settings->CloudProtocol = ProtocolCloud;
    // setText reports whether the text was accepted. The ASSERTs make sure the file really holds
    // the tab, backslash and line breaks.
    ASSERT_TRUE(settings->CloudBlock.Addr.setText("a\tb\\c"));
    ASSERT_TRUE(settings->CloudBlock.Psw.setText("p\tw"));
    table->Count = 1;
    ASSERT_TRUE(table->Entries[0].VarName.setText("x\ny\rz"));
    const QString path = dir.filePath(QStringLiteral("odd.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(path, projectfile::toBytes(*settings, *table)));

    // The text form escapes a tab as \t, a backslash as \\, and a line feed or carriage return as
    // \n or \r. A value therefore cannot split its line or its row.
    const CliRun text = runCli({QStringLiteral("show"), path, QStringLiteral("--reveal-secrets")});
    EXPECT_EQ(text.exitCode, 0) << text;
    const QStringList lines = text.outText().split(QLatin1Char('\n'));
    // The C++ literal "a\\tb\\\\c" is the printed text a\tb\\c. It is the escaped form of a, tab,
    // b, backslash, c.
    EXPECT_TRUE(lines.contains(QStringLiteral("CloudBlock.Addr\ta\\tb\\\\c"))) << text;
    EXPECT_TRUE(lines.contains(QStringLiteral("CloudBlock.Psw\tp\\tw"))) << text;
    // That is 5 common settings, 4 CloudBlock fields, the empty separator line and one row. The
    // output's final newline adds an empty last element, making 12, so the row is at index 10.
    ASSERT_EQ(lines.size(), 12) << text; // 5 settings, 4 block fields, the empty line, one row, the end
    // The row keeps all 11 fields, and VarName is the sixth, at index 5.
    EXPECT_EQ(lines.at(10).split(QLatin1Char('\t')).size(), 11) << text;
    EXPECT_EQ(lines.at(10).split(QLatin1Char('\t')).at(5), QStringLiteral("x\\ny\\rz")) << text;

    // JSON carries the texts as they are.
    const CliRun json = runCli({QStringLiteral("show"), path, QStringLiteral("--json")});
    const QJsonObject root = parseJson(json.out);
    const QJsonObject block = root.value("settings").toObject().value("CloudBlock").toObject();
    EXPECT_EQ(block.value("Addr").toString(), QStringLiteral("a\tb\\c"));
    EXPECT_EQ(block.value("Psw").toString(), QStringLiteral("******"));
    EXPECT_EQ(root.value("variables").toArray().at(0).toObject().value("VarName").toString(),
              QStringLiteral("x\ny\rz"));
}

// ---------------------------------------------------------------------------------------------------------
// commands

struct CommandsCase {
    // The expected stdout for one golden file, with or without --reveal-secrets.
    const char *file;
    bool reveal;
    QByteArray expected;
};

void PrintTo(const CommandsCase &c, std::ostream *os)
{
    *os << c.file << (c.reveal ? " --reveal-secrets" : "");
}

class CliCommands : public ::testing::TestWithParam<CommandsCase> {};

// commands writes to stdout the exact byte stream that a download would send, compared byte for
// byte with the streams from ExpectedStreams.
TEST_P(CliCommands, WritesTheExactBytesOfADownload)
{
    const CommandsCase c = GetParam();
    QStringList args{QStringLiteral("commands"), dataFile(c.file)};
    if (c.reveal)
        args << QStringLiteral("--reveal-secrets");
    const CliRun run = runCli(args);
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.out, c.expected) << run;
    EXPECT_TRUE(run.err.isEmpty()) << run;
}

// tcp_three has no password, so it gives the same stream either way. The MQTT and cloud streams
// are built with either the mask or the stored password in its field.
INSTANTIATE_TEST_SUITE_P(GoldenFiles, CliCommands,
                         ::testing::Values(CommandsCase{"tcp_three.cloudv2", false, TcpThreeStream},
                                           CommandsCase{"tcp_three.cloudv2", true, TcpThreeStream},
                                           CommandsCase{"mqtt_empty.cloudv2", false, mqttEmptyStream("******")},
                                           CommandsCase{"mqtt_empty.cloudv2", true, mqttEmptyStream("s3cret")},
                                           CommandsCase{"cloud_one.cloudv2", false, cloudOneStream("******")},
                                           CommandsCase{"cloud_one.cloudv2", true, cloudOneStream("k3y")}),
                         [](const ::testing::TestParamInfo<CommandsCase> &info) {
                             // The generated names look like "mqtt_empty_masked" or
                             // "cloud_one_revealed", so the two runs of one file get different
                             // names.
                             return fileCaseName(info.param.file) + (info.param.reveal ? "_revealed" : "_masked");
                         });

TEST(CliCommands, EmptySecretsAndLookalikeTextsAreNotMasked)
{
    // The mask replaces the password field only: the same text elsewhere stays, an empty password stays empty.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = std::make_unique<TProjectSettings>();
    auto table = std::make_unique<VariableTable>();
    // The other values are set so that the UART and HEARTIME lines below are fixed. The table
    // stays empty, so no variable commands follow.
    settings->SerialWord = 0x0810;
    settings->UploadPeriod = 8;
    settings->ReplyWait = 100;
    settings->CommandInterval = 200;
    ASSERT_TRUE(settings->MqttBlock.User.setText("same"));
    ASSERT_TRUE(settings->MqttBlock.ClientID.setText("id"));
    // The first file is written before any password is set, so its Psw is empty.
    const QString empty = dir.filePath(QStringLiteral("empty.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(empty, projectfile::toBytes(*settings, *table)));
    // The second file gets a password equal to the MQTT user text.
    ASSERT_TRUE(settings->MqttBlock.Psw.setText("same"));
    const QString same = dir.filePath(QStringLiteral("same.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(same, projectfile::toBytes(*settings, *table)));

    const struct {
        QString path;
        QByteArray server;
    } cases[] = {
        {empty, "AT+DSCADDRV2@mqtt,,,same,,,,,,2,100\r\n"},
        {same, "AT+DSCADDRV2@mqtt,,,same,******,,,,,2,100\r\n"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli({QStringLiteral("commands"), c.path});
        EXPECT_EQ(run.exitCode, 0) << run;
        // Both streams share every line except the server line. The clear-variables command comes
        // first, then the server, the device id, the UART line and the heartbeat period.
        EXPECT_EQ(run.out, "AT+CLRVAR?\r\n" + c.server +
                               "AT+DTUID@id\r\nAT+UARTCFG@9600,8,0,1,100,1024,0,200\r\nAT+HEARTIME@8\r\n")
            << run;
    }
}

TEST(CliCommands, ARefusedDownloadWritesNothingAndExitsTwo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto settings = std::make_unique<TProjectSettings>();
    auto table = std::make_unique<VariableTable>();
    // Two entries, so the message shows that variables are numbered from 1: the bad one is the
    // "第2个" variable.
    table->Count = 2;
    ASSERT_TRUE(table->Entries[1].VarName.setText("bad"));
    // A register type of 6 is not a valid type, which makes this file refuse to download.
    table->Entries[1].setRegisterType(6);
    const QString badRegister = dir.filePath(QStringLiteral("register.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(badRegister, projectfile::toBytes(*settings, *table)));

    // A text that would inject a command or shift the fields after it: the secret is judged unmasked.
    table->Entries[1].setRegisterType(Reg4X);
    // A CR LF inside a name could start a new command. The message shows each control character as
    // '?'.
    ASSERT_TRUE(table->Entries[0].VarName.setText("A\r\nAT+REBOOT"));
    const QString injected = dir.filePath(QStringLiteral("injected.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(injected, projectfile::toBytes(*settings, *table)));
    // With no variables, the only fault left in the third file is the comma in the MQTT password.
    table->Count = 0;
    ASSERT_TRUE(settings->MqttBlock.Psw.setText("pa,ss"));
    const QString comma = dir.filePath(QStringLiteral("comma.cloudv2"));
    ASSERT_NO_FATAL_FAILURE(putFile(comma, projectfile::toBytes(*settings, *table)));

    const struct {
        QString path;
        QString message;
    } cases[] = {
        {dataFile("no_block.cloudv2"), u("云平台协议无效（65535），请先选择协议，再下载配置！")},
        {badRegister, u("第2个变量“bad”的寄存器类型无效（6），请修改后再下载配置！")},
        {injected, u("第1个变量“A??AT+REBOOT”的名称含有控制字符，请修改后再下载配置！")},
        {comma, u("“MQTT密码”含有逗号（逗号是命令中字段的分隔符），请修改后再下载配置！")},
    };
    for (const auto &c : cases) {
        // Each file is tried both with commands and with a download to a port that does not exist.
        // The expected message is the refusal, not a port error, so the check runs before the port
        // is opened.
        for (const QStringList &args : {QStringList{QStringLiteral("commands"), c.path},
                                        QStringList{QStringLiteral("download"), c.path, QStringLiteral("--port"),
                                                    dir.filePath(QStringLiteral("no-such-port"))}}) {
            const CliRun run = runCli(args);
            ASSERT_TRUE(run.finished) << run;
            EXPECT_EQ(run.exitCode, 2) << run;
            EXPECT_TRUE(run.out.isEmpty()) << run;
            // trimmed drops the line break after the message.
            EXPECT_EQ(run.errText().trimmed(), c.message) << run;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// export

TEST(CliExport, WritesTheCloudWorkbook)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("cloud.xlsx"));
    const CliRun run = runCli({QStringLiteral("export"), dataFile("tcp_three.cloudv2"), out});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.out.isEmpty()) << run;
    // The success message goes to stderr, and stdout stays empty.
    EXPECT_EQ(run.errText().trimmed(), u("云文件导出成功！")) << run;

    const ReadWorkbook book = readWorkbook(out);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    EXPECT_EQ(book.sheets, QStringList{QStringLiteral("Sheet1")});
    // One header row and three variables make 4 rows, and the header has 10 columns.
    ASSERT_EQ(book.maxRow, 4);
    ASSERT_EQ(book.maxColumn, 10);
    // Unlike show's rows, the workbook names the data types itself. Both decimal float and
    // unsigned 32-bit become float32, and the bit variable becomes bool. Read/write texts and
    // empty limits follow the workbook's own labels.
    const QList<QStringList> expected{
        {u("变量名称"), u("变量单位"), u("数据类型"), u("读写类型"), u("启用安全配置"), u("存储方式"), u("采集周期"),
         u("波动上限"), u("波动下限"), u("条件表达式")},
        {u("温度"), u("℃"), "float32", u("可读可写"), u("不启用"), u("存储"), u("5分钟"), "", "", ""},
        {"pump", "", "bool", u("只读"), u("启用"), u("不存储"), "", "", "", ""},
        {"flow_total", "m3/h", "float32", u("可读可写"), u("启用"), u("存储"), u("12345678分钟"), "", "", ""},
    };
    // Workbook rows are counted from 1, and row 1 is the header.
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(book.rowTexts(r + 1), expected.at(r)) << "row " << r + 1;
}

TEST(CliExport, AnUnwritableTargetExitsTwoWithTheWritersMessage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders in this path do not exist, so the workbook cannot be written.
    const QString out = dir.filePath(QStringLiteral("missing/folder/cloud.xlsx"));
    const CliRun run = runCli({QStringLiteral("export"), dataFile("tcp_three.cloudv2"), out});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 2) << run;
    EXPECT_FALSE(run.errText().contains(u("成功"))) << run;
    // The writer's message names the target path, and the failed export leaves no file behind.
    EXPECT_TRUE(run.errText().contains(out)) << run;
    EXPECT_FALSE(QFile::exists(out));
}

// ---------------------------------------------------------------------------------------------------------
// Files that cannot be read

TEST(CliFiles, MissingAndDamagedFilesExitTwoWithTheReadersMessage)
{
    // The tool runs in Chinese, where Qt's own texts (the system's reason a file cannot be opened) come in
    // Chinese too: the expected message is made in the same language.
    installLanguage(Language::Chinese);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray tcp = fileBytes(dataFile("tcp_three.cloudv2"));
    // The truncation offsets below depend on this exact length.
    ASSERT_EQ(tcp.size(), 457);
    QByteArray tooMany = fileBytes(dataFile("mqtt_empty.cloudv2"));
    // mqtt_empty has no variables. Its last two bytes, 680 and 681, are therefore the count field.
    ASSERT_EQ(tooMany.size(), 682);
    // The bytes 0xE9 and 0x03, low byte first, make 3 × 256 + 233 = 1001.
    tooMany[680] = char(0xE9); // Count 1001
    tooMany[681] = char(0x03);

    const struct {
        const char *name;
        QByteArray bytes;
        projectfile::Error error;
    } cases[] = {
        {"empty.cloudv2", {}, projectfile::Error::TruncatedSettings},
        {"settings.cloudv2", tcp.left(9), projectfile::Error::TruncatedSettings},
        {"block.cloudv2", tcp.left(100), projectfile::Error::TruncatedBlock},
        {"count.cloudv2", tcp.left(282), projectfile::Error::TruncatedCount},
        {"records.cloudv2", tcp.left(456), projectfile::Error::TruncatedRecords},
        {"toomany.cloudv2", tooMany, projectfile::Error::CountTooLarge},
        {"missing.cloudv2", {}, projectfile::Error::OpenFailed},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name));
        // The OpenFailed case must not exist on disk.
        if (c.error != projectfile::Error::OpenFailed) {
            ASSERT_NO_FATAL_FAILURE(putFile(path, c.bytes));
        }
        auto settings = std::make_unique<TProjectSettings>();
        auto table = std::make_unique<VariableTable>();
        // The reader itself produces the expected message in the installed language, so the test
        // does not hard-code it.
        const projectfile::Result expected = projectfile::readFile(path, *settings, *table);
        ASSERT_EQ(expected.error, c.error) << c.name;
        ASSERT_FALSE(expected.message.isEmpty());

        // Every command that reads a project file must stop on it the same way, including export
        // and download, before they write or open anything.
        const QList<QStringList> commands{
            {"show", path},
            {"show", "--json", path},
            {"commands", path},
            {"export", path, dir.filePath(QStringLiteral("out.xlsx"))},
            {"download", path, "--port", "/dev/cloudcfg-no-such-port"},
        };
        for (const QStringList &args : commands) {
            const CliRun run = runCli(args);
            ASSERT_TRUE(run.finished) << run;
            EXPECT_EQ(run.exitCode, 2) << c.name << " " << args.first().toStdString() << "\n" << run;
            EXPECT_TRUE(run.out.isEmpty()) << run;
            EXPECT_EQ(run.errText().trimmed(), expected.message) << c.name << "\n" << run;
        }
        // A refused export must not leave an output workbook behind.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.xlsx"))));
    }
}
