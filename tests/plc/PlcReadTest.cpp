// Reading the PLC over a real pseudo-terminal with our RTU master, against the project's simulator and
// against pymodbus: every data type and word order, decimals, bits, a merged request hitting an unmapped
// register, a silent station, a CRC error; stopping after the request in flight; a port that cannot open.
#include "ModbusSlaves.h"
#include "PlcReader.h"
#include "TrafficLog.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Builds a variable from the given fields; row and any other fields keep their defaults.
PlcVariable var(unsigned station, PlcArea area, quint16 address, PlcType type, bool lowWordFirst = false,
                int decimals = 0)
{
    PlcVariable v;
    v.station = station;
    v.area = area;
    v.address = address;
    v.type = type;
    v.lowWordFirst = lowWordFirst;
    v.decimals = decimals;
    return v;
}

constexpr auto Holding = PlcArea::HoldingRegisters;

// A map: station -> area -> address -> value.
QJsonObject mapOf(const QList<std::tuple<int, const char *, int, int>> &cells)
{
    // Each cell is merged into copies of its station and area objects, which are then stored back,
    // because QJsonObject::value returns a copy. A repeated station, area and address keeps the
    // last value. For example, {1, "4X", 0, 5} gives {"1": {"4X": {"0": 5}}}.
    QJsonObject stations;
    for (const auto &[station, area, address, value] : cells) {
        QJsonObject s = stations.value(QString::number(station)).toObject();
        QJsonObject a = s.value(QLatin1String(area)).toObject();
        a.insert(QString::number(address), value);
        s.insert(QLatin1String(area), a);
        stations.insert(QString::number(station), s);
    }
    return stations;
}

struct Outcome {
    ReadRound round;
    QList<TrafficRecord> traffic;
    // Counts the requests sent to a station. Only sent records holding a whole frame are counted,
    // and their first byte, the RTU slave address, must equal the station.
    int sentTo(unsigned station) const
    {
        int n = 0;
        for (const TrafficRecord &r : traffic)
            n += r.direction == TrafficDirection::Sent && r.frame && quint8(r.bytes.at(0)) == station;
        return n;
    }
};

Outcome readFrom(const QString &port, const QList<PlcVariable> &variables, int timeoutMs = 300)
{
    TrafficLog log;
    PlcReader reader;
    reader.setTrafficLog(&log);
    QSignalSpy finished(&reader, &PlcReader::finished);
    ReadJob job;
    job.variables = variables;
    job.line.port = port;
    job.line.baud = 9600;
    job.timeoutMs = timeoutMs;
    reader.read(job);
    // The round may already have finished inside read, so the test waits only when no signal was
    // caught. If none arrives within 60 s, the Outcome keeps a default round and the tests' size
    // checks fail.
    if (finished.isEmpty())
        finished.wait(60000);
    Outcome o;
    if (!finished.isEmpty())
        o.round = finished.first().first().value<ReadRound>();
    // The port is closed before the traffic is taken, so the log is read only after the reader is
    // done with the line.
    reader.closePort();
    o.traffic = log.records();
    return o;
}

class ReadAgainst : public testing::TestWithParam<SlaveKind> {
protected:
    void SetUp() override
    {
        // The pymodbus runs are skipped, with the reason, when its tools are missing; the
        // simulator runs always go ahead.
        if (GetParam() == SlaveKind::Pymodbus)
            if (const QString missing = pymodbusMissing(); !missing.isEmpty())
                GTEST_SKIP() << missing.toStdString();
    }
    // Starts the slave; false (with the failure recorded) when it does not start.
    bool serve(const QJsonObject &map, int corruptAnswers = 0)
    {
        QString error;
        const bool started = slave.start(GetParam(), map, &error, corruptAnswers);
        // The failure is recorded here so that ASSERT_TRUE(serve(...)) ends the test carrying the
        // slave's own error text.
        if (!started)
            ADD_FAILURE() << error.toStdString();
        return started;
    }
    ModbusSlaveProcess slave;
};

