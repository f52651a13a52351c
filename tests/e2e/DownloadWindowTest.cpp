// The window's configuration download against cloudcfg-sim, in real time.
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "DocumentFixture.h"
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "OpenedSettings.h"
#include "RecordProof.h"
#include "RecordStore.h"
#include "SerialPortDevice.h"
#include "SettingsPage.h"
#include "SimProcess.h"
#include "Utf8.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList messages()
{
    QStringList out;
    for (const ModalUi::Shown &s : ModalUi::shown())
        out << s.text;
    return out;
}

class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        window.show();
    }
    void TearDown() override { ModalUi::clearShown(); }

    // Puts a project into the window the way opening its file does.
    void load(const TProjectSettings &s, const VariableTable &t)
    {
        setUpProject(state, [&](ProjectState &p) {
            p.Settings = s;
            p.Table = t;
        });
    }

    // Starts the simulated gateway in configuration mode with extra options and loads the worked example.
    void startWithWorkedExample(SimProcess &sim)
    {
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        TProjectSettings s;
        VariableTable t;
        fixture::workedExample(s, t);
        load(s, t);
    }

    bool openPort(const SimProcess &sim)
    {
        portBox()->setEditText(sim.devicePath());
        openButton()->click();
        return waitUntil([this] { return !panel()->isBusy(); }) && panel()->isPortOpen();
    }

    // Runs the download while sampling the bar every 20 ms.
    void download()
    {
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [this] {
            if (downloadBar()->isVisible())
                samples.append(downloadBar()->value());
        });
        sampler.start(20);
        control<QPushButton>(&window, "ButtonDownload")->click();
        ASSERT_TRUE(waitUntil([this] { return !panel()->isBusy(); }));
    }

    QPushButton *openButton() const { return control<QPushButton>(&window, "ButtonOpen"); }
    DevicePanel *panel() const { return control<DevicePanel>(&window, "DevicePanel"); }
    QComboBox *portBox() const { return control<QComboBox>(&window, "ComboBoxDownCom"); }
    QProgressBar *downloadBar() const { return control<QProgressBar>(&window, "ProgressBar1"); }

    ProjectDocument state;
    MainWindow window{state};
    QList<int> samples; // bar positions seen while it was visible
};

TEST_F(DownloadWindow, TheGatewayReceivesExactlyThePlanAndTheBarAdvances)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim)) << messages().join('\n').toStdString();

    download();

    EXPECT_EQ(messages(), QStringList{u("下载成功！")});
    EXPECT_FALSE(downloadBar()->isVisible());
    // The gateway is asked who it is (for the provisioning record), then receives the plan.
    EXPECT_EQ(sim.log().toStdString(), "AT+MINFO\r\n" + fixture::WorkedExampleBytes.toStdString());
    // The bar repainted on its way: several positions were seen, never going back, ending at 88.
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    EXPECT_GE(QSet<int>(samples.begin(), samples.end()).size(), 4) << samples.size();
    EXPECT_LE(samples.last(), 88);
    EXPECT_TRUE(panel()->isPortOpen()); // the port stays open
    EXPECT_FALSE(control<DevicePanel>(&window, "DevicePanel")->isBusy());
}

// The settings page puts each edit into the project as it is typed: a download started by its key while the
// focus is still in an edit sends what the edits show, with no collecting of the controls before it.
TEST_F(DownloadWindow, F5RightAfterTypingDownloadsTheValuesTyped)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    TProjectSettings s;
    VariableTable t;
    fixture::mqttProject(s, t, 1);
    load(s, t);
    ASSERT_TRUE(openPort(sim)) << messages().join('\n').toStdString();

    auto *clientId = control<QLineEdit>(&window, "EditClientIDMQTT");
    clientId->selectAll();
    QTest::keyClicks(clientId, QStringLiteral("typed-9"));
    auto *baud = control<QComboBox>(&window, "ComboBoxBaud");
    baud->setCurrentIndex(baud->findText(QStringLiteral("19200")));
    auto *period = control<QSpinBox>(&window, "RzSpinEdit1");
    period->setFocus();
    QTest::keyClick(period, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(period, QStringLiteral("77"));
    ASSERT_EQ(period->text(), QStringLiteral("77"));
    control<QAction>(&window, "DownloadShortcut")->trigger();
    ASSERT_TRUE(waitUntil([this] { return !panel()->isBusy(); }));

    EXPECT_EQ(messages(), QStringList{u("下载成功！")});
    const QByteArray sent = sim.log();
    EXPECT_TRUE(sent.contains("AT+DTUID@typed-9\r\n")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("AT+UARTCFG@19200,8,0,1,")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("AT+HEARTIME@77\r\n")) << sent.toStdString();
}

