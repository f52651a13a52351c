// The main window's port controls and device commands against cloudcfg-sim, in real time.
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "LastUsed.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "PortList.h"
#include "ProjectDocument.h"
#include "SimProcess.h"
#include "Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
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

// Runs the event loop until cond holds or ms pass.
template <typename Cond> bool waitFor(Cond cond, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

class DeviceWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        window.show();
    }
    void TearDown() override { ModalUi::clearShown(); }

    void openTyped(const QString &path)
    {
        portBox()->setEditText(path);
        click("ButtonOpen");
    }

    // Clicks the button and lets the window run until the device command it started has ended.
    void click(const char *button)
    {
        control<QPushButton>(&window, button)->click();
        ASSERT_TRUE(waitFor([this] { return !panel()->isBusy(); }, 10000));
    }

    QPushButton *openButton() const { return control<QPushButton>(&window, "ButtonOpen"); }
    DevicePanel *panel() const { return control<DevicePanel>(&window, "DevicePanel"); }
    QTextEdit *replyBox() const { return control<QTextEdit>(&window, "RichEdit1"); }
    QComboBox *portBox() const { return control<QComboBox>(&window, "ComboBoxDownCom"); }

    ProjectDocument state;
    MainWindow window{state};
};

TEST_F(DeviceWindow, TypedPathOpensAndTheCommandsTalkToTheGateway)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    openTyped(sim.devicePath());
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    ASSERT_TRUE(panel()->isPortOpen());
    EXPECT_EQ(panel()->openedLine(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_EQ(openButton()->text(), u("关闭串口"));

    click("Button1");
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});

    click("ButtonReadVer");
    EXPECT_TRUE(replyBox()->toPlainText().startsWith("+MINFO:")) << replyBox()->toPlainText().toStdString();
    click("ButtonReadStrong");
    EXPECT_EQ(replyBox()->toPlainText().remove('\r'), "+CSQ: 24,99\nOK\n");
    click("Button2");
    EXPECT_EQ(replyBox()->toPlainText().remove('\r'), "OK\n");
    // Back in normal mode the gateway says nothing: the query empties the box.
    click("ButtonReadStrong");
    EXPECT_EQ(replyBox()->toPlainText(), "");
    EXPECT_EQ(messages().size(), 1);

    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+MINFO\r\nAT+CSQ?\r\nAT+REBOOT\r\nAT+CSQ?\r\n"));

    // The button closes the port; the caption follows.
    openButton()->click();
    EXPECT_TRUE(waitFor([&] { return openButton()->text() == u("打开串口"); }, 1000));
    EXPECT_FALSE(panel()->isPortOpen());
}

TEST_F(DeviceWindow, PulledDeviceClosesThePortAndTheCaptionFollows)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_EQ(openButton()->text(), u("关闭串口"));

    sim.kill();
    EXPECT_TRUE(waitFor([&] { return openButton()->text() == u("打开串口"); }, 2000));
    EXPECT_FALSE(panel()->isPortOpen());
    EXPECT_TRUE(messages().isEmpty());

    // Commands now find the port closed.
    click("ButtonReadVer");
    EXPECT_EQ(messages(), QStringList{u("请先打开串口！")});
}

TEST_F(DeviceWindow, CommandsNeedAnOpenPort)
{
    replyBox()->setPlainText("kept");
    click("Button1");
    click("Button2");
    click("ButtonReadVer");
    click("ButtonReadStrong");
    EXPECT_EQ(messages(), QStringList(4, u("请先打开串口！")));
    EXPECT_EQ(replyBox()->toPlainText(), "kept");
}

TEST_F(DeviceWindow, OpeningNeedsAPortAndReportsFailures)
{
    portBox()->setEditText(QString());
    click("ButtonOpen");
    EXPECT_EQ(messages(), QStringList{u("请先选择串口！")});

    ModalUi::clearShown();
    openTyped("/dev/cloudcfg-no-such-port");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(u("串行口:“/dev/cloudcfg-no-such-port”- 不能打开串行口")))
        << messages()[0].toStdString();
    EXPECT_FALSE(panel()->isPortOpen());
    EXPECT_EQ(openButton()->text(), u("打开串口"));
}

