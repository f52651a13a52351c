// cloudcfg-cli scan and write against the simulated PLC and against pymodbus, a Modbus slave nobody here
// wrote, each on a pseudo-terminal that hears only its own line: the line and the station found, a scan
// that finds nothing ending in bounded time, each write encoding as it lands in the slave's registers, and
// the refusals that send nothing.
#include "RunCli.h"
#include "SimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

const char *const VariablesCsv =
    "站地址,本地数据类型,变量地址,小数位数,32位寄存器顺序,变量名称,变量单位,读写类型,启用安全配置,存储方式,采集周期\n"
    "7,位变量,0X(M)5,0,NULL,Pump,,读写,不启用,不存储,\n"
    "7,有符号16位,4X(D)10,1,NULL,Temp,℃,读写,不启用,不存储,\n"
    "7,10进制浮点数,4X(D)20,2,高位前低位后,FlowHi,,读写,不启用,不存储,\n"
    "7,10进制浮点数,4X(D)30,2,低位前高位后,FlowLo,,读写,不启用,不存储,\n"
    "7,有符号16位,4X(D)40,0,NULL,Fixed,,只读,不启用,不存储,\n"
    "7,有符号16位,3X(D)50,0,NULL,Input,,读写,不启用,不存储,\n";

// The simulator's map for station 7: every register the table names, and no other.
const char *const StationSevenMap =
    R"({"7": {"0X": {"5": 0}, "4X": {"10": 0, "20": 0, "21": 0, "30": 0, "31": 0, "40": 0}, "3X": {"50": 0}}})";

// A project on the line 19200,N,8,1 with the variables above.
QString writeProject(const QTemporaryDir &dir)
{
    const QString project = dir.filePath(QStringLiteral("plc.cloudv2"));
    const QString csv = dir.filePath(QStringLiteral("vars.csv"));
    // The table goes to a file first because import-variables takes a path, and it shares the
    // test's temporary directory with the project and the simulator's map, so each file needs its
    // own name.
    testfiles::putFile(csv, QByteArray(VariablesCsv));
    const CliRun made = runCli({QStringLiteral("new"), project});
    // Only Baud is set; the project keeps the rest of new's serial defaults, so the master ends up
    // on 19200,N,8,1, the line the strict simulator and the pymodbus slave both hear.
    const CliRun set = runCli({QStringLiteral("set"), project, QStringLiteral("Baud=19200")});
    const CliRun imported = runCli({QStringLiteral("import-variables"), project, csv});
    // Summing the three statuses gives one check that fails if any step failed, and streaming all
    // three runs shows which one. It is an EXPECT, so the test goes on with whatever project was
    // made.
    EXPECT_EQ(made.exitCode + set.exitCode + imported.exitCode, 0) << made << set << imported;
    return project;
}

// cloudcfg-sim as station 7, deaf unless the master's end is on 19200 baud with 1 stop bit.
QStringList strictSim(const QTemporaryDir &dir)
{
    const QString map = dir.filePath(QStringLiteral("map.json"));
    testfiles::putFile(map, QByteArray(StationSevenMap));
    return {QStringLiteral("--modbus"), map, QStringLiteral("--serial"), QStringLiteral("19200,N,8,1"),
            QStringLiteral("--strict-line")};
}

