#include "TYbCommDevice.h"

#include "Model.h"
#include "SerialErrors.h"

#include <QFileInfo>

QString portParamsText(const QString &port, const QString &baudText, quint16 serialWord, const QString &dataBitsText,
                       const QString &stopBitsText)
{
    return QStringList{port, baudText, serialword::parityLetter(serialWord), dataBitsText, stopBitsText}.join(
        QLatin1Char(','));
}

TYbCommDevice::TYbCommDevice(QObject *parent) : QObject(parent), m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::errorOccurred, this, &TYbCommDevice::onError);
    setPortParams(QStringLiteral("COM2,115200,N,8,1"));
}

TYbCommDevice::~TYbCommDevice() {
    if (m_port->isOpen())
        m_port->close();
}

void TYbCommDevice::setPortParams(const QString &params) {
    m_params = params;
    m_paramsProblem.clear();
    QStringList fields = params.split(QLatin1Char(','));
    if (fields.size() < 5) {
        m_portName = fields.value(0);
        m_paramsProblem = QStringLiteral("参数应为“端口,波特率,校验位,数据位,停止位”");
        return;
    }
    const QString stop = fields.takeLast().trimmed();
    const QString data = fields.takeLast().trimmed();
    const QString parity = fields.takeLast().trimmed();
    const QString baud = fields.takeLast().trimmed();
    m_portName = fields.join(QLatin1Char(','));

    bool ok = false;
    const int baudValue = baud.toInt(&ok);
    if (ok && baudValue > 0)
        m_baud = baudValue;
    else
        m_paramsProblem = QStringLiteral("波特率“%1”").arg(baud);

    if (parity == QLatin1String("N"))
        m_parity = QSerialPort::NoParity;
    else if (parity == QLatin1String("O"))
        m_parity = QSerialPort::OddParity;
    else if (parity == QLatin1String("E"))
        m_parity = QSerialPort::EvenParity;
    else if (!parity.isEmpty()) // an empty field keeps the parity as it was
        m_paramsProblem = QStringLiteral("校验位“%1”").arg(parity);

    const int dataValue = data.toInt(&ok);
    if (ok && dataValue >= 5 && dataValue <= 8)
        m_dataBits = QSerialPort::DataBits(dataValue);
    else
        m_paramsProblem = QStringLiteral("数据位“%1”").arg(data);

    if (stop == QLatin1String("1"))
        m_stopBits = QSerialPort::OneStop;
    else if (stop == QLatin1String("2"))
        m_stopBits = QSerialPort::TwoStop;
    else if (stop == QLatin1String("1.5"))
        m_stopBits = QSerialPort::OneAndHalfStop;
    else
        m_paramsProblem = QStringLiteral("停止位“%1”").arg(stop);
}

bool TYbCommDevice::fGetActive() const {
    return m_port->isOpen() && !m_lost;
}

bool TYbCommDevice::fSetActive(bool on, QString *error) {
    if (!on) {
        if (m_lost)
            closeLost();
        else if (m_port->isOpen())
            m_port->close();
        return true;
    }
    if (fGetActive())
        return true;
    if (m_lost)
        closeLost();
    if (!m_paramsProblem.isEmpty()) {
        if (error)
            *error = serialParamsErrorText(m_portName, m_paramsProblem);
        return false;
    }
    m_port->setPortName(m_portName);
    m_port->setBaudRate(m_baud);
    m_port->setParity(m_parity);
    m_port->setDataBits(m_dataBits);
    m_port->setStopBits(m_stopBits);
    m_port->setFlowControl(QSerialPort::NoFlowControl);

    m_opening = true; // errors raised while opening are reported by the result, not taken as a lost port
    const bool opened = !m_portName.trimmed().isEmpty() && m_port->open(QIODevice::ReadWrite);
    if (opened) {
        // Adapters without modem lines (and pseudo-terminals) refuse these; the port works without them.
        m_port->setDataTerminalReady(true);
        m_port->setRequestToSend(true);
    }
    m_opening = false;

    if (!opened) {
        if (error) {
            SerialOpenFailure failure;
            failure.portName = m_portName;
            failure.error = m_portName.trimmed().isEmpty() ? QSerialPort::DeviceNotFoundError : m_port->error();
            failure.systemText = m_port->errorString();
#ifdef Q_OS_UNIX
            const QFileInfo device(m_portName.startsWith(QLatin1Char('/')) ? m_portName
                                                                           : QStringLiteral("/dev/") + m_portName);
            failure.deviceAccessible = !device.exists() || (device.isReadable() && device.isWritable());
            failure.deviceGroup = device.group();
            // No device file (a name too long for the system, say): the port cannot be in use by anyone.
            if (!device.exists() && failure.error == QSerialPort::PermissionError)
                failure.error = QSerialPort::DeviceNotFoundError;
#endif
            *error = serialOpenErrorText(failure);
        }
        m_port->clearError();
        return false;
    }
    m_port->clearError();
    m_lost = false;
    return true;
}

void TYbCommDevice::onError(QSerialPort::SerialPortError error) {
    // A read that fails on an open port means the device is gone (unplugged adapter, hung-up terminal):
    // Qt reports it as ResourceError, or as ReadError when the driver just signals the end of the stream.
    if (m_opening || m_lost || !m_port->isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    m_lost = true;
    const QString reason = m_port->errorString();
    // Closed outside of QSerialPort's own call that raised the error; until then the port counts as closed.
    QMetaObject::invokeMethod(this, &TYbCommDevice::closeLost, Qt::QueuedConnection);
    emit portLost(reason);
}

void TYbCommDevice::closeLost() {
    if (!m_lost)
        return;
    if (m_port->isOpen())
        m_port->close();
    m_lost = false;
}

void TYbCommDevice::pump() {
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(0);
    // Take what the driver holds without waiting; bounded, as a device may talk faster than we read.
    for (int i = 0; i < 64 && m_port->isOpen() && !m_lost; ++i)
        if (!m_port->waitForReadyRead(0))
            break;
}

void TYbCommDevice::PurgeRead(bool) {
    if (!fGetActive())
        return;
    m_port->clear(QSerialPort::Input); // the driver's receive buffer and ours
}

qint64 TYbCommDevice::Write(const char *data, qint64 count) {
    if (!fGetActive() || count <= 0)
        return 0;
    const qint64 taken = m_port->write(data, count);
    // Hand the bytes to the driver now: the caller may sleep without an event loop.
    if (m_port->bytesToWrite() > 0)
        m_port->waitForBytesWritten(0);
    return std::max<qint64>(taken, 0);
}

qint64 TYbCommDevice::Read(char *buffer, qint64 limit) {
    if (limit <= 0 || !fGetActive())
        return 0;
    pump();
    if (m_lost) {
        closeLost();
        return 0;
    }
    return std::max<qint64>(m_port->read(buffer, limit), 0);
}