TEST_F(DownloadWindow, AnErrorOnTheThirdEntryStopsTheDownloadThere)
{
    SimProcess sim(
        {QStringLiteral("--config-mode"), QStringLiteral("--error-on"), QStringLiteral("^AT\\+SET3X@.*,AI1,")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim));

    download();

    ASSERT_EQ(messages().size(), 1);
    // "下载失败！" stays the first line; the failed step follows.
    EXPECT_TRUE(
        messages().first().startsWith(u("下载失败！\n失败的命令：AT+SET3X@2,4,100,1,1,AI1,1,1（第3个变量“AI1”）")))
        << messages().first().toStdString();
    EXPECT_FALSE(downloadBar()->isVisible());
    const QByteArray third = "AT+SET3X@2,4,100,1,1,AI1,1,1\r\n";
    const qsizetype upTo = fixture::WorkedExampleBytes.indexOf(third);
    ASSERT_GT(upTo, 0);
    EXPECT_EQ(sim.log().toStdString(),
              ("AT+MINFO\r\n" + fixture::WorkedExampleBytes.left(upTo) + third + third + third).toStdString());
    ASSERT_FALSE(samples.isEmpty());
    EXPECT_EQ(samples.last(), 77); // the step before the third entry, nothing after
}

TEST_F(DownloadWindow, ASlowDownloadStartedByF5OnTheVariablePageShowsItsBarAndStopOnEitherPage)
{
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("300")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim)) << messages().join('\n').toStdString();
    auto *pages = control<QTabWidget>(&window, "PageControl1");
    QPushButton *stop = control<QPushButton>(&window, "ButtonStop");
    pages->setCurrentIndex(0);

    control<QAction>(&window, "DownloadShortcut")->trigger();
    ASSERT_TRUE(panel()->isDownloading());
    // The window goes on taking input: the bar moves and stop is at hand on the page that started it ...
    ASSERT_TRUE(waitUntil([this] { return downloadBar()->value() > 0; }));
    EXPECT_TRUE(downloadBar()->isVisible());
    EXPECT_TRUE(stop->isVisible());
    // ... and on the other page, where the pages switch as always.
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_TRUE(downloadBar()->isVisible());
    EXPECT_TRUE(stop->isVisible());
    const int before = downloadBar()->value();
    ASSERT_TRUE(waitUntil([&] { return downloadBar()->value() > before; }));
    pages->setCurrentIndex(0);
    EXPECT_TRUE(stop->isVisible());
    // A second download asked for meanwhile is refused, not queued.
    control<QAction>(&window, "DownloadShortcut")->trigger();
    EXPECT_EQ(control<QLabel>(&window, "LabelReplyNote")->text(), u("另一个命令正在执行，请等它结束后再发送。"));

    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !panel()->isBusy(); }));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(u("下载已停止："))) << messages().first().toStdString();
    EXPECT_FALSE(downloadBar()->isVisible());
    EXPECT_FALSE(stop->isVisible());
    // The gateway got the identity query and a beginning of the plan, each command once, and nothing of a
    // second download.
    const QByteArray whole = "AT+MINFO\r\n" + fixture::WorkedExampleBytes;
    EXPECT_TRUE(whole.startsWith(sim.log())) << sim.log().toStdString();
    EXPECT_LT(sim.log().size(), whole.size());
}

TEST_F(DownloadWindow, NothingIsSentWithThePortClosedOrAProjectWithoutACommandForm)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));

    download();
    EXPECT_EQ(messages(), QStringList{u("请先打开串口！")});
    EXPECT_TRUE(samples.isEmpty());

    // The protocol box without a selected item (as after typing into it).
    ASSERT_TRUE(openPort(sim));
    ModalUi::clearShown();
    control<QComboBox>(&window, "ComboBoxNetChOneNETProt")->setCurrentIndex(-1);
    download();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), u("云平台协议无效（65535），请先选择协议，再下载配置！"));
    EXPECT_TRUE(samples.isEmpty());

    // A damaged entry.
    ModalUi::clearShown();
    control<QComboBox>(&window, "ComboBoxNetChOneNETProt")->setCurrentIndex(1);
    editTable(state, [](VariableTable &table) { table.Entries[3].setRegisterType(5); });
    download();
    EXPECT_EQ(messages(), QStringList{u("第4个变量“Temp”的寄存器类型无效（5），请修改后再下载配置！")});
    EXPECT_TRUE(samples.isEmpty());
    EXPECT_FALSE(downloadBar()->isVisible());

    QApplication::processEvents();
    EXPECT_EQ(sim.log(), QByteArray());
}