// pymodbus serving station 7 on one end of a socat pair, deaf unless the other end is on 19200 baud with 1
// stop bit; the test talks to the other end.
class PymodbusSlave {
public:
    // The slave is stopped before socat, and each gets 3 s to end before it is killed. The members
    // are then destroyed in reverse order of declaration, so the temporary directory holding the
    // terminals and the state file goes last, after both processes.
    ~PymodbusSlave()
    {
        for (QProcess *p : {&m_slave, &m_socat}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
        }
    }
    // Two steps, in order: socat makes the linked pair of terminals, then the Python slave starts
    // on one end. Returns false with a message in error if either step never shows its file.
    bool start(QString *error)
    {
        const QString slaveEnd = m_dir.filePath(QStringLiteral("slave"));
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + slaveEnd,
                                                QStringLiteral("pty,raw,echo=0,link=") + port()});
        // Both link names must exist before the slave is given one. On failure the comma
        // expression stores the message and returns false in one statement.
        if (!waitFor([&] { return QFile::exists(slaveEnd) && QFile::exists(port()); }))
            return *error = QStringLiteral("socat made no terminals"), false;
        // The slave's standard error goes straight to the test's own error output, so a failing
        // Python script can be read in the test log.
        m_slave.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Arguments in order: the script, the slave's end, the master's end, station 7, 19200
        // baud, 1 stop bit, and the path of the JSON state file that holding() and coil() read.
        m_slave.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(CLOUDCFG_TEST_DATA "/pymodbus_line_slave.py"), slaveEnd, port(),
                       QStringLiteral("7"), QStringLiteral("19200"), QStringLiteral("1"), statePath()});
        // The state file comes before the server starts; give the server a moment to open its end.
        if (!waitFor([&] { return QFile::exists(statePath()); }))
            return *error = QStringLiteral("the pymodbus slave did not start"), false;
        QThread::msleep(500);
        return true;
    }
    // The master end, which is the path handed to cloudcfg-cli as --port.
    QString port() const { return m_dir.filePath(QStringLiteral("master")); }
    // Rereads the file on every call, so it always reflects the slave's latest write. A missing or
    // unparsable file gives an empty object.
    QJsonObject state() const { return QJsonDocument::fromJson(testfiles::fileBytes(statePath())).object(); }
    // The register address is the array index. A missing key or an index past the end gives an
    // undefined value, and toInt() turns that into 0.
    int holding(int address) const { return state().value(QStringLiteral("holding")).toArray().at(address).toInt(); }
    int coil(int address) const { return state().value(QStringLiteral("coils")).toArray().at(address).toInt(); }

private:
    // Polls up to 100 times, 50 ms apart, which is about 5 s. The final call counts a condition
    // that came true during the last sleep.
    template <typename F> static bool waitFor(F ready)
    {
        for (int i = 0; i < 100 && !ready(); ++i)
            QThread::msleep(50);
        return ready();
    }
    QString statePath() const { return m_dir.filePath(QStringLiteral("state.json")); }

    // Holds both terminal links and state.json. It is declared first so that it is destroyed last.
    QTemporaryDir m_dir;
    QProcess m_socat;
    QProcess m_slave;
};

// The closing object: the last line (each find came on a line of its own before it).
QJsonObject jsonOf(const CliRun &run)
{
    // Only the last line of the trimmed output is parsed. Output that is empty or not JSON gives
    // an empty object, so every lookup on it reads 0 or empty.
    return QJsonDocument::fromJson(run.out.trimmed().split('\n').last()).object();
}

// Every line found is 19200 baud, 8 data bits, 1 stop bit, station 7 (a pseudo-terminal cannot show the
// parity, so all three parities answer).
void expectFoundAt19200AsStation7(const CliRun &run)
{
    // In a void helper, an ASSERT returns only from the helper; the calling test keeps running its
    // later checks.
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonObject o = jsonOf(run);
    const QJsonArray found = o.value(QStringLiteral("found")).toArray();
    ASSERT_FALSE(found.isEmpty()) << run;
    for (const QJsonValue &f : found) {
        const QJsonObject hit = f.toObject();
        EXPECT_EQ(hit.value(QStringLiteral("baud")).toInt(), 19200) << run;
        EXPECT_EQ(hit.value(QStringLiteral("station")).toInt(), 7) << run;
        EXPECT_EQ(hit.value(QStringLiteral("data_bits")).toInt(), 8) << run;
        EXPECT_EQ(hit.value(QStringLiteral("stop_bits")).toInt(), 1) << run;
        EXPECT_TRUE(QStringList({QStringLiteral("NONE"), QStringLiteral("EVEN"), QStringLiteral("ODD")})
                        .contains(hit.value(QStringLiteral("parity")).toString()));
    }
    // The first find being NONE means each baud is tried with no parity before even and odd.
    EXPECT_EQ(found.first().toObject().value(QStringLiteral("parity")).toString(), QStringLiteral("NONE"));
}

