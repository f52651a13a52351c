// The RTU master against slaves that misbehave (cloudcfg-sim --modbus --fault ...): an answer counts only
// for the request in flight, a damaged one is asked for once more and then named for what it is, a late or
// repeated answer is drained, an echoing adapter is recognised, a write is proven by its acknowledgement and
// its read-back, and a port that goes away ends the round at once with the port's name. The pacing
// simulator checks that no request leaves before the 3.5 characters of silence it owes.
#include "ModbusSlaves.h"
#include "PlcReader.h"
#include "PlcWriter.h"
#include "TrafficLog.h"
#include "WritePlan.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Every variable built here lies in the holding registers.
constexpr auto Holding = PlcArea::HoldingRegisters;

// A holding-register variable at the given station and address, by default an unsigned 16-bit word
// with no decimals.
PlcVariable var(unsigned station, quint16 address, PlcType type = PlcType::UInt16, int decimals = 0)
{
    PlcVariable v;
    v.station = station;
    v.area = Holding;
    v.address = address;
    v.type = type;
    v.decimals = decimals;
    return v;
}

// Station 1: 4X 7 = 4321, 4X 400..401 = the float 123.456 (0x42F6E979), 4X 900 = 55.
QJsonObject hostileMap()
{
    // The keys are register addresses as strings. They sit under the area "4X" of station "1".
    const QJsonObject holding{{QStringLiteral("7"), 4321},
                              {QStringLiteral("400"), 0x42F6},
                              {QStringLiteral("401"), 0xE979},
                              {QStringLiteral("900"), 55}};
    return QJsonObject{{QStringLiteral("1"), QJsonObject{{QStringLiteral("4X"), holding}}}};
}

struct Read {
    ReadRound round;
    QList<TrafficRecord> traffic;
    qint64 ms = 0;

    // Counts sent records that carry a frame; each bool adds 0 or 1.
    int sends() const
    {
        int n = 0;
        for (const TrafficRecord &r : traffic)
            n += r.direction == TrafficDirection::Sent && r.frame;
        return n;
    }
    // Discarded records that kept their bytes.
    int discardedWithBytes() const
    {
        int n = 0;
        for (const TrafficRecord &r : traffic)
            n += r.badFrame && !r.bytes.isEmpty();
        return n;
    }
};

// Runs one read round at 9600 baud and times it. If finished never comes within 60 s, the round
// stays default-constructed, so the checks on it fail.
Read readFrom(const QString &port, const QList<PlcVariable> &variables, int timeoutMs = 300,
              QSerialPort::Parity parity = QSerialPort::NoParity)
{
    TrafficLog log;
    PlcReader reader;
    reader.setTrafficLog(&log);
    QSignalSpy finished(&reader, &PlcReader::finished);
    ReadJob job;
    job.variables = variables;
    job.line.port = port;
    job.line.baud = 9600;
    job.line.parity = parity;
    job.timeoutMs = timeoutMs;
    QElapsedTimer clock;
    clock.start();
    reader.read(job);
    // finished may already have fired inside read(). Waiting then would block until a second
    // emission or the 60 s limit.
    if (finished.isEmpty())
        finished.wait(60000);
    Read r;
    r.ms = clock.elapsed();
    if (!finished.isEmpty())
        r.round = finished.first().first().value<ReadRound>();
    // The port is closed before the log's records are taken, so the records are complete.
    reader.closePort();
    r.traffic = log.records();
    return r;
}

struct Slave {
    ModbusSlaveProcess process;
    // Starts the simulator with the hostile map and the given fault arguments. On failure it
    // reports the error as a test failure and returns false, for the caller's ASSERT.
    bool start(const QStringList &args)
    {
        QString error;
        const bool started = process.start(SlaveKind::Simulator, hostileMap(), &error, 0, args);
        if (!started)
            ADD_FAILURE() << error.toStdString();
        return started;
    }
};

struct DamagedCase {
    const char *fault;
    const char *why;
};

