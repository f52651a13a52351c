// The main window's port controls and device commands against cloudcfg-sim, in real time.
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "LastUsed.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "PortList.h"
#include "SerialPortDevice.h"
#include "SimProcess.h"
#include "Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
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
        openButton()->click();
        QMetaObject::invokeMethod(control<QTimer>(&window, "Timer1"), "timeout");
    }

    QPushButton *openButton() const { return control<QPushButton>(&window, "ButtonOpen"); }
    SerialPortDevice *device() const { return control<SerialPortDevice>(&window, "YbCommDevice1"); }
    QTextEdit *replyBox() const { return control<QTextEdit>(&window, "RichEdit1"); }
    QComboBox *portBox() const { return control<QComboBox>(&window, "ComboBoxDownCom"); }

    ProjectState state;
    MainWindow window{state};
};

TEST_F(DeviceWindow, TypedPathOpensAndTheCommandsTalkToTheGateway)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    openTyped(sim.devicePath());
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    ASSERT_TRUE(device()->isOpen());
    EXPECT_EQ(device()->line(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_EQ(openButton()->text(), u("关闭串口"));

    control<QPushButton>(&window, "Button1")->click();
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});

    control<QPushButton>(&window, "ButtonReadVer")->click();
    EXPECT_TRUE(replyBox()->toPlainText().startsWith("+MINFO:")) << replyBox()->toPlainText().toStdString();
    control<QPushButton>(&window, "ButtonReadStrong")->click();
    EXPECT_EQ(replyBox()->toPlainText().remove('\r'), "+CSQ: 24,99\nOK\n");
    control<QPushButton>(&window, "Button2")->click();
    EXPECT_EQ(replyBox()->toPlainText().remove('\r'), "OK\n");
    // Back in normal mode the gateway says nothing: the query empties the box.
    control<QPushButton>(&window, "ButtonReadStrong")->click();
    EXPECT_EQ(replyBox()->toPlainText(), "");
    EXPECT_EQ(messages().size(), 1);

    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+MINFO\r\nAT+CSQ?\r\nAT+REBOOT\r\nAT+CSQ?\r\n"));

    // The button closes the port; the caption follows on the next tick.
    openButton()->click();
    EXPECT_FALSE(device()->isOpen());
    EXPECT_TRUE(waitFor([&] { return openButton()->text() == u("打开串口"); }, 1000));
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
    EXPECT_FALSE(device()->isOpen());
    EXPECT_TRUE(messages().isEmpty());

    // Commands now find the port closed.
    control<QPushButton>(&window, "ButtonReadVer")->click();
    EXPECT_EQ(messages(), QStringList{u("请先打开串口！")});
}

TEST_F(DeviceWindow, CommandsNeedAnOpenPort)
{
    replyBox()->setPlainText("kept");
    control<QPushButton>(&window, "Button1")->click();
    control<QPushButton>(&window, "Button2")->click();
    control<QPushButton>(&window, "ButtonReadVer")->click();
    control<QPushButton>(&window, "ButtonReadStrong")->click();
    EXPECT_EQ(messages(), QStringList(4, u("请先打开串口！")));
    EXPECT_EQ(replyBox()->toPlainText(), "kept");
}

TEST_F(DeviceWindow, OpeningNeedsAPortAndReportsFailures)
{
    portBox()->setEditText(QString());
    openButton()->click();
    EXPECT_EQ(messages(), QStringList{u("请先选择串口！")});

    ModalUi::clearShown();
    openTyped("/dev/cloudcfg-no-such-port");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(u("串行口:“/dev/cloudcfg-no-such-port”- 不能打开串行口")))
        << messages()[0].toStdString();
    EXPECT_FALSE(device()->isOpen());
    EXPECT_EQ(openButton()->text(), u("打开串口"));
}

TEST_F(DeviceWindow, ChangingTheBoxClosesButRebuildingTheListDoesNot)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_TRUE(device()->isOpen());

    portBox()->showPopup(); // the list is built anew as it drops down
    portBox()->hidePopup();
    EXPECT_TRUE(device()->isOpen());
    EXPECT_EQ(portBox()->currentIndex(), -1);
    EXPECT_EQ(portBox()->currentText(), "");
    const QList<PortEntry> ports = enumeratePorts();
    ASSERT_EQ(portBox()->count(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(portBox()->itemText(i), portLabel(ports[i]));
        EXPECT_EQ(portBox()->itemData(i).toString(), ports[i].portName);
    }
    QMetaObject::invokeMethod(control<QTimer>(&window, "Timer1"), "timeout");
    EXPECT_EQ(openButton()->text(), u("关闭串口"));

    portBox()->setEditText("other");
    EXPECT_FALSE(device()->isOpen());
    QMetaObject::invokeMethod(control<QTimer>(&window, "Timer1"), "timeout");
    EXPECT_EQ(openButton()->text(), u("打开串口"));
}

TEST_F(DeviceWindow, OddParityOfTheProjectOpensWithO)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    control<QComboBox>(&window, "ComboBoxCheck")->setCurrentIndex(1);
    openTyped(sim.devicePath());
    EXPECT_EQ(device()->line(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::OddParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_TRUE(device()->isOpen());
}

TEST_F(DeviceWindow, WhileACommandWaitsTheWindowRepaintsButCannotCloseOrStartAnother)
{
    SimProcess sim({QStringLiteral("--latency"), QStringLiteral("500")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());

    int ticks = 0;
    bool busySeen = false;
    bool closeRefused = false;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 2) {
            busySeen = control<DevicePanel>(&window, "DevicePanel")->isBusy();
            closeRefused = !window.close();
            control<QPushButton>(&window, "Button1")->click(); // a second command inside the first does nothing
            control<QPushButton>(&window, "ButtonReadStrong")->click();
        }
    });
    ticker.start();
    control<QPushButton>(&window, "Button1")->click();
    ticker.stop();

    EXPECT_GE(ticks, 5); // timers ran during the waits of about 600 ms
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(control<DevicePanel>(&window, "DevicePanel")->isBusy());
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});
    EXPECT_EQ(sim.log(), QByteArray("+++++\n"));

    // The restart's wait processes everything, but still starts no second command.
    ticks = 0;
    ticker.start();
    control<QPushButton>(&window, "Button2")->click();
    ticker.stop();
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+REBOOT\r\n"));
    EXPECT_TRUE(window.close()); // idle again: the window closes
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
    ASSERT_TRUE(device()->isOpen());

    ProjectState nextState;
    MainWindow next(nextState);
    EXPECT_EQ(control<QComboBox>(&next, "ComboBoxDownCom")->currentText(), sim.devicePath());
}

} // namespace