TEST(CliScan, FindsTheSimulatedPlcOnlyAt19200AsStation7)
{
    QTemporaryDir dir;
    SimProcess sim(strictSim(dir));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run =
        runCli({QStringLiteral("scan"), QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--stations"),
                QStringLiteral("7,3"), QStringLiteral("--json"), QStringLiteral("--all")});
    expectFoundAt19200AsStation7(run);
    // --all keeps the scan going after the first answer, so every line is tried with both
    // stations.
    EXPECT_EQ(jsonOf(run).value(QStringLiteral("tries")).toInt(), 40); // 20 lines x 2 stations
    // Three finds: 19200 baud with each of the three parities, since the terminal cannot carry
    // parity. Station 3 never answers.
    EXPECT_EQ(jsonOf(run).value(QStringLiteral("found")).toArray().size(), 3);
    // Each find came on a line of its own as it was made, before the closing object.
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three find lines plus the closing object.
    ASSERT_EQ(lines.size(), 4) << run;
    // The first line is already a find object, printed before the scan ended.
    EXPECT_EQ(QJsonDocument::fromJson(lines[0].toUtf8()).object().value(QStringLiteral("station")).toInt(), 7);
}

TEST(CliScan, FindsThePymodbusSlaveAt19200AsStation7FromTheTable)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    PymodbusSlave slave;
    QString error;
    ASSERT_TRUE(slave.start(&error)) << error.toStdString();
    // Without --stations, the stations to try come from the project named by --file.
    const CliRun run = runCli({QStringLiteral("scan"), QStringLiteral("--port"), slave.port(), QStringLiteral("--file"),
                               project, QStringLiteral("--json")});
    expectFoundAt19200AsStation7(run);
    // The table's station 7 and 1 to 10 on 9600 8N1, then on 19200 8N1 where station 7 answers first: the
    // scan ends with that line's likely stations.
    EXPECT_EQ(jsonOf(run).value(QStringLiteral("tries")).toInt(), 20);
}