TEST(HostileSlave, ADamagedAnswerIsAskedForOnceMoreThenFailsEveryVariableItCovers)
{
    // Each fault name is given to the simulator's --fault option. The second field is printed with
    // any failure.
    const QList<DamagedCase> cases{{"short", "one register less"},
                                   {"long", "one register more"},
                                   {"truncate", "cut short"},
                                   {"noise", "noise first"}};
    for (const DamagedCase &c : cases) {
        Slave slave;
        ASSERT_TRUE(slave.start({QStringLiteral("--fault"), QLatin1String(c.fault)}));
        // Two neighbours in one request: no member of a damaged answer may come out good.
        const Read r = readFrom(slave.process.port(), {var(1, 400), var(1, 401)});
        ASSERT_EQ(r.round.readings.size(), 2) << c.why;
        for (const PlcReading &reading : r.round.readings) {
            EXPECT_FALSE(reading.ok()) << c.why;
            EXPECT_EQ(reading.error, invalidAnswerText(1)) << c.why;
        }
        // Two sends: the request and the single retry after the damaged answer.
        EXPECT_EQ(r.sends(), 2) << c.why;
        EXPECT_GE(r.discardedWithBytes(), 2) << c.why; // the bytes that came are in the log
    }
}

TEST(HostileSlave, ARepeatedAnswerIsDrainedAndNeverTakenForTheNextRequest)
{
    Slave slave;
    ASSERT_TRUE(slave.start({QStringLiteral("--fault"), QStringLiteral("duplicate")}));
    // Registers 7 and 900 are far apart, so each has its own request. A drained duplicate of 7's
    // answer would otherwise be read as 900's.
    const Read r = readFrom(slave.process.port(), {var(1, 7), var(1, 900)});
    ASSERT_TRUE(r.round.allRead()) << r.round.readings.value(1).error.toStdString();
    EXPECT_EQ(r.round.readings[0].value, 4321);
    EXPECT_EQ(r.round.readings[1].value, 55);
    EXPECT_GE(r.discardedWithBytes(), 1);
}

TEST(HostileSlave, ALateAnswerIsNotTakenForTheNextRequestOfTheSameShape)
{
    Slave slave;
    // A 400 ms latency against a 300 ms timeout. Both requests ask for one register, so the
    // first's late answer arrives while the second waits for an answer of the same shape.
    ASSERT_TRUE(slave.start({QStringLiteral("--latency"), QStringLiteral("400")}));
    const Read r = readFrom(slave.process.port(), {var(1, 7), var(1, 900)}, 300);
    ASSERT_EQ(r.round.readings.size(), 2);
    for (const PlcReading &reading : r.round.readings)
        EXPECT_EQ(reading.error, silentStationText(1)) << reading.value.value_or(-1);
    EXPECT_GE(r.discardedWithBytes(), 1); // the late answer, logged with its bytes
}

TEST(HostileSlave, AnEchoingAdapterIsRecognised)
{
    Slave slave;
    ASSERT_TRUE(slave.start({QStringLiteral("--fault"), QStringLiteral("echo")}));
    // The echo comes first, then the PLC's answer: the answer counts.
    const Read answered = readFrom(slave.process.port(), {var(1, 7)});
    ASSERT_TRUE(answered.round.allRead()) << answered.round.readings[0].error.toStdString();
    EXPECT_EQ(answered.round.readings[0].value, 4321);
    // A station that does not answer: only the echo came, and the message says so.
    const Read silent = readFrom(slave.process.port(), {var(5, 7)}, 200);
    EXPECT_EQ(silent.round.readings[0].error, echoAnswerText(5));
}

TEST(HostileSlave, ExceptionCodesAboveSevenShowAsHex)
{
    EXPECT_EQ(exceptionText(0x80), QString::fromUtf8("异常码80：未知异常"));
    EXPECT_EQ(exceptionText(0xFF), QString::fromUtf8("异常码FF：未知异常"));
}

TEST(HostileSlave, APacedReadNeverSendsBeforeTheSilenceAtElevenBitsACharacter)
{
    Slave slave;
    // At 9600 baud, even parity, 8 data bits and 1 stop bit, a character takes 11 bits with its
    // start bit. 3.5 characters are 38.5 bits, about 4.0 ms, longer than the 2 ms latency.
    ASSERT_TRUE(slave.start({QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("2"),
                             QStringLiteral("--serial"), QStringLiteral("9600,E,8,1")}));
    QList<PlcVariable> variables;
    for (int i = 0; i < 10; ++i)
        variables << (i % 2 ? var(1, 7) : var(1, 900));
    const Read r = readFrom(slave.process.port(), variables, 300, QSerialPort::EvenParity);
    EXPECT_TRUE(r.round.allRead());
    const QString warnings = QString::fromUtf8(slave.process.sim()->takeStandardError());
    EXPECT_FALSE(warnings.contains(QStringLiteral("silence it owes"))) << warnings.toStdString();
}

