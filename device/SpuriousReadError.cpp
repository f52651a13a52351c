/*
 * Tells a passing ReadError from a hang-up by polling the port's descriptor without waiting.
 */
#include "SpuriousReadError.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

bool dismissSpuriousReadError(QSerialPort &port, QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError || !port.isOpen())
        return false;
#ifdef Q_OS_UNIX
    pollfd device{int(port.handle()), POLLIN, 0};
    const int ready = ::poll(&device, 1, 0);
    // A failed poll, or a hang-up, error or invalid-descriptor flag, means the port is really
    // gone.
    if (ready < 0 || (device.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return false;
    port.clearError();
    return true;
#else
    return false;
#endif
}