TEST(CliScan, AsksEachStationForARegisterTheTableNames)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    SimProcess sim(strictSim(dir));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run =
        runCli({QStringLiteral("scan"), QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--file"), project});
    ASSERT_EQ(run.exitCode, 0) << run;
    // Without --json, each find is printed as "line<tab>station".
    EXPECT_TRUE(run.outText().startsWith(QStringLiteral("19200,N,8,1\t7\n"))) << run;
    // The table's first entry of station 7 is coil 5: function 1, address 5, one bit. Station 7 is asked
    // first on each line, and the scan ends with the line that answered (9600 8N1, then 19200 8N1).
    const QByteArray probe = QByteArray::fromHex("07 01 00 05 00 01 ED AD");
    EXPECT_EQ(sim.log().count(probe), 2);
    // The station-7 probe is the very first thing the simulator hears, with nothing sent before
    // it.
    EXPECT_TRUE(sim.log().startsWith(probe));
}

TEST(CliScan, ThatFindsNothingEndsInBoundedTime)
{
    QTemporaryDir dir;
    SimProcess sim(strictSim(dir));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("scan"), QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--stations"), QStringLiteral("3"), QStringLiteral("--json")});
    // Checked first, so a scan that hangs fails here rather than on its output.
    ASSERT_TRUE(run.finished) << run;
    // Status 1 means the scan ran and found nothing, unlike 2, which the usage test expects for
    // bad input.
    EXPECT_EQ(run.exitCode, 1) << run;
    const QJsonObject o = jsonOf(run);
    EXPECT_TRUE(o.value(QStringLiteral("found")).toArray().isEmpty()) << run;
    // 20 lines × 1 station.
    EXPECT_EQ(o.value(QStringLiteral("tries")).toInt(), 20);
    // Each try waits for its line's frames plus 100 ms (at most 126 ms here), not a fixed second: 20 tries
    // at a second each would take 20 s. The margin is for a loaded machine.
    EXPECT_LT(o.value(QStringLiteral("ms")).toInt(), 15000) << run;
    // The nothing-found message goes to standard error; the JSON still goes to standard output.
    EXPECT_TRUE(run.errText().contains(QStringLiteral("没有找到应答的PLC"))) << run;
}

// args follows the word "scan"; errorContains is a UTF-8 piece of the expected standard error.
struct ScanUsageCase {
    QStringList args;
    const char *errorContains;
};

TEST(CliScan, BadInputIsRefusedBeforeAnyTry)
{
    // Every case but one also names this missing port, yet expects a message about a different
    // argument. So the stations, --answer-time and --file are checked before the port is opened,
    // and the last case shows the port's own message.
    const QString missing = QDir::temp().filePath(QStringLiteral("no-such-port-for-scan"));
    const QList<ScanUsageCase> cases{
        {{QStringLiteral("--port"), missing, QStringLiteral("--stations"), QStringLiteral("0")}, "1 to 247"},
        {{QStringLiteral("--port"), missing, QStringLiteral("--stations"), QStringLiteral("3,248")}, "1 to 247"},
        {{QStringLiteral("--port"), missing, QStringLiteral("--stations"), QStringLiteral("x")}, "1 to 247"},
        {{QStringLiteral("--port"), missing, QStringLiteral("--answer-time"), QStringLiteral("-1")}, "--answer-time"},
        {{QStringLiteral("--port"), missing, QStringLiteral("--file"), QStringLiteral("/no/such.cloudv2")}, "such"},
        {{QStringLiteral("--stations"), QStringLiteral("1")}, "--port"},
        {{QStringLiteral("--port"), missing}, "no-such-port-for-scan"},
    };
    for (const ScanUsageCase &c : cases) {
        const CliRun run = runCli(QStringList{QStringLiteral("scan")} + c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << run;
        EXPECT_TRUE(run.errText().contains(QString::fromUtf8(c.errorContains))) << run;
        // Empty output means no try was made and no partial result was printed.
        EXPECT_TRUE(run.out.isEmpty()) << run;
    }
}

TEST(CliWrite, EachEncodingLandsInThePymodbusSlavesRegisters)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    PymodbusSlave slave;
    QString error;
    ASSERT_TRUE(slave.start(&error)) << error.toStdString();
    const CliRun run =
        runCli({QStringLiteral("write"), project, QStringLiteral("--port"), slave.port(), QStringLiteral("Pump=1"),
                QStringLiteral("Temp=12.5 ℃"), QStringLiteral("FlowHi=123.46"), QStringLiteral("FlowLo=123.46")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(slave.coil(5), 1);
    // Temp keeps 1 decimal, so 12.5 is stored as 12.5 × 10 = 125.
    EXPECT_EQ(slave.holding(10), 125);
    EXPECT_EQ(slave.holding(20), 0x42F6); // 123.46 as a float is 42F6EB85 (2 decimals: 123.456 is refused)
    EXPECT_EQ(slave.holding(21), 0xEB85);
    // FlowLo's table row puts the low word first, so the same float lands with its two words
    // swapped.
    EXPECT_EQ(slave.holding(30), 0xEB85);
    EXPECT_EQ(slave.holding(31), 0x42F6);
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run;
    // Each line reads: name, value written, request frame in hex, value read back. Coil on is
    // function 05 with FF 00; Temp is function 06 at 00 0A (register 10) with 00 7D (125); the
    // floats are function 10 at 00 14 (20) and 00 1E (30), with 2 registers and 4 bytes in table
    // word order.
    EXPECT_EQ(lines[0], QStringLiteral("Pump\t写入 1\t07 05 00 05 FF 00 9C 5D\t读回 1"));
    EXPECT_EQ(lines[1], QStringLiteral("Temp\t写入 12.5 ℃\t07 06 00 0A 00 7D 69 8F\t读回 12.5 ℃"));
    EXPECT_EQ(lines[2], QStringLiteral("FlowHi\t写入 123.46\t07 10 00 14 00 02 04 42 F6 EB 85 96 C1\t读回 123.46"));
    EXPECT_EQ(lines[3], QStringLiteral("FlowLo\t写入 123.46\t07 10 00 1E 00 02 04 EB 85 42 F6 F9 4C\t读回 123.46"));
}

TEST(CliWrite, WritesThroughTheSimulatorWithEveryFrameInTheLog)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    SimProcess sim(strictSim(dir));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const QString log = dir.filePath(QStringLiteral("traffic.log"));
    const CliRun run = runCli({QStringLiteral("write"), project, QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--log"), log, QStringLiteral("Temp=-0.5")});
    ASSERT_EQ(run.exitCode, 0) << run;
    // The read-back carries the variable's unit even though the assignment gave none.
    EXPECT_TRUE(run.outText().endsWith(QStringLiteral("读回 -0.5 ℃\n"))) << run;
    const QString traffic = QString::fromUtf8(testfiles::fileBytes(log));
    // Each write is logged as sent and then echoed back, followed by a function 03 read of that
    // one register that returns 2 bytes, FF FB.
    EXPECT_TRUE(traffic.contains(QStringLiteral("sent\t07 06 00 0A FF FB"))) << traffic.toStdString();
    EXPECT_TRUE(traffic.contains(QStringLiteral("received\t07 06 00 0A FF FB"))) << traffic.toStdString();
    EXPECT_TRUE(traffic.contains(QStringLiteral("sent\t07 03 00 0A 00 01"))) << traffic.toStdString();
    EXPECT_TRUE(traffic.contains(QStringLiteral("received\t07 03 02 FF FB"))) << traffic.toStdString();
}

TEST(CliWrite, AnAddressThePlcRefusesEndsWith1)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    const QString map = dir.filePath(QStringLiteral("map.json"));
    testfiles::putFile(map, R"({"7": {"4X": {"10": 0}}})"); // no register 20
    // This simulator is started without --strict-line, and the write names its line with --serial.
    SimProcess sim({QStringLiteral("--modbus"), map});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("write"), project, QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--serial"), QStringLiteral("9600,N,8,1"), QStringLiteral("FlowHi=1"),
                               QStringLiteral("Temp=2")});
    // Status 1 when any one write fails, even if later writes succeed.
    EXPECT_EQ(run.exitCode, 1) << run;
    EXPECT_TRUE(run.outText().contains(QStringLiteral("FlowHi\t写入 1\t"))) << run;
    // FlowHi's register 20 is not in the map, so the slave answers with exception code 02.
    EXPECT_TRUE(run.outText().contains(QStringLiteral("写入失败：异常码02：非法数据地址"))) << run;
    // The read-back is formatted with Temp's one decimal, so 2 shows as 2.0.
    EXPECT_TRUE(run.outText().contains(QStringLiteral("读回 2.0 ℃"))) << run; // the next write still goes
}

// assignments follow the port; errorContains is a UTF-8 piece of the expected standard error.
struct WriteRefusalCase {
    QStringList assignments;
    const char *errorContains;
};

TEST(CliWrite, EveryProblemIsNamedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    SimProcess sim(strictSim(dir));
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // The range for Temp comes from a signed 16-bit register at 1 decimal: -32768/10 to 32767/10,
    // which is -3276.8 to 3276.7.
    const QList<WriteRefusalCase> cases{
        {{QStringLiteral("Fixed=1")}, "Fixed: 变量是只读的"},
        {{QStringLiteral("Input=1")}, "Input: 1X、3X"},
        {{QStringLiteral("Temp=3276.8")}, "Temp: 数值超出范围（-3276.8 到 3276.7）"},
        {{QStringLiteral("Temp=1.25")}, "-3276.8 到 3276.7"},
        {{QStringLiteral("Pump=2")}, "0 或 1"},
        {{QStringLiteral("Nope=1")}, "Nope: 变量表中没有这个变量"},
        {{QStringLiteral("Pump")}, "变量名=数值"},
        {{QStringLiteral("Temp=1"), QStringLiteral("Temp=2")}, "两次"},
        // A good write beside a bad one: nothing goes.
        {{QStringLiteral("Temp=1"), QStringLiteral("FlowHi=abc")}, "FlowHi: “abc”不是数值"},
    };
    for (const WriteRefusalCase &c : cases) {
        const CliRun run = runCli(
            QStringList{QStringLiteral("write"), project, QStringLiteral("--port"), sim.devicePath()} + c.assignments);
        EXPECT_EQ(run.exitCode, 2) << c.assignments.join(' ').toStdString() << run;
        EXPECT_TRUE(run.errText().contains(QString::fromUtf8(c.errorContains))) << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
    }
    // Checked once after all nine runs, so no run, including the one pairing a good write with a
    // bad one, sent a single byte.
    EXPECT_TRUE(sim.log().isEmpty()) << sim.log().toHex(' ').toStdString();
}

} // namespace

