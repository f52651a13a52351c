#pragma once
// Qt reports a read that returned nothing as QSerialPort::ReadError. A hung-up terminal (an unplugged USB
// adapter) does that for good; but so does a read-ready notice that arrives after a wait for ready read has
// already taken the bytes it announced, and then the port is fine. Whoever ends a command on a lost port
// asks this first.
#include <QSerialPort>

// When error is a ReadError from a port that still stands (no hang-up and no error on its device), clears the
// port's error and returns true: the command goes on. False for other errors, and where the system cannot
// tell (Windows: a failed read is real there).
bool dismissSpuriousReadError(QSerialPort &port, QSerialPort::SerialPortError error);