TEST_F(DeviceWindow, ChangingTheBoxClosesButRebuildingTheListDoesNot)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_TRUE(panel()->isPortOpen());

    portBox()->showPopup(); // the list is built anew as it drops down
    portBox()->hidePopup();
    EXPECT_TRUE(panel()->isPortOpen());
    EXPECT_EQ(portBox()->currentIndex(), -1);
    EXPECT_EQ(portBox()->currentText(), "");
    const QList<PortEntry> ports = enumeratePorts();
    ASSERT_EQ(portBox()->count(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(portBox()->itemText(i), portLabel(ports[i]));
        EXPECT_EQ(portBox()->itemData(i).toString(), ports[i].portName);
    }
    EXPECT_EQ(openButton()->text(), u("关闭串口"));

    portBox()->setEditText("other");
    EXPECT_TRUE(waitFor([&] { return !panel()->isPortOpen(); }, 2000));
    EXPECT_EQ(openButton()->text(), u("打开串口"));
}

TEST_F(DeviceWindow, OddParityOfTheProjectOpensWithO)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    control<QComboBox>(&window, "ComboBoxCheck")->setCurrentIndex(1);
    openTyped(sim.devicePath());
    EXPECT_EQ(panel()->openedLine(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::OddParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_TRUE(panel()->isPortOpen());
}

TEST_F(DeviceWindow, WhileACommandWaitsTheWindowTakesInputRefusesASecondAndClosesOnlyAfterIt)
{
    SimProcess sim({QStringLiteral("--latency"), QStringLiteral("500")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_TRUE(panel()->isPortOpen());

    control<QPushButton>(&window, "Button1")->click();
    ASSERT_TRUE(panel()->isBusy()); // the click returned at once: the device answers on the session's thread

    // The window takes input meanwhile: pages can be switched and a second command is refused, not queued.
    auto *pages = control<QTabWidget>(&window, "PageControl1");
    pages->setCurrentIndex(0);
    EXPECT_EQ(pages->currentIndex(), 0);
    control<QPushButton>(&window, "ButtonReadStrong")->click();
    EXPECT_EQ(control<QLabel>(&window, "LabelReplyNote")->text(), u("另一个命令正在执行，请等它结束后再发送。"));

    // Closing asks; "No" keeps the window and the command runs on.
    EXPECT_FALSE(window.close());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(), u("正在与设备通讯。在当前命令完成后关闭窗口吗？"));
    EXPECT_TRUE(window.isVisible());

    ASSERT_TRUE(waitFor([this] { return !panel()->isBusy(); }, 10000));
    EXPECT_EQ(messages().last(), u("成功进入配置模式！"));
    EXPECT_EQ(sim.log(), QByteArray("+++++\n"));
    // The refusal spoke of the command that has now ended: it goes with it.
    EXPECT_TRUE(control<QLabel>(&window, "LabelReplyNote")->text().isEmpty());

    // "Yes" closes the window once the command in flight has answered, not before.
    control<QPushButton>(&window, "Button2")->click();
    ModalUi::setNextAnswer(ModalUi::Button::Yes);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(waitFor([this] { return !window.isVisible(); }, 10000));
    EXPECT_FALSE(panel()->isBusy());
    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+REBOOT\r\n"));
}

} // namespace

namespace {

TEST_F(DeviceWindow, TheOpenedPortIsOfferedAtTheNextStart)
{
    // A port that does not open is not remembered.
    openTyped(QStringLiteral("/dev/cloudcfg-no-such-port"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(LastUsed::port().isEmpty());

    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_TRUE(panel()->isPortOpen());

    ProjectDocument nextState;
    MainWindow next(nextState);
    EXPECT_EQ(control<QComboBox>(&next, "ComboBoxDownCom")->currentText(), sim.devicePath());
}

} // namespace
