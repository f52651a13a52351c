// The serial layer without a device: the parameter text and the texts of a failed opening.
#include "SerialErrors.h"
#include "TYbCommDevice.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialParams, FieldsTakeOverPortAndLine) {
    TYbCommDevice dev;
    EXPECT_EQ(dev.PortParams(), "COM2,115200,N,8,1");
    dev.setPortParams("COM3,9600,O,7,2");
    EXPECT_EQ(dev.PortParams(), "COM3,9600,O,7,2");
    EXPECT_EQ(dev.portName(), "COM3");
    EXPECT_EQ(dev.baudRate(), 9600);
    EXPECT_EQ(dev.parity(), QSerialPort::OddParity);
    EXPECT_EQ(dev.dataBits(), QSerialPort::Data7);
    EXPECT_EQ(dev.stopBits(), QSerialPort::TwoStop);
    dev.setPortParams("COM4,19200,E,8,1");
    EXPECT_EQ(dev.parity(), QSerialPort::EvenParity);
    // An empty parity field leaves the parity as it was.
    dev.setPortParams("COM4,19200,,8,1");
    EXPECT_EQ(dev.parity(), QSerialPort::EvenParity);
    // A path holding a comma stays whole: the line parameters are the last four fields.
    dev.setPortParams("/dev/serial/by-id/a,b,115200,N,8,1");
    EXPECT_EQ(dev.portName(), "/dev/serial/by-id/a,b");
    EXPECT_EQ(dev.baudRate(), 115200);
    EXPECT_EQ(dev.parity(), QSerialPort::NoParity);
    EXPECT_FALSE(dev.fGetActive());
}

TEST(SerialParams, BadTextRefusesToOpen) {
    const char *bad[] = {"COM3,9600,N,8", "COM3,fast,N,8,1", "COM3,9600,X,8,1", "COM3,9600,N,9,1", "COM3,9600,N,8,3"};
    for (const char *params : bad) {
        TYbCommDevice dev;
        dev.setPortParams(QString::fromLatin1(params));
        QString error;
        EXPECT_FALSE(dev.fSetActive(true, &error)) << params;
        EXPECT_FALSE(dev.fGetActive());
        EXPECT_TRUE(error.startsWith(QString::fromUtf8("串行口:“COM3”- 串行口参数无效"))) << error.toStdString();
    }
}

TEST(SerialParams, ClosedPortIgnoresIo) {
    TYbCommDevice dev;
    char buffer[8] = {};
    EXPECT_TRUE(dev.fSetActive(false));
    EXPECT_EQ(dev.Write("AT\r\n", 4), 0);
    EXPECT_EQ(dev.Read(buffer, 8), 0);
    dev.PurgeRead(false);
    EXPECT_FALSE(dev.fGetActive());
}

TEST(SerialOpenError, NamesThePortAndTheCause) {
    const QString head = QString::fromUtf8("串行口:“/dev/ttyUSB0”- 不能打开串行口");
    SerialOpenFailure f;
    f.portName = "/dev/ttyUSB0";

    f.error = QSerialPort::DeviceNotFoundError;
    EXPECT_EQ(serialOpenErrorText(f), head + QString::fromUtf8("（找不到该端口）"));

    f.error = QSerialPort::PermissionError;
    f.deviceAccessible = true;
    EXPECT_EQ(serialOpenErrorText(f), head + QString::fromUtf8("（端口已被其他程序占用）"));

    f.deviceAccessible = false;
    f.deviceGroup = "uucp";
    const QString denied = serialOpenErrorText(f);
    EXPECT_TRUE(denied.startsWith(head + QString::fromUtf8("（没有访问权限"))) << denied.toStdString();
#ifdef Q_OS_LINUX
    EXPECT_TRUE(denied.contains(QString::fromUtf8("“uucp”"))) << denied.toStdString();
    EXPECT_TRUE(denied.contains("dialout")) << denied.toStdString();
#endif

    f.error = QSerialPort::UnsupportedOperationError;
    f.systemText = "Invalid argument";
    EXPECT_EQ(serialOpenErrorText(f), head + QString::fromUtf8("（Invalid argument）"));
}

TEST(SerialOpenError, MissingPortFromTheDevice) {
    TYbCommDevice dev;
    dev.setPortParams("/dev/cloudcfg-no-such-port,9600,N,8,1");
    QString error;
    EXPECT_FALSE(dev.fSetActive(true, &error));
    EXPECT_FALSE(dev.fGetActive());
    EXPECT_EQ(error, QString::fromUtf8("串行口:“/dev/cloudcfg-no-such-port”- 不能打开串行口（找不到该端口）"));
}

TEST(SerialOpenError, ANameLongerThanTheSystemAllowsIsNotFoundRatherThanInUse)
{
    for (const QString &port :
         {QStringLiteral("/dev/") + QString(300, QLatin1Char('x')), QString(256, QLatin1Char('y'))}) {
        TYbCommDevice dev;
        dev.setPortParams(port + QStringLiteral(",9600,N,8,1"));
        QString error;
        EXPECT_FALSE(dev.fSetActive(true, &error));
        EXPECT_TRUE(error.endsWith(QString::fromUtf8("（找不到该端口）"))) << error.toStdString();
    }
}

} // namespace
