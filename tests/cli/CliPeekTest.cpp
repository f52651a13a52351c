// cloudcfg-cli peek against cloudcfg-sim --modbus: the JSON contract with known words in both word orders,
// the plain lines, the exit status of an exception, a silent station, a port and bad arguments.
#include "RunCli.h"

#include "SimProcess.h"
#include "TestFiles.h"
#include "Utf8.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Station 1: 4X 100 = 1234, 4X 101..102 = the float 123.456 high word first, 4X 103 = 0xFFFE; 0X 3 = 1.
struct Bench {
    // Declared before sim, and members are built in declaration order, so dir exists when sim's
    // initializer calls dir.filePath.
    QTemporaryDir dir;
    SimProcess sim{{QStringLiteral("--modbus"), dir.filePath(QStringLiteral("map.json"))}};

    bool start()
    {
        // The map must be on disk before sim.start reads it. The values 17142 and 59769 are 0x42F6
        // and 0xE979, and 65534 is 0xFFFE.
        testfiles::putFile(
            dir.filePath(QStringLiteral("map.json")),
            R"({"1": {"4X": {"100": 1234, "101": 17142, "102": 59769, "103": 65534}, "0X": {"2": 0, "3": 1, "4": 0}}})");
        QString error;
        return sim.start(&error);
    }
    QStringList args(const QString &area, const QString &address, const QString &count,
                     const QStringList &more = {}) const
    {
        // Every peek talks to station 1 at 9600 baud 8N1 with a 200 ms timeout, which keeps the
        // silent-station case short. The argument more is appended last, e.g. {"--json"}.
        return QStringList{QStringLiteral("peek"),
                           QStringLiteral("--port"),
                           sim.devicePath(),
                           QStringLiteral("--serial"),
                           QStringLiteral("9600,N,8,1"),
                           QStringLiteral("--station"),
                           QStringLiteral("1"),
                           QStringLiteral("--area"),
                           area,
                           QStringLiteral("--address"),
                           address,
                           QStringLiteral("--count"),
                           count,
                           QStringLiteral("--timeout"),
                           QStringLiteral("200")} +
               more;
    }
};

TEST(CliPeek, JsonGivesEachRegisterAndEachPairInBothWordOrders)
{
    Bench b;
    ASSERT_TRUE(b.start());
    const CliRun run =
        runCli(b.args(QStringLiteral("4X"), QStringLiteral("100"), QStringLiteral("4"), {QStringLiteral("--json")}));
    ASSERT_TRUE(run.finished) << run;
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    // QJsonObject returns its keys sorted, so comparing the exact list also proves there is no
    // extra key.
    EXPECT_EQ(o.keys(), (QStringList{"ms", "pairs", "registers"})) << run;
    EXPECT_TRUE(o.value("ms").isDouble());
    const QJsonArray registers = o.value("registers").toArray();
    ASSERT_EQ(registers.size(), 4) << run;
    const QJsonObject first = registers[0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{"address", "hex", "one_based", "signed", "value"}));
    EXPECT_EQ(first.value("address").toInt(), 100);
    // For 4X, one_based is 40001 + address, so 100 gives 40101.
    EXPECT_EQ(first.value("one_based").toInt(), 40101);
    EXPECT_EQ(first.value("value").toInt(), 1234);
    EXPECT_EQ(first.value("hex").toString(), "0x04D2");
    const QJsonObject last = registers[3].toObject();
    EXPECT_EQ(last.value("value").toInt(), 65534);
    // 65534 read as a 16-bit two's complement value is -2.
    EXPECT_EQ(last.value("signed").toInt(), -2);
    EXPECT_EQ(last.value("hex").toString(), "0xFFFE");

    const QJsonArray pairs = o.value("pairs").toArray();
    // Four registers give three overlapping pairs, 100-101, 101-102 and 102-103, so pairs[1]
    // starts at 101.
    ASSERT_EQ(pairs.size(), 3) << run;
    const QJsonObject real = pairs[1].toObject(); // 101..102
    EXPECT_EQ(real.keys(),
              (QStringList{"address", "float", "float_swapped", "int32", "int32_swapped", "uint32", "uint32_swapped"}));
    EXPECT_EQ(real.value("address").toInt(), 101);
    EXPECT_NEAR(real.value("float").toDouble(), 123.456, 1e-4);
    // float_swapped reads 0xE97942F6, the words in the other order, as a float, which is about
    // -1.88e25.
    EXPECT_NEAR(real.value("float_swapped").toDouble(), -1.88337e25, 1e21);
    // High word first joins 0x42F6 and 0xE979 into 0x42F6E979. That is below 0x80000000, so int32
    // and uint32 agree.
    EXPECT_EQ(real.value("uint32").toInteger(), 0x42F6E979LL);
    EXPECT_EQ(real.value("int32").toInteger(), 0x42F6E979LL);
    // Swapped, 0xE979 is the high word and its top bit is set, so the signed form is negative.
    EXPECT_EQ(real.value("uint32_swapped").toInteger(), 0xE97942F6LL);
    EXPECT_EQ(real.value("int32_swapped").toInteger(), qint64(qint32(0xE97942F6u)));
}

