// The device session's stop belongs to the run it was asked for: asked while the session is still busy
// with an earlier command, before the run has begun on the session's thread, it holds, and it never reaches
// the run after it.
#include "DeviceSession.h"
#include "DownloadFixtures.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

ProvisioningJob workedExampleJob(const QString &port)
{
    TProjectSettings settings{};
    VariableTable table{};
    fixture::workedExample(settings, table);
    ProvisioningJob job;
    job.port = port;
    job.plan = buildDownloadPlan(settings, table);
    return job;
}

class DeviceSessionStop : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SerialLine line;
        line.port = sim.devicePath();
        QSignalSpy opened(session(), &DeviceSession::opened);
        QMetaObject::invokeMethod(
            session(), [s = session(), line] { s->open(line); }, Qt::QueuedConnection);
        ASSERT_TRUE(opened.wait(5000));
    }
    DeviceSession *session() const { return thread.session(); }
    void queue(const ProvisioningJob &job)
    {
        QMetaObject::invokeMethod(
            session(), [s = session(), job] { s->provision(job); }, Qt::QueuedConnection);
    }

    SimProcess sim{{QStringLiteral("--config-mode")}};
    DeviceSessionThread thread;
};

TEST_F(DeviceSessionStop, AStopAskedBeforeTheRunBeganHoldsAndTheNextRunIsWhole)
{
    QSignalSpy provisioned(session(), &DeviceSession::provisioned);
    // The session is busy answering a query (about a second) while the download is queued and stopped.
    QMetaObject::invokeMethod(
        session(), [s = session()] { s->ask(DeviceQuery::ReadInfo, {}, {}); }, Qt::QueuedConnection);
    const ProvisioningJob stopped = workedExampleJob(sim.devicePath());
    queue(stopped);
    stopped.stop.requestStop();
    ASSERT_TRUE(provisioned.wait(10000));
    const auto first = provisioned.takeFirst().at(0).value<ProvisioningReport>();
    EXPECT_TRUE(first.outcome.stopped);
    EXPECT_FALSE(first.outcome.ok);
    EXPECT_FALSE(sim.log().contains("AT+CLRVAR?")) << sim.log().toStdString();

    // A new run has a stop of its own: the one asked before does not reach it.
    queue(workedExampleJob(sim.devicePath()));
    ASSERT_TRUE(provisioned.wait(30000));
    const auto second = provisioned.takeFirst().at(0).value<ProvisioningReport>();
    EXPECT_TRUE(second.outcome.ok) << second.outcome.message.toStdString();
    EXPECT_TRUE(sim.log().endsWith(fixture::WorkedExampleBytes)) << sim.log().toStdString();
}

} // namespace
