// The main window's port controls and device commands against cloudcfg-sim, in real time.
#include "ModalUi.h"
#include "PortList.h"
#include "SimProcess.h"
#include "TFormMain.h"
#include "SerialPortDevice.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

QStringList messages() {
    QStringList out;
    for (const ModalUi::Shown &s : ModalUi::shown())
        out << s.text;
    return out;
}

// Runs the event loop until cond holds or ms pass.
template <typename Cond> bool waitFor(Cond cond, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return cond();
}

class DeviceWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ModalUi::clearShown();
        window.show();
    }
    void TearDown() override { ModalUi::clearShown(); }

    void openTyped(const QString &path) {
        window.ComboBoxDownCom->setEditText(path);
        window.ButtonOpenClick();
        window.Timer1Timer();
    }

    ProjectState state;
    TFormMain window{state};
};

TEST_F(DeviceWindow, TypedPathOpensAndTheCommandsTalkToTheGateway) {
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    openTyped(sim.devicePath());
    ASSERT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    ASSERT_TRUE(window.YbCommDevice1->isOpen());
    EXPECT_EQ(window.YbCommDevice1->line(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_EQ(window.ButtonOpen->text(), u("关闭串口"));

    window.Button1Click();
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});

    window.ButtonReadVerClick();
    EXPECT_TRUE(window.RichEdit1->toPlainText().startsWith("+MINFO:")) << window.RichEdit1->toPlainText().toStdString();
    window.ButtonReadStrongClick();
    EXPECT_EQ(window.RichEdit1->toPlainText().remove('\r'), "+CSQ: 24,99\nOK\n");
    window.Button2Click();
    EXPECT_EQ(window.RichEdit1->toPlainText().remove('\r'), "OK\n");
    // Back in normal mode the gateway says nothing: the query empties the box.
    window.ButtonReadStrongClick();
    EXPECT_EQ(window.RichEdit1->toPlainText(), "");
    EXPECT_EQ(messages().size(), 1);

    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+MINFO\r\nAT+CSQ?\r\nAT+REBOOT\r\nAT+CSQ?\r\n"));

    // The button closes the port; the caption follows on the next tick.
    window.ButtonOpenClick();
    EXPECT_FALSE(window.YbCommDevice1->isOpen());
    EXPECT_TRUE(waitFor([&] { return window.ButtonOpen->text() == u("打开串口"); }, 1000));
}

TEST_F(DeviceWindow, PulledDeviceClosesThePortAndTheCaptionFollows) {
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_EQ(window.ButtonOpen->text(), u("关闭串口"));

    sim.kill();
    EXPECT_TRUE(waitFor([&] { return window.ButtonOpen->text() == u("打开串口"); }, 2000));
    EXPECT_FALSE(window.YbCommDevice1->isOpen());
    EXPECT_TRUE(messages().isEmpty());

    // Commands now find the port closed.
    window.ButtonReadVerClick();
    EXPECT_EQ(messages(), QStringList{u("请先打开串口！")});
}

TEST_F(DeviceWindow, CommandsNeedAnOpenPort) {
    window.RichEdit1->setPlainText("kept");
    window.Button1Click();
    window.Button2Click();
    window.ButtonReadVerClick();
    window.ButtonReadStrongClick();
    EXPECT_EQ(messages(), QStringList(4, u("请先打开串口！")));
    EXPECT_EQ(window.RichEdit1->toPlainText(), "kept");
}

TEST_F(DeviceWindow, OpeningNeedsAPortAndReportsFailures) {
    window.ComboBoxDownCom->setEditText(QString());
    window.ButtonOpenClick();
    EXPECT_EQ(messages(), QStringList{u("请先选择串口！")});

    ModalUi::clearShown();
    openTyped("/dev/cloudcfg-no-such-port");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(u("串行口:“/dev/cloudcfg-no-such-port”- 不能打开串行口")))
        << messages()[0].toStdString();
    EXPECT_FALSE(window.YbCommDevice1->isOpen());
    EXPECT_EQ(window.ButtonOpen->text(), u("打开串口"));
}

TEST_F(DeviceWindow, ChangingTheBoxClosesButRebuildingTheListDoesNot) {
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    openTyped(sim.devicePath());
    ASSERT_TRUE(window.YbCommDevice1->isOpen());

    window.ComboBoxDownComDropDown();
    EXPECT_TRUE(window.YbCommDevice1->isOpen());
    EXPECT_EQ(window.ComboBoxDownCom->currentIndex(), -1);
    EXPECT_EQ(window.ComboBoxDownCom->currentText(), "");
    const QList<PortEntry> ports = enumeratePorts();
    ASSERT_EQ(window.ComboBoxDownCom->count(), ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(window.ComboBoxDownCom->itemText(i), portLabel(ports[i]));
        EXPECT_EQ(window.ComboBoxDownCom->itemData(i).toString(), ports[i].portName);
    }
    window.Timer1Timer();
    EXPECT_EQ(window.ButtonOpen->text(), u("关闭串口"));

    window.ComboBoxDownCom->setEditText("other");
    EXPECT_FALSE(window.YbCommDevice1->isOpen());
    window.Timer1Timer();
    EXPECT_EQ(window.ButtonOpen->text(), u("打开串口"));
}

TEST_F(DeviceWindow, OddParityOfTheProjectOpensWithO) {
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    window.ComboBoxCheck->setCurrentIndex(1);
    openTyped(sim.devicePath());
    EXPECT_EQ(window.YbCommDevice1->line(),
              (SerialLine{sim.devicePath(), 9600, QSerialPort::OddParity, QSerialPort::Data8, QSerialPort::OneStop}));
    EXPECT_TRUE(window.YbCommDevice1->isOpen());
}

TEST_F(DeviceWindow, WhileACommandWaitsTheWindowRepaintsButCannotCloseOrStartAnother) {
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
            busySeen = window.DeviceBusy;
            closeRefused = !window.close();
            window.Button1Click(); // a second command inside the first does nothing
            window.ButtonReadStrongClick();
        }
    });
    ticker.start();
    window.Button1Click();
    ticker.stop();

    EXPECT_GE(ticks, 5); // timers ran during the waits of about 600 ms
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(closeRefused);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.DeviceBusy);
    EXPECT_EQ(messages(), QStringList{u("成功进入配置模式！")});
    EXPECT_EQ(sim.log(), QByteArray("+++++\n"));

    // The restart's wait processes everything, but still starts no second command.
    ticks = 0;
    ticker.start();
    window.Button2Click();
    ticker.stop();
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(closeRefused);
    EXPECT_EQ(sim.log(), QByteArray("+++++\nAT+REBOOT\r\n"));
    EXPECT_TRUE(window.close()); // idle again: the window closes
}

} // namespace
