// The gateway controller without a window: a download through it is sent whole and recorded, the record is
// written off the caller's thread (a database that takes the connection and never answers leaves the caller's
// event loop running), a stop asked as the download starts holds, and a second command while one runs is
// refused.
#include "GatewayController.h"
#include "DownloadFixtures.h"
#include "DownloadRecord.h"
#include "ProjectDocument.h"
#include "RecordStore.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class GatewayControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program's settings (where the record's database is configured) in a folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
        setConfiguredRecordLocation(settings.filePath(QStringLiteral("records.sqlite")));
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        TProjectSettings worked{};
        VariableTable workedTable{};
        fixture::workedExample(worked, workedTable);
        document.changeTable([&workedTable](VariableTable &table) {
            table = workedTable;
            return true;
        });
        document.setSettings(worked);
        QSignalSpy opened(&gateway, &GatewayController::opened);
        gateway.openPort(sim.devicePath());
        ASSERT_TRUE(opened.wait(5000));
        ASSERT_TRUE(gateway.isPortOpen());
    }
    void TearDown() override { setConfiguredRecordLocation({}); }

    QTemporaryDir settings;
    SimProcess sim{{QStringLiteral("--config-mode")}};
    ProjectDocument document;
    GatewayController gateway{document};
};

TEST_F(GatewayControl, ADownloadIsSentWholeAndRecorded)
{
    QSignalSpy ended(&gateway, &GatewayController::downloadEnded);
    QSignalSpy idle(&gateway, &GatewayController::idle);
    gateway.download(sim.devicePath());
    EXPECT_TRUE(gateway.isDownloading());
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(ended.first().at(0).toString(), QStringLiteral("下载成功！"));
    EXPECT_FALSE(gateway.isBusy());
    EXPECT_EQ(idle.size(), 1);
    EXPECT_TRUE(sim.log().endsWith(fixture::WorkedExampleBytes));

    RecordStore store(configuredRecordLocation());
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    const std::optional<QList<DownloadRecord>> records = store.list({}, &error);
    ASSERT_TRUE(records) << error.toStdString();
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->first().result, RecordResult::Succeeded);
    EXPECT_EQ(records->first().port, sim.devicePath());
}

TEST_F(GatewayControl, TheRecordIsWrittenOffTheCallersThread)
{
    // A database server that takes the connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    setConfiguredRecordLocation(QStringLiteral("postgresql://cloudcfg@127.0.0.1:%1/records").arg(silent.serverPort()));

    QSignalSpy provisioned(&gateway, &GatewayController::provisioned);
    QSignalSpy ended(&gateway, &GatewayController::downloadEnded);
    gateway.download(sim.devicePath());
    ASSERT_TRUE(provisioned.wait(30000));
    EXPECT_TRUE(gateway.isBusy()); // still recording: the window must not close over it

    // The caller's event loop keeps running while the record waits for the database.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_GE(ticks, int(clock.elapsed() / 50) / 2) << clock.elapsed() << " ms";
    EXPECT_GE(clock.elapsed(), 1000);
    const QString message = ended.first().at(0).toString();
    EXPECT_TRUE(message.startsWith(QStringLiteral("下载成功！"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("下载记录未能写入"))) << message.toStdString();
    EXPECT_FALSE(gateway.isBusy());
}

TEST_F(GatewayControl, AStopAskedAsTheDownloadStartsHoldsAndASecondCommandIsRefused)
{
    QSignalSpy busy(&gateway, &GatewayController::busy);
    QSignalSpy provisioned(&gateway, &GatewayController::provisioned);
    QSignalSpy ended(&gateway, &GatewayController::downloadEnded);
    gateway.download(sim.devicePath());
    gateway.ask(DeviceQuery::ReadInfo);
    EXPECT_EQ(busy.size(), 1);
    gateway.stopDownload();
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_EQ(provisioned.size(), 1);
    EXPECT_TRUE(provisioned.first().at(0).value<ProvisioningReport>().outcome.stopped);
    EXPECT_FALSE(sim.log().contains("AT+CLRVAR?")) << sim.log().toStdString();
}

} // namespace