TEST_F(DownloadWindow, ATableWithProblemsIsSentOnlyWhenTheQuestionIsAnsweredSo)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim));
    // The float's second register would be 65536: an error.
    editTable(state, [](VariableTable &table) { table.Entries[3].setRegisterAddress(65535); });
    const QByteArray expected =
        QByteArray("AT+MINFO\r\n" + fixture::WorkedExampleBytes).replace("AT+SET4X@2,3,200,", "AT+SET4X@2,3,65535,");

    ModalUi::clearShown();
    download(); // the question gets no answer: cancelled
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).buttons, (QStringList{u("仍然下载"), u("取消")}));
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(u("第4个变量“Temp”"))) << messages().join('\n').toStdString();
    EXPECT_TRUE(samples.isEmpty());
    QApplication::processEvents();
    EXPECT_EQ(sim.log(), QByteArray());

    ModalUi::clearShown();
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    download();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().last(), u("下载成功！"));
    EXPECT_EQ(sim.log().toStdString(), expected.toStdString());
    EXPECT_FALSE(control<DevicePanel>(&window, "DevicePanel")->isBusy());
}

TEST_F(DownloadWindow, TheDownloadIsRecordedWithTheDevicesIdentity)
{
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim));
    state.setPath(QStringLiteral("/site/cabinet.cloudv2"));

    download();

    EXPECT_EQ(messages(), QStringList{u("下载成功！")});
    RecordStore store(configuredRecordLocation());
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    const QList<DownloadRecord> records = store.list({}, &error).value_or(QList<DownloadRecord>{});
    ASSERT_EQ(records.size(), 1) << error.toStdString();
    EXPECT_EQ(records.at(0).port, sim.devicePath());
    EXPECT_EQ(records.at(0).project, state.path());
    EXPECT_EQ(records.at(0).result, RecordResult::Succeeded);
    EXPECT_TRUE(records.at(0).device.value_or(QString()).startsWith(u("+MINFO: cloudcfg-sim")));
    const std::optional<recordproof::Proof> proof = recordproof::parse(records.at(0).proof);
    ASSERT_TRUE(proof) << records.at(0).proof.toStdString();
    EXPECT_TRUE(recordproof::matches(*proof, fixture::WorkedExampleBytes));
}

TEST_F(DownloadWindow, ARecordThatCannotBeWrittenIsSaidAfterTheOutcome)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setConfiguredRecordLocation(blocker.fileName() + QStringLiteral("/records.sqlite"));
    SimProcess sim({QStringLiteral("--config-mode")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim));

    download();

    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(u("下载成功！\n\n下载记录未能写入"))) << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains(u("本地队列"))) << messages().first().toStdString();
}

} // namespace

TEST_F(DownloadWindow, ClosingDuringADownloadClosesOnceTheCommandInFlightHasEnded)
{
    SimProcess sim({QStringLiteral("--config-mode"), QStringLiteral("--latency"), QStringLiteral("300")});
    ASSERT_NO_FATAL_FAILURE(startWithWorkedExample(sim));
    ASSERT_TRUE(openPort(sim)) << messages().join('\n').toStdString();
    control<QPushButton>(&window, "ButtonDownload")->click();
    ASSERT_TRUE(panel()->isDownloading());
    ASSERT_TRUE(waitUntil([this] { return downloadBar()->value() > 0; }));
    ModalUi::clearShown();
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    EXPECT_FALSE(window.close()); // not at once: the command in flight ends first
    // ... and then without a message waiting for OK: the window is gone.
    ASSERT_TRUE(waitUntil([this] { return !window.isVisible(); }));
    EXPECT_FALSE(panel()->isBusy());
    EXPECT_EQ(messages(), QStringList{u("正在下载配置。停止下载，并在当前命令完成后关闭窗口吗？")});
    // The download was recorded as stopped all the same.
    RecordStore store(configuredRecordLocation());
    QString error;
    ASSERT_TRUE(store.open(&error)) << error.toStdString();
    const std::optional<QList<DownloadRecord>> records = store.list({}, &error);
    ASSERT_TRUE(records.has_value()) << error.toStdString();
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->first().result, RecordResult::Stopped);
}
