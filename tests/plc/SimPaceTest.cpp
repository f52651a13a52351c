// cloudcfg-sim --modbus --pace keeps the wire's time: an answer comes no sooner than the request, the
// silence after it, the answer time and the answer take at the line's speed; a master that sends before the
// silence it owes after an answer is reported.
#include "ModbusFrame.h"
#include "ModbusSlaves.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSerialPort>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A read of 125 holding registers from station 1 at 0.
const QByteArray ReadBlock = modbusframe::frameOf(1, 3, QByteArray::fromHex("0000007D"));
constexpr int AnswerBytes = 5 + 250;

// Writes a request and waits for the whole answer; the time it took (ms), or -1.
double exchange(QSerialPort &port, const QByteArray &request)
{
    QElapsedTimer clock;
    clock.start();
    port.write(request);
    port.waitForBytesWritten(1000);
    QByteArray answer;
    while (answer.size() < AnswerBytes && clock.elapsed() < 5000)
        if (port.waitForReadyRead(100))
            answer += port.readAll();
    if (answer.size() != AnswerBytes || !modbusframe::crcMatches(answer))
        ADD_FAILURE() << "answer: " << answer.toHex(' ').toStdString();
    return answer.size() == AnswerBytes && modbusframe::crcMatches(answer) ? clock.nsecsElapsed() / 1e6 : -1;
}

TEST(SimPace, AnAnswerTakesTheWiresTimeAndAnEarlyRequestIsReported)
{
    QJsonObject holding;
    for (int a = 0; a < 125; ++a)
        holding.insert(QString::number(a), a);
    ModbusSlaveProcess slave;
    QString error;
    ASSERT_TRUE(slave.start(SlaveKind::Simulator, QJsonObject{{QStringLiteral("1"), QJsonObject{{"4X", holding}}}},
                            &error, 0,
                            {QStringLiteral("--pace"), QStringLiteral("--latency"), QStringLiteral("5"),
                             QStringLiteral("--serial"), QStringLiteral("9600,E,8,1")}))
        << error.toStdString();
    QSerialPort port(slave.port());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();

    // 8 + 3.5 + 255 characters of 11 bits at 9600 baud, and 5 ms.
    const double floorMs = (8 + 3.5 + AnswerBytes) * 11 * 1000.0 / 9600 + 5;
    const double first = exchange(port, ReadBlock);
    EXPECT_GE(first, floorMs);
    EXPECT_TRUE(slave.sim()->takeStandardError().isEmpty());

    QThread::msleep(10); // 3.5 characters are 4.0 ms
    EXPECT_GE(exchange(port, ReadBlock), floorMs);
    EXPECT_TRUE(slave.sim()->takeStandardError().isEmpty());

    // Two requests at once: the second starts while the first answer is still on the wire.
    EXPECT_GE(exchange(port, ReadBlock + ReadBlock), floorMs);
    const QString warnings = QString::fromUtf8(slave.sim()->takeStandardError());
    EXPECT_EQ(warnings.count(QStringLiteral("silence it owes")), 1) << warnings.toStdString();
}

} // namespace
