// The real serial layer and the AT exchange against cloudcfg-sim on a pseudo-terminal, in real time.
#include "AtExchange.h"
#include "SerialPortDevice.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// 9600 baud, no parity, 8 data bits and one stop bit on the simulator's pseudo-terminal.
SerialLine lineOf(const SimProcess &sim)
{
    return SerialLine{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
}

// This is a macro so that ASSERT_TRUE returns from the test body itself. The do-while(0) makes it
// a single statement that takes a semicolon.
#define START_SIM(sim)                                                                                                 \
    do {                                                                                                               \
        QString simError;                                                                                              \
        ASSERT_TRUE((sim).start(&simError)) << simError.toStdString();                                                 \
    } while (0)

// An ASSERT in this void helper returns only from the helper, so a test calling it keeps running
// after a failed open.
void openOn(SerialPortDevice &dev, const SimProcess &sim)
{
    QString error;
    ASSERT_TRUE(dev.open(lineOf(sim), &error)) << error.toStdString();
    ASSERT_TRUE(dev.isOpen());
}

TEST(DeviceSerial, DeviceCommandsReachTheGatewayExactly)
{
    SimProcess sim;
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    PlainWaiter wait;

    AtExchangeResult result;
    // The escape is answered on the first write.
    EXPECT_TRUE(SendAtCommand(dev, wait, at::EnterConfigCommand, at::EnterConfigMarker, {}, &result));
    EXPECT_EQ(result.writes, 1);
    EXPECT_TRUE(result.lastReply.contains("4G DTU Enter Config Mode OK"));

    const QByteArray info = SendAtQuery(dev, wait, at::InfoCommand, at::QueryWaitMs);
    EXPECT_TRUE(info.startsWith("+MINFO:")) << info.toStdString();
    EXPECT_TRUE(info.endsWith("OK\r\n")) << info.toStdString();
    EXPECT_EQ(SendAtQuery(dev, wait, at::SignalCommand, at::QueryWaitMs), QByteArray("+CSQ: 24,99\r\nOK\r\n"));
    EXPECT_EQ(SendAtQuery(dev, wait, at::RebootCommand, at::RebootWaitMs), QByteArray("OK\r\n"));
    dev.close();

    // The simulator logs exactly the bytes it received, so this shows each command arrived once
    // and unchanged. The escape ends with LF alone.
    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+MINFO\r\nAT+CSQ?\r\nAT+REBOOT\r\n"));
}

TEST(DeviceSerial, BytesArrivingDuringAPlainSleepAreRead)
{
    SimProcess sim;
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    dev.discardInput();
    dev.Write("+++++\n", 6);
    // Only plain sleeps, no event loop: every byte must still come out, in order.
    const QByteArray expected = "4G DTU Enter Config Mode OK\r\n";
    QByteArray got;
    char buffer[64] = {};
    // Up to 30 polls of 100 ms each, three seconds in all, stopping once the expected length has
    // arrived.
    for (int i = 0; i < 30 && got.size() < expected.size(); ++i) {
        QThread::msleep(100);
        // Reads at most 63 bytes, one fewer than the buffer holds.
        got.append(buffer, int(dev.Read(buffer, 63)));
    }
    EXPECT_EQ(got, expected);
    // Read never waits: nothing more has come.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dev.Read(buffer, 63), 0);
    // An immediate return takes far less than one 100 ms poll.
    EXPECT_LT(clock.elapsed(), 100);
}

TEST(DeviceSerial, ReadTakesAtMostTheLimitInOrder)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    dev.Write("AT+MINFO\r\n", 10);
    QThread::msleep(500);
    QByteArray all;
    char buffer[8];
    // Reading in chunks of at most 5 bytes until Read returns 0 drains everything that has come,
    // in order.
    for (qint64 n; (n = dev.Read(buffer, 5)) > 0;) {
        EXPECT_LE(n, 5);
        all.append(buffer, int(n));
    }
    EXPECT_TRUE(all.startsWith("+MINFO:"));
    EXPECT_TRUE(all.endsWith("\r\nOK\r\n"));
}

TEST(DeviceSerial, PurgeDropsWhatHasArrived)
{
    SimProcess sim;
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    dev.Write("+++++\n", 6);
    QThread::msleep(500); // the answer has arrived by now
    // Called after the answer has arrived, so the following Read finds nothing.
    dev.discardInput();
    char buffer[64];
    EXPECT_EQ(dev.Read(buffer, 64), 0);
}

