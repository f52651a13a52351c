// A ReadError from a port that still stands (a late read-ready notice) is told apart from a hung-up
// terminal, on a real pseudo-terminal.
#include "SpuriousReadError.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The far end of a pseudo-terminal, and the name of the device a port opens.
struct Terminal {
    int master = -1;
    QString device;

    Terminal()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            device = QString::fromLocal8Bit(ptsname(master));
    }
    ~Terminal() { hangUp(); }
    void hangUp()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }
};

} // namespace

TEST(SpuriousReadError, APortThatStillStandsIsToldApartFromAHungUpOne)
{
    Terminal terminal;
    ASSERT_FALSE(terminal.device.isEmpty());
    QSerialPort port(terminal.device);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();

    // Nothing to read, or bytes on their way: the port stands, whatever the read said.
    EXPECT_TRUE(dismissSpuriousReadError(port, QSerialPort::ReadError));
    ASSERT_EQ(::write(terminal.master, "\x01\x03", 2), 2);
    EXPECT_TRUE(dismissSpuriousReadError(port, QSerialPort::ReadError));
    // Only a ReadError is ever taken back.
    EXPECT_FALSE(dismissSpuriousReadError(port, QSerialPort::ResourceError));
    EXPECT_FALSE(dismissSpuriousReadError(port, QSerialPort::WriteError));

    // The other end is gone: the terminal is hung up, and the error is real.
    terminal.hangUp();
    EXPECT_FALSE(dismissSpuriousReadError(port, QSerialPort::ReadError));

    port.close();
    EXPECT_FALSE(dismissSpuriousReadError(port, QSerialPort::ReadError));
}