namespace {

TEST(CliScan, NoiseOnTheLinesIsToldWithTheLinesItCameOn)
{
    QTemporaryDir dir;
    // --fault noise makes the simulator answer with noise on the lines it hears.
    SimProcess sim(strictSim(dir) + QStringList{QStringLiteral("--fault"), QStringLiteral("noise")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun run = runCli({QStringLiteral("scan"), QStringLiteral("--port"), sim.devicePath(),
                               QStringLiteral("--stations"), QStringLiteral("7"), QStringLiteral("--json")});
    EXPECT_EQ(run.exitCode, 1) << run;
    const QJsonObject o = jsonOf(run);
    EXPECT_TRUE(o.value(QStringLiteral("found")).toArray().isEmpty()) << run;
    // The simulator hears 19200 baud with 1 stop bit whatever the parity.
    EXPECT_EQ(
        o.value(QStringLiteral("noisy_lines")).toArray(),
        (QJsonArray{QStringLiteral("19200,N,8,1"), QStringLiteral("19200,E,8,1"), QStringLiteral("19200,O,8,1")}));
    // Standard error names the noisy lines, joined with ", ".
    EXPECT_TRUE(run.errText().contains(QStringLiteral("19200,N,8,1, 19200,E,8,1, 19200,O,8,1"))) << run;
    // The plain nothing-found line, ending right there, is not printed when noise was heard.
    EXPECT_FALSE(run.errText().contains(QStringLiteral("没有找到应答的PLC\n"))) << run;
}

// fault is passed to the simulator's --fault option; says is a UTF-8 piece expected in standard
// output.
struct ProofCase {
    const char *fault;
    const char *says;
};

TEST(CliWrite, AWriteThatIsNotProvenEndsWith1AndSaysWhatCameBack)
{
    // store-plus-one stores -5 + 1 = -4, so the read-back is -0.4. wrong-ack echoes FF FA instead
    // of FF FB.
    const QList<ProofCase> cases{{"store-plus-one", "读回 -0.4 ℃，与写入的数值不符"},
                                 {"wrong-ack", "写入失败：站7的确认与请求不符（收到 07 06 00 0A FF FA"}};
    for (const ProofCase &c : cases) {
        // Each case gets its own directory, project and simulator, so a fault never carries over
        // into the next case.
        QTemporaryDir dir;
        const QString project = writeProject(dir);
        SimProcess sim(strictSim(dir) + QStringList{QStringLiteral("--fault"), QLatin1String(c.fault)});
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        const CliRun run = runCli({QStringLiteral("write"), project, QStringLiteral("--port"), sim.devicePath(),
                                   QStringLiteral("Temp=-0.5")});
        EXPECT_EQ(run.exitCode, 1) << c.fault << run;
        EXPECT_TRUE(run.outText().contains(QString::fromUtf8(c.says))) << c.fault << run;
    }
}

TEST(CliWrite, MoreDecimalsThanTheVariableKeepsAreRefused)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir);
    // No simulator runs here; status 2 and both messages come from the values alone.
    const CliRun run = runCli({QStringLiteral("write"), project, QStringLiteral("--port"), QStringLiteral("/dev/null"),
                               QStringLiteral("Temp=12.55"), QStringLiteral("FlowHi=1.234")});
    EXPECT_EQ(run.exitCode, 2) << run;
    // Temp keeps 1 decimal and FlowHi keeps 2, so both assignments are refused, and both are
    // reported rather than only the first.
    EXPECT_EQ(run.errText().count(QStringLiteral("小数位数")), 2) << run;
}

} // namespace