// The read's line is the project's PLC line on the port named; no port, no line, and the reason.
TEST(PlcLine, IsTheProjectsLineOnThePortNamed)
{
    // plcLine must give exactly the line that plcSerialLine opens from the project's word on the
    // named port, 115200 baud for this word, and leave problem empty.
    TProjectSettings settings;
    settings.SerialWord = 0x2419;
    QString problem;
    const std::optional<SerialLine> line = plcLine(settings, QStringLiteral("ttyUSB3"), &problem);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, *plcSerialLine(QStringLiteral("ttyUSB3"), settings.SerialWord, nullptr));
    EXPECT_EQ(line->baud, 115200);
    EXPECT_TRUE(problem.isEmpty());
    // An empty port and a blank port both yield no line and the same problem text.
    for (const QString &none : {QString(), QStringLiteral("  ")}) {
        EXPECT_FALSE(plcLine(settings, none, &problem));
        EXPECT_EQ(problem, QString::fromUtf8("请先选择串口！"));
    }
}

TEST_P(ReadAgainst, EveryTypeWordOrderDecimalAndBitDecodesAsTheGatewayDoes)
{
    // 0x42F6E979 is the float 123.456.
    ASSERT_TRUE(serve(mapOf({{1, "4X", 0, 0x42F6},
                             {1, "4X", 1, 0xE979},
                             {1, "4X", 2, 0xE979},
                             {1, "4X", 3, 0x42F6},
                             {1, "4X", 4, 0xFFFF},
                             {1, "4X", 5, 0xFFFE},
                             {1, "4X", 6, 0x0002},
                             {1, "4X", 7, 0x0001},
                             {1, "4X", 8, 1234},
                             {1, "4X", 9, 0xFFFE},
                             {1, "3X", 0, 0xFFFE},
                             {1, "3X", 1, 0x0001},
                             {1, "3X", 2, 0x0002},
                             {1, "0X", 5, 1},
                             {1, "0X", 6, 0},
                             {1, "1X", 3, 1},
                             {2, "4X", 40000, 777}})));
    struct Case {
        PlcVariable variable;
        double value;
        const char *raw;
    };
    // Raw text keeps the words in register order whatever the word order. The low-word-first float
    // shows "E979 42F6" and decodes 0x42F6E979 at one decimal as 123.5. UInt32 low word first from
    // 0x0002, 0x0001 is 0x00010002 = 65538, which is 6553.8 at one decimal. 777 at two decimals is
    // 7.77, and its raw word is 0309.
    const QList<Case> cases{
        {var(1, Holding, 0, PlcType::Float, false, 2), 123.46, "42F6 E979"},
        {var(1, Holding, 2, PlcType::Float, true, 1), 123.5, "E979 42F6"},
        {var(1, Holding, 4, PlcType::Int32), -2, "FFFF FFFE"},
        {var(1, Holding, 6, PlcType::UInt32, true, 1), 6553.8, "0002 0001"},
        {var(1, Holding, 8, PlcType::Int16, false, 1), 123.4, "04D2"},
        {var(1, Holding, 9, PlcType::UInt16), 65534, "FFFE"},
        {var(1, PlcArea::InputRegisters, 0, PlcType::Int16), -2, "FFFE"},
        {var(1, PlcArea::InputRegisters, 1, PlcType::Int32), 65538, "0001 0002"},
        {var(1, PlcArea::Coils, 5, PlcType::Bit), 1, "1"},
        {var(1, PlcArea::Coils, 6, PlcType::Bit), 0, "0"},
        {var(1, PlcArea::DiscreteInputs, 3, PlcType::Bit), 1, "1"},
        {var(2, Holding, 40000, PlcType::UInt16, false, 2), 7.77, "0309"},
    };
    QList<PlcVariable> variables;
    for (const Case &c : cases)
        variables << c.variable;
    const Outcome o = readFrom(slave.port(), variables);
    // The round's failure text is streamed, so a short readings list shows why it is short.
    ASSERT_EQ(o.round.readings.size(), cases.size()) << o.round.failure.toStdString();
    for (int i = 0; i < cases.size(); ++i) {
        const PlcReading &r = o.round.readings[i];
        ASSERT_TRUE(r.ok()) << i << ": " << r.error.toStdString();
        // value_or(-999) turns a missing value into a number that no case expects.
        EXPECT_DOUBLE_EQ(r.value.value_or(-999), cases[i].value) << i;
        EXPECT_EQ(rawText(cases[i].variable, r.raw).toStdString(), cases[i].raw) << i;
    }
    EXPECT_TRUE(o.round.allRead());
    // Float, 32-bit, 16-bit: station 1's holding registers 0..9 in one request; 3X, 0X, 1X, station 2.
    EXPECT_EQ(o.round.requests, 5);
}

