#pragma once
// The texts the serial layer gives when a port cannot be opened, apart from the port so they can be tested.
#include <QSerialPort>
#include <QString>

struct SerialOpenFailure {
    QString portName;
    QSerialPort::SerialPortError error = QSerialPort::NoError;
    QString systemText;           // the driver's own wording
    bool deviceAccessible = true; // the user may read and write the device file
    QString deviceGroup;          // the group owning the device file, if known
};

// "串行口:“<port>”- 不能打开串行口" followed by the cause in brackets where one is known.
QString serialOpenErrorText(const SerialOpenFailure &failure);
// "串行口:“<port>”- 串行口参数无效（<why>）".
QString serialParamsErrorText(const QString &portName, const QString &why);