TEST(CliPeek, PlainLinesGiveTheAddressFormsAndTheDecodings)
{
    Bench b;
    ASSERT_TRUE(b.start());
    // The address is given in hex: 0x64 is 100.
    const CliRun run = runCli(b.args(QStringLiteral("4X"), QStringLiteral("0x64"), QStringLiteral("2")));
    ASSERT_EQ(run.exitCode, 0) << run;
    const QStringList lines = run.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run;
    // Columns: address, one-based address, hex address, value, signed value, hex value, and the
    // binary in groups of four bits.
    EXPECT_EQ(lines[0], u("100\t40101\t0x0064\t1234\t1234\t0x04D2\t0000 0100 1101 0010"));
    // The pair line follows the two register lines: 1234 × 65536 + 17142 = 80888566. It appears as
    // the high-word-first value and again in the next column.
    EXPECT_TRUE(lines[2].startsWith(u("100-101\t高位前：80888566\t80888566\t"))) << run;
}

TEST(CliPeek, BitsAreReadWithoutPairs)
{
    Bench b;
    ASSERT_TRUE(b.start());
    // Coils 2..4, so registers[1] is coil 3, whose one_based form is 3 + 1 = 4.
    const CliRun run =
        runCli(b.args(QStringLiteral("0x"), QStringLiteral("2"), QStringLiteral("3"), {QStringLiteral("--json")}));
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonObject o = QJsonDocument::fromJson(run.out).object();
    const QJsonArray registers = o.value("registers").toArray();
    ASSERT_EQ(registers.size(), 3) << run;
    EXPECT_EQ(registers[1].toObject().value("value").toInt(), 1);
    EXPECT_EQ(registers[1].toObject().value("one_based").toInt(), 4);
    // Single bits are never combined into pairs.
    EXPECT_TRUE(o.value("pairs").toArray().isEmpty());
}

TEST(CliPeek, ExceptionAndSilenceExitOneAndPortAndUsageProblemsExitTwo)
{
    Bench b;
    ASSERT_TRUE(b.start());
    QStringList silent = b.args(QStringLiteral("4X"), QStringLiteral("100"), QStringLiteral("1"));
    // Station 9 is not in the map, so the simulator stays silent until the 200 ms timeout.
    silent[silent.indexOf(QStringLiteral("--station")) + 1] = QStringLiteral("9");
    QStringList noPort = b.args(QStringLiteral("4X"), QStringLiteral("100"), QStringLiteral("1"));
    noPort[noPort.indexOf(QStringLiteral("--port")) + 1] = QStringLiteral("/dev/no-such-port-here");
    // Each case pairs its arguments with the expected exit status and a text that stderr must
    // contain.
    struct Case {
        QStringList args;
        int exitCode;
        const char *message;
    } cases[] = {
        {b.args(QStringLiteral("4X"), QStringLiteral("300"), QStringLiteral("2")), 1, "异常码02"},
        {silent, 1, "站9没有应答"},
        {noPort, 2, "/dev/no-such-port-here"},
        {b.args(QStringLiteral("2X"), QStringLiteral("0"), QStringLiteral("1")), 2, "--area"},
        {b.args(QStringLiteral("4X"), QStringLiteral("0"), QStringLiteral("126")), 2, "--count"},
        {b.args(QStringLiteral("0X"), QStringLiteral("0"), QStringLiteral("2001")), 2, "--count"},
        {b.args(QStringLiteral("4X"), QStringLiteral("65535"), QStringLiteral("2")), 2, "--count"},
        {b.args(QStringLiteral("4X"), QStringLiteral("65536"), QStringLiteral("1")), 2, "--address"},
        {{QStringLiteral("peek"), QStringLiteral("--port"), b.sim.devicePath()}, 2, "--station"},
    };
    // Exit 1 covers a station that answered with an exception (4X 300 is not mapped, giving code
    // 02) or did not answer at all. Exit 2 covers a port that cannot be opened and bad arguments:
    // area 2X, more than 125 registers or 2000 bits (the Modbus limits for one read), a range
    // running past 65535, an address above it, or no --station.
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString() << run;
        // Failures print nothing on stdout, so a script reading it never gets partial output.
        EXPECT_TRUE(run.out.isEmpty()) << run;
        EXPECT_TRUE(run.errText().contains(u(c.message))) << c.message << run;
    }
}

} // namespace