TEST_P(ReadAgainst, AnUnmappedRegisterInAMergedRequestFailsOnlyItsOwnVariable)
{
    // Register 101 is left out of the map, so any request that covers it draws exception 02 from
    // the slave.
    ASSERT_TRUE(serve(mapOf({{1, "4X", 100, 11}, {1, "4X", 102, 22}, {1, "4X", 103, 33}, {1, "4X", 104, 44}})));
    const QList<PlcVariable> variables{var(1, Holding, 100, PlcType::UInt16), var(1, Holding, 101, PlcType::UInt16),
                                       var(1, Holding, 102, PlcType::UInt16), var(1, Holding, 103, PlcType::UInt32)};
    const Outcome o = readFrom(slave.port(), variables);
    ASSERT_EQ(o.round.readings.size(), 4);
    EXPECT_EQ(o.round.readings[0].value, 11);
    EXPECT_EQ(o.round.readings[1].error, QString::fromUtf8("异常码02：非法数据地址"));
    EXPECT_EQ(o.round.readings[2].value, 22);
    // The 32-bit variable at 103 takes 103 as its high word and 104 as its low: 33 × 65536 + 44 =
    // 2162732. The halves are split between variables, so the 102..104 half holds it whole.
    EXPECT_EQ(o.round.readings[3].value, 33 * 65536 + 44);
    // 100..104, then the halves 100..101 and 102..104, then 100 and 101.
    EXPECT_EQ(o.round.requests, 5);
}

TEST_P(ReadAgainst, ASilentStationIsNamedOnceAndCostsOneTimeoutPerRequest)
{
    ASSERT_TRUE(serve(mapOf({{1, "4X", 0, 5}})));
    // Station 3 has nothing mapped and never answers. Its three variables are 500 registers apart,
    // so each goes out as a separate request, and each one waits the 200 ms timeout.
    const QList<PlcVariable> variables{var(3, Holding, 0, PlcType::UInt16), var(1, Holding, 0, PlcType::UInt16),
                                       var(3, Holding, 500, PlcType::UInt16), var(3, Holding, 1000, PlcType::UInt16)};
    const Outcome o = readFrom(slave.port(), variables, 200);
    ASSERT_EQ(o.round.readings.size(), 4);
    EXPECT_EQ(o.round.readings[1].value, 5);
    for (int i : {0, 2, 3})
        EXPECT_EQ(o.round.readings[i].error, QString::fromUtf8("站3没有应答")) << i;
    // The station is listed once even though three of its requests went unanswered.
    EXPECT_EQ(o.round.silentStations, QList<unsigned>{3});
    EXPECT_EQ(o.sentTo(3), 3); // one send per request, never a repeat
    EXPECT_FALSE(o.round.allRead());
}

TEST_P(ReadAgainst, AnAnswerWithAWrongCrcIsAskedForOnceMore)
{
    // The slave spoils the CRC of its first answer only, so the second try succeeds. That gives
    // two sends to station 1 and exactly one traffic record marked badFrame.
    ASSERT_TRUE(serve(mapOf({{1, "4X", 7, 4321}}), 1));
    const Outcome o = readFrom(slave.port(), {var(1, Holding, 7, PlcType::UInt16)});
    ASSERT_EQ(o.round.readings.size(), 1);
    EXPECT_EQ(o.round.readings[0].value, 4321) << o.round.readings[0].error.toStdString();
    EXPECT_EQ(o.sentTo(1), 2);
    int discarded = 0;
    for (const TrafficRecord &r : o.traffic)
        discarded += r.badFrame;
    EXPECT_EQ(discarded, 1);
}

