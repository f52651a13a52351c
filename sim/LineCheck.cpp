#include "LineCheck.h"

#include <termios.h>

namespace {

speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

} // namespace

bool clientLineMatches(int fd, const LineCheck &check)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return true;
    const bool twoStop = (tio.c_cflag & CSTOPB) != 0;
    return ::cfgetospeed(&tio) == speedOf(check.baud) && twoStop == check.twoStopBits;
}
