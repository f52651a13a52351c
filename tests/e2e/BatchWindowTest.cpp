// The batch download window against simulated gateways: typed ports and a devices sheet, each gateway its
// own bytes, the window's event loop running throughout, and a stop that ends every port after its command
// in flight.
#include "BatchDownloadWindow.h"
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "ModalUi.h"
#include "OpenedSettings.h"
#include "PortRegistry.h"
#include "RecordStore.h"
#include "SettingsFields.h"
#include "SimProcess.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

#include <memory>
#include <vector>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// An MQTT project as the settings page would hold it: the other panels at their initial texts.
TProjectSettings mqttShown(const TProjectSettings &s)
{
    return openedSettings(s, initialSettings());
}

class BatchWindow : public ::testing::Test {
protected:
    void SetUp() override { ModalUi::clearShown(); }

    void startSims(int count, const QStringList &extra = {})
    {
        for (int i = 0; i < count; ++i) {
            sims.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--config-mode")} + extra));
            QString error;
            ASSERT_TRUE(sims.back()->start(&error)) << error.toStdString();
        }
    }

    void makeWindow(int entries, void (*change)(VariableTable &) = nullptr)
    {
        TProjectSettings s;
        auto table = std::make_unique<VariableTable>();
        fixture::mqttProject(s, *table, entries);
        if (change)
            change(*table);
        window = std::make_unique<BatchDownloadWindow>(mqttShown(s), *table);
        window->show();
    }

    template <typename T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }

    void typePort(const QString &port)
    {
        child<QLineEdit>("EditBatchPort")->setText(port);
        child<QPushButton>("ButtonBatchAddPort")->click();
    }

    QString result(int row) { return child<QTableWidget>("TableBatchRows")->item(row, 3)->text(); }

    std::vector<std::unique_ptr<SimProcess>> sims;
    std::unique_ptr<BatchDownloadWindow> window;
    QTemporaryDir dir;
};

TEST_F(BatchWindow, TypedPortsAndADevicesSheetEachGatewayItsOwnIdentity)
{
    startSims(2);
    makeWindow(3);
    // Ports typed in are listed checked; typing one twice keeps one row.
    typePort(sims.at(0)->devicePath());
    typePort(sims.at(1)->devicePath());
    typePort(sims.at(1)->devicePath());
    EXPECT_EQ(child<QListWidget>("ListBatchPorts")->findItems(sims.at(1)->devicePath(), Qt::MatchExactly).size(), 1);

    const QString sheet = dir.filePath(QStringLiteral("devices.csv"));
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("port,MqttBlock.ClientID\n%1,gw-a\n%2,gw-b\n")
                   .arg(sims.at(0)->devicePath(), sims.at(1)->devicePath())
                   .toUtf8());
    file.close();
    ModalUi::setNextFileName(sheet);
    child<QPushButton>("ButtonBatchDevices")->click();
    EXPECT_EQ(child<QLineEdit>("EditBatchDevices")->text(), sheet);

    // The window's own thread keeps running its event loop while the gateways are served: a timer keeps
    // ticking (a blocked loop would deliver a single late tick at the end).
    int ticksWhileRunning = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileRunning += window->running() ? 1 : 0; });
    ticker.start(20);

    QSignalSpy done(window.get(), &BatchDownloadWindow::finished);
    child<QPushButton>("ButtonBatchStart")->click();
    EXPECT_TRUE(window->running());
    EXPECT_FALSE(child<QPushButton>("ButtonBatchStart")->isEnabled());
    ASSERT_TRUE(done.wait(30000));
    ticker.stop();
    EXPECT_GE(ticksWhileRunning, 5); // the run takes 8 commands of at least 200 ms each

    auto *rows = child<QTableWidget>("TableBatchRows");
    ASSERT_EQ(rows->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QByteArray id = row == 0 ? "gw-a" : "gw-b";
        EXPECT_EQ(rows->item(row, 1)->text(), QString::fromLatin1(id));
        EXPECT_TRUE(result(row).startsWith(u("成功"))) << result(row).toStdString();
        const auto *bar = qobject_cast<QProgressBar *>(rows->cellWidget(row, 2));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(bar->maximum(), 8); // five settings commands, three entries
        const QByteArray log = sims.at(size_t(row))->log();
        // Asked who it is (for the provisioning record), then the download.
        EXPECT_TRUE(log.startsWith("AT+MINFO\r\nAT+CLRVAR?\r\n")) << log.toStdString();
        EXPECT_TRUE(log.contains("AT+DTUID@" + id + "\r\n")) << log.toStdString();
        EXPECT_TRUE(log.endsWith("AT+SET4X@1,3,2,1,0,V3,0,0\r\n")) << log.toStdString();
    }
    EXPECT_TRUE(child<QPushButton>("ButtonBatchStart")->isEnabled());
    EXPECT_TRUE(ModalUi::shown().isEmpty());

    // Each row is in the provisioning record with its sheet's values and the device's answer.
    RecordStore store(configuredRecordLocation());
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    QStringList recorded;
    for (const DownloadRecord &r : store.list({}, &error).value_or(QList<DownloadRecord>{})) {
        EXPECT_EQ(r.result, RecordResult::Succeeded);
        EXPECT_TRUE(r.device.value_or(QString()).contains(u("cloudcfg-sim")));
        recorded << r.port + QLatin1Char(' ') + batchValuesText(r);
    }
    recorded.sort();
    QStringList expected{sims.at(0)->devicePath() + u(" MqttBlock.ClientID=gw-a"),
                         sims.at(1)->devicePath() + u(" MqttBlock.ClientID=gw-b")};
    expected.sort();
    EXPECT_EQ(recorded, expected);
}