TEST_P(ReadAgainst, TwoDamagedAnswersFailTheVariable)
{
    // With both answers spoiled, the variable fails and the reader still sends only twice, so a
    // damaged answer is asked for again only once.
    ASSERT_TRUE(serve(mapOf({{1, "4X", 7, 4321}}), 2));
    const Outcome o = readFrom(slave.port(), {var(1, Holding, 7, PlcType::UInt16)});
    ASSERT_EQ(o.round.readings.size(), 1);
    EXPECT_EQ(o.round.readings[0].error, garbledAnswerText(1));
    EXPECT_EQ(o.sentTo(1), 2);
}

// Each test runs once per slave and is named after it, e.g. Slaves/ReadAgainst.X/simulator.
INSTANTIATE_TEST_SUITE_P(Slaves, ReadAgainst, testing::Values(SlaveKind::Simulator, SlaveKind::Pymodbus),
                         [](const auto &info) { return std::string(slaveName(info.param)); });

TEST(PlcRead, StopEndsTheRoundAfterTheRequestInFlight)
{
    ModbusSlaveProcess slave;
    QString error;
    QList<std::tuple<int, const char *, int, int>> cells;
    QList<PlcVariable> variables;
    // Ten variables at 0, 500, …, 4500, each holding its own index. Only one request is expected
    // before the stop, so none of the others may be merged into it.
    for (int i = 0; i < 10; ++i) {
        cells.append({1, "4X", i * 500, i});
        variables << var(1, Holding, quint16(i * 500), PlcType::UInt16);
    }
    ASSERT_TRUE(slave.start(SlaveKind::Simulator, mapOf(cells), &error, 0,
                            {QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("5")}))
        << error.toStdString();
    PlcReader reader;
    QSignalSpy finished(&reader, &PlcReader::finished);
    ReadJob job;
    job.variables = variables;
    job.line.port = slave.port();
    job.line.baud = 9600;
    // The first variableRead asks for a stop, so only the first request's variable is read and the
    // other nine carry the stopped text.
    const auto stopper =
        QObject::connect(&reader, &PlcReader::variableRead, &reader, [&job] { job.stop.requestStop(); });
    reader.read(job);
    ASSERT_TRUE(finished.wait(30000));
    const ReadRound round = finished.first().first().value<ReadRound>();
    EXPECT_TRUE(round.stopped);
    EXPECT_EQ(round.requests, 1);
    EXPECT_EQ(round.readings[0].value, 0);
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(round.readings[i].error, QString::fromUtf8("未读取（已停止）")) << i;
    // The master keeps the silence it owes after each answer.
    QObject::disconnect(stopper);
    // The first round's token stays stopped, so a fresh StopToken is needed before the reader can
    // complete a round.
    job.stop = StopToken(); // a new round, a stop of its own
    reader.read(job);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.last().first().value<ReadRound>().allRead());
    EXPECT_TRUE(slave.sim()->takeStandardError().isEmpty());

    // A stop asked before the queued round has begun on the reader's thread holds: nothing is sent.
    job.stop = StopToken();
    // The call is queued, so read runs only when finished.wait spins the event loop, which is
    // after requestStop below. The lambda holds its own copy of job, so this expects that copy's
    // StopToken to see the stop requested on this one.
    QMetaObject::invokeMethod(
        &reader, [&reader, job] { reader.read(job); }, Qt::QueuedConnection);
    job.stop.requestStop();
    ASSERT_TRUE(finished.wait(30000));
    const ReadRound early = finished.last().first().value<ReadRound>();
    EXPECT_TRUE(early.stopped);
    EXPECT_EQ(early.requests, 0);
}

TEST(PlcRead, APortThatCannotOpenFailsTheRoundWithThePortsMessage)
{
    // A path that does not exist fails the open before any request is sent, and the single reading
    // carries the round's failure text.
    const Outcome o = readFrom(QStringLiteral("/dev/no-such-port-here"), {var(1, Holding, 0, PlcType::UInt16)});
    EXPECT_EQ(o.round.requests, 0);
    EXPECT_TRUE(o.round.failure.contains(QStringLiteral("/dev/no-such-port-here"))) << o.round.failure.toStdString();
    EXPECT_EQ(o.round.readings[0].error, o.round.failure);
}

} // namespace
