// What cloudcfg-sim answers, seen through the real serial layer.
#include "SerialPortDevice.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Writes bytes and collects the answer until it ends in CR LF after "OK" or "ERROR", or ms pass.
QByteArray ask(SerialPortDevice &dev, const QByteArray &bytes, int ms = 1000)
{
    // Drops bytes still buffered from an earlier exchange, so the answer holds only what this
    // write brings back.
    dev.discardInput();
    dev.Write(bytes.constData(), bytes.size());
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    char buffer[256];
    // Polls every 10 ms and stops early once a terminator ends the buffer; a silent device yields
    // an empty result after ms milliseconds.
    while (clock.elapsed() < ms) {
        QThread::msleep(10);
        const qint64 n = dev.Read(buffer, sizeof buffer);
        answer.append(buffer, int(n));
        if (answer.endsWith("OK\r\n") || answer.endsWith("ERROR\r\n"))
            break;
    }
    return answer;
}

void open(SerialPortDevice &dev, const QString &path)
{
    QString error;
    // Every test opens the simulator at 9600 baud, no parity, 8 data bits, one stop bit.
    const SerialLine line{path, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
    ASSERT_TRUE(dev.open(line, &error)) << error.toStdString();
}

TEST(DeviceSim, AnswersTheFormsOfTheConfigurationCommands)
{
    SimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    SerialPortDevice dev;
    open(dev, sim.devicePath());

    // Normal mode: transparent, only the escape is answered.
    EXPECT_EQ(ask(dev, "AT+CLRVAR?\r\n", 300), "");
    EXPECT_EQ(ask(dev, "+++++\n"), "4G DTU Enter Config Mode OK\r\n");

    // Each row is sent with CR LF appended and must be answered byte for byte; the rows pair a
    // well-formed command with one whose field count is off, such as the MQTT form with 11 fields
    // against 12, or UARTCFG with 8 against 7.
    const struct {
        QByteArray line;
        QByteArray answer;
    } cases[] = {
        {"AT+CLRVAR?", "OK\r\n"},
        {"AT+CLRVAR", "ERROR\r\n"},
        {"AT+DSCADDRV2@mqtt,192.0.2.10,1811,user,pw,300,sub,pub,none,2,100", "OK\r\n"},
        {"AT+DSCADDRV2@mqtt,192.0.2.10,1811,user,p,w,300,sub,pub,none,2,100", "ERROR\r\n"},
        {"AT+DSCADDRV2@mqtt,192.0.2.10,1811,D1,key,20,sys/device/D1/write_variant,sys/device/D1/variant_data,"
         "sys/device/D1/write_variant_reply,2,100",
         "OK\r\n"},
        {"AT+DSCADDRV2@tcp,192.0.2.10,1811,00,,0,2", "OK\r\n"},
        {"AT+DSCADDRV2@tcp,192.0.2.10,1811,00,0,2", "ERROR\r\n"},
        {"AT+DSCADDRV2@", "ERROR\r\n"},
        {"AT+DTUID@", "OK\r\n"},
        {"AT+DTUID@client-7", "OK\r\n"},
        {"AT+UARTCFG@9600,8,0,1,100,1024,0,200", "OK\r\n"},
        {"AT+UARTCFG@9600,8,0,1,100,1024,0", "ERROR\r\n"},
        {"AT+HEARTIME@8", "OK\r\n"},
        {"AT+HEARTIME@", "ERROR\r\n"},
        {"AT+SET0X@1,1,0,1,0,M0", "OK\r\n"},
        {"AT+SET1X@1,2,5,1,0,X5", "OK\r\n"},
        {"AT+SET1X@1,2,5,1,0,X,5", "ERROR\r\n"},
        {"AT+SET3X@2,4,100,1,1,AI1,1,1", "OK\r\n"},
        {"AT+SET4X@2,3,200,1,4,Temp,0,2", "OK\r\n"},
        {"AT+SET4X@2,3,200,1,4,Temp", "ERROR\r\n"},
        {"AT+WHAT", "ERROR\r\n"},
        {"AT+CSQ?", "+CSQ: 24,99\r\nOK\r\n"},
    };
    // The streamed line names the failing command, since every row otherwise reports alike.
    for (const auto &c : cases)
        EXPECT_EQ(ask(dev, c.line + "\r\n"), c.answer) << c.line.toStdString();

    EXPECT_TRUE(ask(dev, "AT+MINFO\r\n").endsWith("\r\nOK\r\n"));
    // In configuration mode the escape gets a bare OK instead of the entry banner.
    EXPECT_EQ(ask(dev, "+++++\n"), "OK\r\n"); // the escape in configuration mode
    EXPECT_EQ(ask(dev, "AT+REBOOT\r\n"), "OK\r\n");
    // After AT+REBOOT the gateway is transparent again, so a query that was answered before now
    // gets nothing.
    EXPECT_EQ(ask(dev, "AT+CSQ?\r\n", 300), ""); // normal mode again
}

TEST(DeviceSim, FaultOptionsShapeTheAnswers)
{
    // HEARTIME lines go unanswered, lines matching the pattern ^AT\+SET get ERROR, and each answer
    // is prefixed with two NUL bytes.
    SimProcess sim({"--config-mode", "--silent-on", "HEARTIME", "--error-on", "^AT\\+SET", "--leading-nul", "2"});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    SerialPortDevice dev;
    open(dev, sim.devicePath());
    EXPECT_EQ(ask(dev, "AT+HEARTIME@8\r\n", 300), "");
    // The explicit length keeps the NULs; built from a plain C string, the array would end at the
    // first NUL.
    EXPECT_EQ(ask(dev, "AT+SET0X@1,1,0,1,0,M0\r\n"), QByteArray("\0\0ERROR\r\n", 9));
    EXPECT_EQ(ask(dev, "AT+CLRVAR?\r\n"), QByteArray("\0\0OK\r\n", 6));
    // The log holds every line received, including the one that got no answer.
    EXPECT_EQ(sim.log(), QByteArray("AT+HEARTIME@8\r\nAT+SET0X@1,1,0,1,0,M0\r\nAT+CLRVAR?\r\n"));
}

TEST(DeviceSim, LinkPathServesAndGoesAwayWithTheSimulator)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("gateway");
    SimProcess sim({"--link", link});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.devicePath());
    {
        SerialPortDevice dev;
        open(dev, link);
        EXPECT_EQ(ask(dev, "+++++\n"), "4G DTU Enter Config Mode OK\r\n");
    }
    sim.stop();
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(link));
    // exists() follows the link, so a dangling link would pass it; isSymLink() catches that case.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(DeviceSim, HelpDocumentsTheOptions)
{
    QProcess help;
    help.start(SimProcess::program(), {"--help"});
    ASSERT_TRUE(help.waitForFinished(5000));
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    // Each option name must appear somewhere in the help text printed to standard output.
    for (const char *option : {"--link", "--log", "--error-on", "--silent-on", "--latency", "--byte-by-byte",
                               "--leading-nul", "--config-mode"})
        EXPECT_TRUE(text.contains(option)) << option;
}

} // namespace