TEST_F(BatchWindow, ATableWithProblemsStartsOnlyWhenTheQuestionIsAnsweredSo)
{
    startSims(1);
    // V3 on the register of V2: a warning.
    makeWindow(3, [](VariableTable &t) { t.Entries[2].setRegisterAddress(1); });
    typePort(sims.at(0)->devicePath());

    child<QPushButton>("ButtonBatchStart")->click(); // the question gets no answer: cancelled
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).buttons, (QStringList{u("下载"), u("取消")}));
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(u("第3个变量“V3”"))) << ModalUi::shown().at(0).text.toStdString();
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(child<QPushButton>("ButtonBatchStart")->isEnabled());

    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    QSignalSpy done(window.get(), &BatchDownloadWindow::finished);
    child<QPushButton>("ButtonBatchStart")->click();
    ASSERT_TRUE(done.wait(30000));
    const QByteArray log = sims.at(0)->log();
    EXPECT_TRUE(log.startsWith("AT+MINFO\r\nAT+CLRVAR?\r\n")) << log.toStdString();
    EXPECT_EQ(log.count("AT+CLRVAR?"), 1) << "nothing was sent before the answer";
    EXPECT_TRUE(log.endsWith("AT+SET4X@1,3,1,1,0,V3,0,0\r\n")) << log.toStdString();
}

TEST_F(BatchWindow, StopEndsEveryPortAfterItsCommandInFlight)
{
    startSims(3, {QStringLiteral("--latency"), QStringLiteral("150")});
    makeWindow(40);
    for (const auto &sim : sims)
        typePort(sim->devicePath());
    QSignalSpy done(window.get(), &BatchDownloadWindow::finished);
    child<QPushButton>("ButtonBatchStart")->click();

    // Stop once every port is a few commands in.
    auto *rows = child<QTableWidget>("TableBatchRows");
    QElapsedTimer clock;
    clock.start();
    auto stepOf = [&](int row) { return qobject_cast<QProgressBar *>(rows->cellWidget(row, 2))->value(); };
    while (clock.elapsed() < 20000 && !(stepOf(0) >= 3 && stepOf(1) >= 3 && stepOf(2) >= 3))
        QTest::qWait(20);
    child<QPushButton>("ButtonBatchStop")->click();
    EXPECT_FALSE(child<QPushButton>("ButtonBatchStop")->isEnabled());
    ASSERT_TRUE(done.wait(10000));

    const QByteArray plan = [&] {
        TProjectSettings s;
        auto table = std::make_unique<VariableTable>();
        fixture::mqttProject(s, *table, 40);
        return buildDownloadPlan(mqttShown(s), *table).bytes();
    }();
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(result(row).startsWith(u("已停止"))) << result(row).toStdString();
        // After the identity query, whole commands, each answered once, and far from all of them.
        const QByteArray all = sims.at(size_t(row))->log();
        ASSERT_TRUE(all.startsWith("AT+MINFO\r\n")) << all.toStdString();
        const QByteArray log = all.mid(qsizetype(std::strlen("AT+MINFO\r\n")));
        EXPECT_TRUE(log.endsWith("\r\n"));
        EXPECT_TRUE(plan.startsWith(log)) << log.toStdString();
        EXPECT_LT(log.count("\r\n"), 20);
        EXPECT_TRUE(result(row).contains(u("设备已收到 %1 条配置命令").arg(log.count("\r\n"))))
            << result(row).toStdString();
        // The bar says the same: the commands received of the download's.
        const auto *bar = qobject_cast<QProgressBar *>(rows->cellWidget(row, 2));
        EXPECT_EQ(bar->value(), log.count("\r\n"));
        EXPECT_EQ(bar->maximum(), plan.count("\r\n"));
    }
}

