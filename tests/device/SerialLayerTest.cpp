// The serial layer without a device: the line from its texts and the texts of a failed opening.
#include "SerialErrors.h"
#include "SerialLine.h"
#include "SerialPortDevice.h"

#include <gtest/gtest.h>

namespace {

// A line that fails to parse becomes one whose port is "invalid", so a bad parse fails the test on
// a compared field rather than on reading an empty optional.
SerialLine lineFrom(const char *port, const char *baud, const char *parity, const char *data, const char *stop,
                    QString *error = nullptr)
{
    return serialLineFromTexts(QString::fromLatin1(port), QString::fromLatin1(baud), QString::fromLatin1(parity),
                               QString::fromLatin1(data), QString::fromLatin1(stop), error)
        .value_or(SerialLine{QStringLiteral("invalid")});
}

// The PLC's line straight from the stored word: the items its boxes show, the parity as the word stores it.
TEST(PlcSerialLine, IsTheLineTheWordNames)
{
    const struct {
        quint16 word;
        qint32 baud;
        std::optional<QSerialPort::Parity> parity;
        QSerialPort::DataBits data;
        QSerialPort::StopBits stop;
    } cases[] = {
        {0x0810, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {0x2419, 115200, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::TwoStop},
        {0x1404, 38400, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::OneStop},
        {0x1C10, 57600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {0x1010, 19200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        // A code that names no rate and indexes beyond the items: the boxes' initial items; parity 3 keeps
        // the port's own.
        {0xFC3E, 9600, std::nullopt, QSerialPort::Data8, QSerialPort::OneStop},
    };
    // The word is traced so a failing row can be told apart; the null error pointer shows the
    // parse needs no place to write an error.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        // The parity is compared as an optional: nullopt means the port keeps its own parity
        // rather than being set to none.
        const std::optional<SerialLine> line = plcSerialLine(QStringLiteral("COM4"), c.word, nullptr);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->port, QStringLiteral("COM4"));
        EXPECT_EQ(line->baud, c.baud);
        EXPECT_EQ(line->parity, c.parity);
        EXPECT_EQ(line->dataBits, c.data);
        EXPECT_EQ(line->stopBits, c.stop);
    }
}

TEST(SerialLineTexts, FieldsTakeOverPortAndLine)
{
    SerialPortDevice dev;
    // A new device's line is the default SerialLine, whose baud is 115200.
    EXPECT_EQ(dev.line(), SerialLine{});
    EXPECT_EQ(dev.line().baud, 115200);
    // Parity is given by the letters N, E and O, and stop bits by "1", "1.5" and "2".
    const SerialLine line = lineFrom("COM3", "9600", "O", "7", "2");
    EXPECT_EQ(line.port, "COM3");
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.parity, QSerialPort::OddParity);
    EXPECT_EQ(line.dataBits, QSerialPort::Data7);
    EXPECT_EQ(line.stopBits, QSerialPort::TwoStop);
    EXPECT_EQ(lineFrom("COM4", "19200", "E", "8", "1").parity, QSerialPort::EvenParity);
    EXPECT_EQ(lineFrom("COM4", "19200", "N", "8", "1.5").stopBits, QSerialPort::OneAndHalfStop);
    // An empty parity field leaves the parity as the port had it.
    EXPECT_EQ(lineFrom("COM4", "19200", "", "8", "1").parity, std::nullopt);
    // A path holding a comma stays whole.
    EXPECT_EQ(lineFrom("/dev/serial/by-id/a,b", "115200", "N", "8", "1").port, "/dev/serial/by-id/a,b");
    // Parsing texts into a line never opens the device.
    EXPECT_FALSE(dev.isOpen());
}

TEST(SerialLineTexts, BadFieldsAreNamed)
{
    struct Case {
        const char *baud, *parity, *data, *stop, *why;
    };
    const Case bad[] = {
        {"fast", "N", "8", "1", "波特率“fast”"}, {"0", "N", "8", "1", "波特率“0”"},
        {"9600", "X", "8", "1", "校验位“X”"},    {"9600", "N", "9", "1", "数据位“9”"},
        {"9600", "N", "8", "3", "停止位“3”"},    {"fast", "N", "8", "3", "停止位“3”"}}; // the last bad field is named
    for (const Case &c : bad) {
        QString error;
        EXPECT_FALSE(serialLineFromTexts(QStringLiteral("COM3"), QString::fromLatin1(c.baud),
                                         QString::fromLatin1(c.parity), QString::fromLatin1(c.data),
                                         QString::fromLatin1(c.stop), &error)
                         .has_value())
            << c.why;
        EXPECT_EQ(error, QString::fromUtf8("串行口:“COM3”- 串行口参数无效（%1）").arg(QString::fromUtf8(c.why)));
    }
}

// The single-text form takes four comma-separated parts. The " 4800 , E , 5 , 1 " row shows spaces
// around each part are trimmed, and an empty parity part gives nullopt, as in the field form.
TEST(SerialLineText, GoodFormsGiveTheirLine)
{
    struct Case {
        const char *text;
        qint32 baud;
        std::optional<QSerialPort::Parity> parity;
        QSerialPort::DataBits data;
        QSerialPort::StopBits stop;
    };
    const Case good[] = {
        {"9600,N,8,1", 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
        {"115200,E,8,2", 115200, QSerialPort::EvenParity, QSerialPort::Data8, QSerialPort::TwoStop},
        {"19200,O,7,1.5", 19200, QSerialPort::OddParity, QSerialPort::Data7, QSerialPort::OneAndHalfStop},
        {" 4800 , E , 5 , 1 ", 4800, QSerialPort::EvenParity, QSerialPort::Data5, QSerialPort::OneStop},
        {"38400,,8,1", 38400, std::nullopt, QSerialPort::Data8, QSerialPort::OneStop}, // the port keeps its parity
    };
    for (const Case &c : good) {
        QString error;
        // Starts as true so that a success must clear the flag, not just leave it alone.
        bool wrongCount = true;
        const std::optional<SerialLine> line =
            serialLineFromText(QStringLiteral("COM3"), QString::fromLatin1(c.text), &error, &wrongCount);
        ASSERT_TRUE(line.has_value()) << c.text << " " << error.toStdString();
        EXPECT_FALSE(wrongCount) << c.text;
        EXPECT_EQ(*line, (SerialLine{QStringLiteral("COM3"), c.baud, c.parity, c.data, c.stop})) << c.text;
    }
}

TEST(SerialLineText, EachBadPartIsNamed)
{
    struct Case {
        const char *text;
        bool wrongCount;
        const char *why;
    };
    // A negative baud is named like any other bad rate. Three parts, five parts and an empty text
    // all set wrongCount and get the four-part message instead of a field reason.
    const Case bad[] = {
        {"fast,N,8,1", false, "波特率“fast”"},
        {"-9600,N,8,1", false, "波特率“-9600”"},
        {"9600,X,8,1", false, "校验位“X”"},
        {"9600,N,9,1", false, "数据位“9”"},
        {"9600,N,8,3", false, "停止位“3”"},
        {"9600,N,8", true, "“9600,N,8”应为四项：波特率,校验位,数据位,停止位"},
        {"9600,N,8,1,1", true, "“9600,N,8,1,1”应为四项：波特率,校验位,数据位,停止位"},
        {"", true, "“”应为四项：波特率,校验位,数据位,停止位"},
    };
    for (const Case &c : bad) {
        QString error;
        // Starts as the opposite of the expected value, so the check at 622 proves the function
        // wrote the flag.
        bool wrongCount = !c.wrongCount;
        EXPECT_FALSE(serialLineFromText(QStringLiteral("COM3"), QString::fromLatin1(c.text), &error, &wrongCount))
            << c.text;
        EXPECT_EQ(wrongCount, c.wrongCount) << c.text;
        EXPECT_EQ(error, QString::fromUtf8("串行口:“COM3”- 串行口参数无效（%1）").arg(QString::fromUtf8(c.why)))
            << c.text;
    }
}

TEST(SerialLineTexts, EmptyParityKeepsThePortsLastParity)
{
    // The port is never opened here: a missing port fails after the line is taken over.
    SerialPortDevice dev;
    // The first failed open still stores its line, with even parity. The second gives an empty
    // parity, so the expectations below show its new baud and data bits combined with the parity
    // kept from the first.
    EXPECT_FALSE(dev.open(lineFrom("/dev/cloudcfg-no-such-port", "9600", "E", "8", "1")));
    EXPECT_FALSE(dev.open(lineFrom("/dev/cloudcfg-no-such-port", "19200", "", "7", "2")));
    EXPECT_EQ(dev.line().parity, QSerialPort::EvenParity);
    EXPECT_EQ(dev.line().baud, 19200);
    EXPECT_EQ(dev.line().dataBits, QSerialPort::Data7);
}

TEST(SerialParams, ClosedPortIgnoresIo)
{
    SerialPortDevice dev;
    char buffer[8] = {};
    dev.close();
    // On a closed device, Write and Read both return 0 and discardInput leaves the device closed.
    EXPECT_EQ(dev.Write("AT\r\n", 4), 0);
    EXPECT_EQ(dev.Read(buffer, 8), 0);
    dev.discardInput();
    EXPECT_FALSE(dev.isOpen());
}

TEST(SerialOpenError, NamesThePortAndTheCause)
{
    const QString head = QString::fromUtf8("串行口:“/dev/ttyUSB0”- 不能打开串行口");
    SerialOpenFailure f;
    f.portName = "/dev/ttyUSB0";

    f.error = QSerialPort::DeviceNotFoundError;
    EXPECT_EQ(serialOpenErrorText(f), head + QString::fromUtf8("（找不到该端口）"));

    // With PermissionError, deviceAccessible picks the text: if the device is accessible, the port
    // is in use by another program; if not, it is a permission problem.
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
    // When an error has no text of its own, the system's text appears in the brackets.
    f.systemText = "Invalid argument";
    EXPECT_EQ(serialOpenErrorText(f), head + QString::fromUtf8("（Invalid argument）"));
}

TEST(SerialOpenError, MissingPortFromTheDevice)
{
    SerialPortDevice dev;
    QString error;
    // A real open of a path that does not exist maps to the not-found text, with the port quoted
    // as it was given.
    EXPECT_FALSE(dev.open(lineFrom("/dev/cloudcfg-no-such-port", "9600", "N", "8", "1"), &error));
    EXPECT_FALSE(dev.isOpen());
    EXPECT_EQ(error, QString::fromUtf8("串行口:“/dev/cloudcfg-no-such-port”- 不能打开串行口（找不到该端口）"));
}

TEST(SerialOpenError, ANameLongerThanTheSystemAllowsIsNotFoundRatherThanInUse)
{
    // One name is a 300-character name under /dev and the other a bare 256-character name; both
    // must give the not-found text.
    for (const QString &port :
         {QStringLiteral("/dev/") + QString(300, QLatin1Char('x')), QString(256, QLatin1Char('y'))}) {
        SerialPortDevice dev;
        QString error;
        const SerialLine line{port, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
        EXPECT_FALSE(dev.open(line, &error));
        EXPECT_TRUE(error.endsWith(QString::fromUtf8("（找不到该端口）"))) << error.toStdString();
    }
}

} // namespace
