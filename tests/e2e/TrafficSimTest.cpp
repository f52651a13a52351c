// The traffic log of a download over the real serial layer, against cloudcfg-sim.
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "SerialPortDevice.h"
#include "SimProcess.h"
#include "TrafficLog.h"
#include "Waiters.h"

#include <gtest/gtest.h>

namespace {

TEST(TrafficSim, TheLogOfADownloadHoldsWhatTheGatewayReceivedAndItsAnswersInOrder)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    TProjectSettings settings;
    VariableTable table;
    fixture::mqttProject(settings, table, 3);
    const DownloadPlan plan = buildDownloadPlan(settings, table);

    SerialPortDevice port;
    TrafficLog log;
    port.setTrafficLog(&log);
    ASSERT_TRUE(
        port.open({sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}, &error))
        << error.toStdString();
    PlainWaiter wait;
    ASSERT_TRUE(sendDownloadPlan(port, wait, plan).ok);
    port.close();

    // Each command as sent (the password masked), then the gateway's whole answer to it, in turn.
    QList<QByteArray> exchange;
    for (const TrafficRecord &r : log.records()) {
        if (r.direction == TrafficDirection::Sent) {
            exchange << r.bytes << QByteArray();
        } else {
            if (exchange.isEmpty())
                exchange << QByteArray(); // bytes before the first command: none are expected
            exchange.last() += r.bytes;
        }
    }
    QList<QByteArray> expected;
    QByteArray received = sim.log();
    for (const DownloadCommand &c : plan.commands) {
        ASSERT_TRUE(received.startsWith(c.bytes));
        received.remove(0, c.bytes.size());
        QByteArray shown = c.bytes;
        expected << shown.replace(",secret,", ",******,") << QByteArray("OK\r\n");
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(exchange, expected);
    EXPECT_TRUE(sim.log().contains(",secret,"));
}

} // namespace