TEST_F(BatchWindow, AFailedRowIsColouredAndShowsItsWholeResult)
{
    startSims(1);
    // The second gateway refuses the long command with the server's settings.
    sims.push_back(std::make_unique<SimProcess>(
        QStringList{QStringLiteral("--config-mode"), QStringLiteral("--error-on"), QStringLiteral("DSCADDRV2")}));
    QString error;
    ASSERT_TRUE(sims.back()->start(&error)) << error.toStdString();
    makeWindow(3);
    window->resize(640, 480);
    for (const auto &sim : sims)
        typePort(sim->devicePath());
    QSignalSpy done(window.get(), &BatchDownloadWindow::finished);
    child<QPushButton>("ButtonBatchStart")->click();
    ASSERT_TRUE(done.wait(30000));
    QApplication::processEvents();

    auto *rows = child<QTableWidget>("TableBatchRows");
    ASSERT_EQ(rows->rowCount(), 2);
    const int failed = result(0).startsWith(u("失败")) ? 0 : 1;
    const int succeeded = 1 - failed;
    ASSERT_TRUE(result(failed).startsWith(u("失败"))) << result(failed).toStdString();
    ASSERT_TRUE(result(succeeded).startsWith(u("成功"))) << result(succeeded).toStdString();
    EXPECT_TRUE(result(failed).contains(QStringLiteral("AT+DSCADDRV2@"))) << result(failed).toStdString();
    // The failed row stands out from the others, in every column.
    for (int column : {0, 1, 3})
        EXPECT_NE(rows->item(failed, column)->background(), rows->item(succeeded, column)->background()) << column;
    // The result column takes the rest of the row, and the failed row is tall enough for its whole text.
    EXPECT_EQ(rows->columnViewportPosition(3) + rows->columnWidth(3), rows->viewport()->width());
    QStyleOptionViewItem option;
    option.initFrom(rows);
    option.rect = QRect(0, 0, rows->columnWidth(3), 0);
    const QModelIndex cell = rows->model()->index(failed, 3);
    const int needed = rows->itemDelegateForColumn(3)->sizeHint(option, cell).height();
    EXPECT_GE(rows->rowHeight(failed), needed);
    EXPECT_GT(rows->rowHeight(failed), rows->rowHeight(succeeded)); // wrapped over more lines at this width
}

TEST_F(BatchWindow, APortTheMainWindowHoldsIsOfferedToBeClosedThere)
{
    startSims(1);
    makeWindow(1);
    const QString port = sims.at(0)->devicePath();
    int released = 0;
    PortClaim gateway = PortRegistry::claim(port, PortUse::Gateway);
    ASSERT_TRUE(gateway.held());
    window->setGatewayPortRelease([&released, &gateway] {
        ++released;
        gateway.release();
    });
    typePort(port);

    // Kept open there: nothing starts, nothing is sent.
    ModalUi::setNextChoice(1);
    child<QPushButton>("ButtonBatchStart")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().first().icon, ModalUi::Icon::Question);
    EXPECT_EQ(ModalUi::shown().first().text,
              u("串口“%1”正由本程序的主窗口打开着。要在主窗口中关闭它，再开始批量下载吗？").arg(port));
    EXPECT_FALSE(window->running());
    EXPECT_EQ(released, 0);

    // Closed there: the run goes on.
    QSignalSpy done(window.get(), &BatchDownloadWindow::finished);
    ModalUi::setNextChoice(0);
    child<QPushButton>("ButtonBatchStart")->click();
    EXPECT_EQ(released, 1);
    ASSERT_TRUE(window->running());
    ASSERT_TRUE(done.wait(30000));
    EXPECT_TRUE(result(0).startsWith(u("成功"))) << result(0).toStdString();
}

TEST_F(BatchWindow, ProblemsAreShownBeforeAnythingIsSent)
{
    startSims(1);
    makeWindow(1);
    child<QPushButton>("ButtonBatchStart")->click(); // nothing checked
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().first().text, u("请勾选要下载的串口，或选择设备表。"));

    ModalUi::clearShown();
    typePort(sims.at(0)->devicePath());
    typePort(QStringLiteral("/dev/cloudcfg-none"));
    child<QPushButton>("ButtonBatchStart")->click();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().first().text, u("找不到串口“/dev/cloudcfg-none”"));
    EXPECT_FALSE(window->running());
    EXPECT_TRUE(sims.at(0)->log().isEmpty());
}

} // namespace