TEST(DeviceSerial, SlowSplitAnswersWithLeadingZerosStillCount)
{
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--byte-by-byte"), QStringLiteral("--leading-nul"),
                    QStringLiteral("3"), QStringLiteral("--latency"), QStringLiteral("250")});
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    PlainWaiter wait;
    AtExchangeResult result;
    EXPECT_TRUE(SendAtCommand(dev, wait, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker, &result));
    // One write was enough: the slow, split answer with leading zeros was still recognised as OK.
    EXPECT_EQ(result.writes, 1);
    // The reply shown keeps the zero bytes (a secret may go on after one); they do not hide the answer.
    EXPECT_EQ(result.lastReply, QByteArray("\0\0\0OK\r\n", 7));
}

TEST(DeviceSerial, ErrorAnswerIsAskedThreeTimes)
{
    // The pattern matches every command beginning with AT+CLRVAR.
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--error-on"), QStringLiteral("^AT\\+CLRVAR")});
    START_SIM(sim);
    SerialPortDevice dev;
    openOn(dev, sim);
    PlainWaiter wait;
    AtExchangeResult result;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(SendAtCommand(dev, wait, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker, &result));
    EXPECT_LT(clock.elapsed(), 1500); // each attempt ends after the poll that brought ERROR
    EXPECT_EQ(result.writes, 3);
    EXPECT_EQ(sim.log(), QByteArray("AT+CLRVAR?\r\nAT+CLRVAR?\r\nAT+CLRVAR?\r\n"));
}

TEST(DeviceSerial, PortReopensAndRefusesASecondUser)
{
    SimProcess sim;
    START_SIM(sim);
    SerialPortDevice first;
    openOn(first, sim);

    SerialPortDevice second;
    QString error;
    // The first device still holds the port, so a second open in this program fails with a message
    // naming that use.
    EXPECT_FALSE(second.open(lineOf(sim), &error));
    EXPECT_FALSE(second.isOpen());
    // Held by another part of this program: the port registry says which, never "another program".
    EXPECT_EQ(error, QString::fromUtf8("串口%1已打开，用于与网关通讯，请先关闭串口").arg(sim.devicePath()));

    first.close();
    EXPECT_FALSE(first.isOpen());
    first.close(); // closing a closed port does nothing
    EXPECT_TRUE(second.open(lineOf(sim), &error)) << error.toStdString();
    second.close();
    // A port that was closed can be opened again and used for a full exchange.
    openOn(first, sim);
    PlainWaiter wait;
    EXPECT_TRUE(SendAtCommand(first, wait, at::EnterConfigCommand, at::EnterConfigMarker));
}

class PortLost : public ::testing::TestWithParam<bool> {};

TEST_P(PortLost, CommandFailsAtOnceAndThePortCloses)
{
    const bool eventLoop = GetParam();
    SimProcess sim({QStringLiteral("--config-mode")});
    START_SIM(sim);
    SerialPortDevice dev;
    int lost = 0;
    QObject::connect(&dev, &SerialPortDevice::portLost, [&lost] { ++lost; });
    openOn(dev, sim);
    // Killing the simulator removes the pseudo-terminal while the port is still open.
    sim.kill();

    PlainWaiter plain;
    EventLoopWaiter loop;
    // Both waiters serve through the same Waiter interface, and the parameter picks which one.
    Waiter &wait = eventLoop ? static_cast<Waiter &>(loop) : plain;
    QElapsedTimer clock;
    clock.start();
    AtExchangeResult result;
    EXPECT_FALSE(SendAtCommand(dev, wait, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker, &result));
    EXPECT_LT(clock.elapsed(), 1000);
    // At most one write; there may be none if the loss is found before writing.
    EXPECT_LE(result.writes, 1);
    EXPECT_FALSE(dev.isOpen());
    loop.sleep(50); // lets the deferred close run
    EXPECT_FALSE(dev.isOpen());
    // portLost is signalled exactly once, even though the failed exchange is followed by the
    // deferred close.
    EXPECT_EQ(lost, 1);
}

// The instances are named EventLoop and PlainSleep after the waiter they use.
INSTANTIATE_TEST_SUITE_P(Waits, PortLost, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "EventLoop" : "PlainSleep");
                         });

} // namespace