TEST(HostileSlave, APortThatGoesAwayEndsTheRoundAtOnceNamingThePort)
{
    // One hundred registers at addresses 0, 10 … 990, holding 0 … 99. The gaps give each variable
    // its own request, so the round lasts long enough to be cut.
    QJsonObject holding;
    for (int a = 0; a < 100; ++a)
        holding.insert(QString::number(a * 10), a);
    ModbusSlaveProcess slave;
    QString error;
    ASSERT_TRUE(slave.start(SlaveKind::Simulator, QJsonObject{{QStringLiteral("1"), QJsonObject{{"4X", holding}}}},
                            &error, 0, {QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("5")}))
        << error.toStdString();
    QList<PlcVariable> variables;
    for (int a = 0; a < 100; ++a)
        variables << var(1, quint16(a * 10));
    PlcReader reader;
    QSignalSpy finished(&reader, &PlcReader::finished);
    int readSoFar = 0;
    QElapsedTimer sinceHangUp;
    // After the third variable is read, the simulator is killed and the clock starts, measuring
    // how long the round runs on.
    QObject::connect(&reader, &PlcReader::variableRead, &reader, [&] {
        if (++readSoFar == 3) {
            slave.sim()->kill(); // the terminal hangs up, as a pulled adapter does
            sinceHangUp.start();
        }
    });
    ReadJob job;
    job.variables = variables;
    job.line.port = slave.port();
    job.line.baud = 9600;
    reader.read(job);
    ASSERT_TRUE(finished.wait(10000));
    // The round must end within 2 s of the hang-up rather than run through the remaining
    // variables.
    EXPECT_LT(sinceHangUp.elapsed(), 2000);
    const ReadRound round = finished.first().first().value<ReadRound>();
    EXPECT_TRUE(round.failure.contains(slave.port())) << round.failure.toStdString();
    EXPECT_FALSE(round.readings.last().ok());
}

struct WriteRun {
    QList<WriteOutcome> outcomes;
    QString failure;
};

// Runs one write job at 9600 baud with a 300 ms timeout and keeps each written outcome in arrival
// order. failure holds finished's first argument as text, or stays empty if finished never came
// within 30 s.
WriteRun writeTo(const QString &port, const QList<WritePlan> &plans)
{
    PlcWriter writer;
    QSignalSpy finished(&writer, &PlcWriter::finished);
    WriteRun run;
    QObject::connect(&writer, &PlcWriter::written, &writer, [&run](int, const WriteOutcome &o) { run.outcomes << o; });
    WriteJob job;
    job.plans = plans;
    job.line.port = port;
    job.line.baud = 9600;
    job.timeoutMs = 300;
    writer.write(job);
    // finished may already have fired inside write(), so wait only when nothing has been caught
    // yet.
    if (finished.isEmpty())
        finished.wait(30000);
    if (!finished.isEmpty())
        run.failure = finished.first().first().toString();
    return run;
}

WritePlan planFor(const PlcVariable &v, const QList<quint16> &words)
{
    WritePlan plan;
    plan.variable = v;
    plan.words = words;
    return plan;
}

TEST(HostileSlave, AWriteIsProvenOnlyByAnExactAcknowledgementAndTheValueReadBack)
{
    struct Case {
        QStringList simArgs;
        bool proven;
        const char *why;
    };
    const QList<Case> cases{
        {{}, true, "an honest slave"},
        {{QStringLiteral("--fault"), QStringLiteral("store-plus-one")}, false, "stores the value plus one"},
        {{QStringLiteral("--fault"), QStringLiteral("wrong-ack")}, false, "acknowledges another value"},
    };
    for (const Case &c : cases) {
        Slave slave;
        ASSERT_TRUE(slave.start(c.simArgs));
        // One plan writes one word to 4X 7, the other writes two words to 4X 400..401 as a float.
        const WriteRun run = writeTo(slave.process.port(), {planFor(var(1, 7, PlcType::Int16, 1), {125}),
                                                            planFor(var(1, 400, PlcType::Float, 1), {0x4148, 0x0000})});
        ASSERT_EQ(run.outcomes.size(), 2) << c.why;
        for (const WriteOutcome &o : run.outcomes)
            EXPECT_EQ(o.proven(), c.proven) << c.why << ": " << o.error.toStdString() << o.readBack.error.toStdString();
    }
    // A read-back that is not answered: not proven either.
    Slave silent;
    ASSERT_TRUE(silent.start({}));
    // Station 9 has no entry in the map.
    const WriteRun run = writeTo(silent.process.port(), {planFor(var(9, 7), {1})});
    ASSERT_EQ(run.outcomes.size(), 1);
    EXPECT_FALSE(run.outcomes[0].proven());
}

} // namespace
