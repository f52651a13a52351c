#include "SerialPortDevice.h"

#include "Model.h"
#include "SerialErrors.h"
#include "SpuriousReadError.h"
#include "TrafficLog.h"

#include <QFileInfo>

SerialPortDevice::SerialPortDevice(QObject *parent) : QObject(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPortDevice::onError);
}

SerialPortDevice::~SerialPortDevice()
{
    if (m_port->isOpen())
        m_port->close();
}

bool SerialPortDevice::isOpen() const
{
    return m_port->isOpen() && !m_lost;
}

void SerialPortDevice::close()
{
    if (trafficLog() && isOpen())
        trafficLog()->portClosed();
    if (m_lost)
        closeLost();
    else if (m_port->isOpen())
        m_port->close();
    m_claim.release();
}

bool SerialPortDevice::open(const SerialLine &line, QString *error)
{
    if (isOpen())
        return true;
    if (m_lost)
        closeLost();
    m_line.port = line.port;
    m_line.baud = line.baud;
    m_line.parity = line.parity.value_or(m_line.parity.value_or(QSerialPort::NoParity));
    m_line.dataBits = line.dataBits;
    m_line.stopBits = line.stopBits;
    const QString &portName = m_line.port;
    if (!portName.trimmed().isEmpty()) {
        m_claim = PortRegistry::claim(portName, m_use, error);
        if (!m_claim.held())
            return false;
    }
    m_port->setPortName(portName);
    m_port->setBaudRate(m_line.baud);
    m_port->setParity(*m_line.parity);
    m_port->setDataBits(m_line.dataBits);
    m_port->setStopBits(m_line.stopBits);
    m_port->setFlowControl(QSerialPort::NoFlowControl);

    m_opening = true; // errors raised while opening are reported by the result, not taken as a lost port
    const bool opened = !portName.trimmed().isEmpty() && m_port->open(QIODevice::ReadWrite);
    if (opened) {
        // Adapters without modem lines (and pseudo-terminals) refuse these; the port works without them.
        m_port->setDataTerminalReady(true);
        m_port->setRequestToSend(true);
    }
    m_opening = false;

    if (!opened) {
        if (error) {
            SerialOpenFailure failure;
            failure.portName = portName;
            failure.error = portName.trimmed().isEmpty() ? QSerialPort::DeviceNotFoundError : m_port->error();
            failure.systemText = m_port->errorString();
#ifdef Q_OS_UNIX
            const QFileInfo device(portName.startsWith(QLatin1Char('/')) ? portName
                                                                         : QStringLiteral("/dev/") + portName);
            failure.deviceAccessible = !device.exists() || (device.isReadable() && device.isWritable());
            failure.deviceGroup = device.group();
            // No device file (a name too long for the system, say): the port cannot be in use by anyone.
            if (!device.exists() && failure.error == QSerialPort::PermissionError)
                failure.error = QSerialPort::DeviceNotFoundError;
#endif
            *error = serialOpenErrorText(failure);
        }
        m_port->clearError();
        m_claim.release();
        return false;
    }
    m_port->clearError();
    m_lost = false;
    if (trafficLog())
        trafficLog()->portOpened();
    return true;
}

void SerialPortDevice::onError(QSerialPort::SerialPortError error)
{
    // A read that fails on an open port means the device is gone (unplugged adapter, hung-up terminal):
    // Qt reports it as ResourceError, or as ReadError when the driver just signals the end of the stream.
    if (m_opening || m_lost || !m_port->isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    if (dismissSpuriousReadError(*m_port, error)) // a late read-ready notice: the bytes were taken already
        return;
    m_lost = true;
    const QString reason = m_port->errorString();
    // Closed outside of QSerialPort's own call that raised the error; until then the port counts as closed.
    QMetaObject::invokeMethod(this, &SerialPortDevice::closeLost, Qt::QueuedConnection);
    emit portLost(reason);
}

void SerialPortDevice::closeLost()
{
    if (!m_lost)
        return;
    if (m_port->isOpen())
        m_port->close();
    m_claim.release();
    m_lost = false;
}

void SerialPortDevice::pump()
{
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(0);
    // Take what the driver holds without waiting; bounded, as a device may talk faster than we read.
    for (int i = 0; i < 64 && m_port->isOpen() && !m_lost; ++i)
        if (!m_port->waitForReadyRead(0))
            break;
}

void SerialPortDevice::discardInput()
{
    if (!isOpen())
        return;
    m_port->clear(QSerialPort::Input); // the driver's receive buffer and ours
}

qint64 SerialPortDevice::Write(const char *data, qint64 count)
{
    if (!isOpen() || count <= 0)
        return 0;
    const qint64 taken = m_port->write(data, count);
    // Hand the bytes to the driver now: the caller may sleep without an event loop.
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(0);
    return std::max<qint64>(taken, 0);
}

qint64 SerialPortDevice::Read(char *buffer, qint64 limit)
{
    if (limit <= 0 || !isOpen())
        return 0;
    pump();
    if (m_lost) {
        closeLost();
        return 0;
    }
    return std::max<qint64>(m_port->read(buffer, limit), 0);
}
