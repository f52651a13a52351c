#include "ModbusLink.h"

#include "ModbusFrame.h"
#include "SerialErrors.h"
#include "TrafficLog.h"

#include <QLoggingCategory>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#include <QSerialPort>
#include <QTimer>
#include <QVariant>

namespace {

QModbusDataUnit::RegisterType registerTypeOf(PlcArea area)
{
    switch (area) {
    case PlcArea::Coils:
        return QModbusDataUnit::Coils;
    case PlcArea::DiscreteInputs:
        return QModbusDataUnit::DiscreteInputs;
    case PlcArea::InputRegisters:
        return QModbusDataUnit::InputRegisters;
    case PlcArea::HoldingRegisters:
        return QModbusDataUnit::HoldingRegisters;
    }
    return QModbusDataUnit::HoldingRegisters;
}

quint8 readCode(QModbusDataUnit::RegisterType type)
{
    switch (type) {
    case QModbusDataUnit::Coils:
        return 0x01;
    case QModbusDataUnit::DiscreteInputs:
        return 0x02;
    case QModbusDataUnit::InputRegisters:
        return 0x04;
    default:
        return 0x03;
    }
}

QByteArray bigEndian16(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + char(value & 0xFF);
}

// The data of a write request, as Qt sends it: one register or coil with 6 or 5, more with 16 or 15.
QByteArray writeRequestPdu(const QModbusDataUnit &unit)
{
    const bool coils = unit.registerType() == QModbusDataUnit::Coils;
    const int count = int(unit.valueCount());
    if (count == 1) {
        const int value = coils ? (unit.value(0) ? 0xFF00 : 0x0000) : unit.value(0);
        return QByteArray(1, char(coils ? 0x05 : 0x06)) + bigEndian16(unit.startAddress()) + bigEndian16(value);
    }
    QByteArray data;
    if (coils) {
        data.fill('\0', (count + 7) / 8);
        for (int i = 0; i < count; ++i)
            if (unit.value(i))
                data[i / 8] = char(quint8(data[i / 8]) | (1 << (i % 8)));
    } else {
        for (int i = 0; i < count; ++i)
            data += bigEndian16(unit.value(i));
    }
    return QByteArray(1, char(coils ? 0x0F : 0x10)) + bigEndian16(unit.startAddress()) + bigEndian16(count) +
           char(data.size()) + data;
}

} // namespace

ModbusLink::ModbusLink(QObject *parent) : QObject(parent) {}

ModbusLink::~ModbusLink()
{
    close();
}

bool ModbusLink::open(const SerialLine &line, int timeoutMs, QString *error)
{
    close();
    if (!line.port.trimmed().isEmpty()) {
        m_claim = PortRegistry::claim(line.port, m_use, error);
        if (!m_claim.held())
            return false;
    }
    // A discarded answer is in the traffic log and in the variable's error; Qt's own warning would only
    // repeat it on standard error.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.warning=false"));
    m_client = new QModbusRtuSerialClient(this);
    m_client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, line.port);
    m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, line.baud);
    m_client->setConnectionParameter(QModbusDevice::SerialParityParameter,
                                     int(line.parity.value_or(QSerialPort::NoParity)));
    m_client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, int(line.dataBits));
    m_client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, int(line.stopBits));
    m_client->setTimeout(timeoutMs);
    // Qt would repeat a silent request too; only an answer that fails its check is asked for again, here.
    m_client->setNumberOfRetries(0);
    if (line.port.trimmed().isEmpty() || !m_client->connectDevice()) {
        if (error) {
            SerialOpenFailure failure;
            failure.portName = line.port;
            const auto *port = qobject_cast<QSerialPort *>(m_client->device());
            failure.error = port && !line.port.trimmed().isEmpty() ? port->error() : QSerialPort::DeviceNotFoundError;
            failure.systemText = port ? port->errorString() : m_client->errorString();
            *error = serialOpenErrorText(failure);
        }
        delete m_client;
        m_client = nullptr;
        m_claim.release();
        return false;
    }
    m_line = line;
    if (m_log)
        m_log->portOpened();
    return true;
}

void ModbusLink::close()
{
    if (!m_client)
        return;
    m_client->disconnectDevice();
    m_client->deleteLater();
    m_client = nullptr;
    m_claim.release();
    m_busy = false;
    if (m_log)
        m_log->portClosed();
}

bool ModbusLink::isOpen() const
{
    return m_client && m_client->state() == QModbusDevice::ConnectedState;
}

int ModbusLink::interFrameDelayMs() const
{
    return m_client ? (m_client->interFrameDelay() + 999) / 1000 : 0;
}

void ModbusLink::read(unsigned station, PlcArea area, quint16 start, quint16 count)
{
    m_op = Op::Read;
    m_unit = QModbusDataUnit(registerTypeOf(area), start, count);
    m_station = station;
    m_attempt = 0;
    send();
}

void ModbusLink::write(unsigned station, PlcArea area, quint16 start, const QList<quint16> &values)
{
    m_op = Op::Write;
    m_unit = QModbusDataUnit(registerTypeOf(area), start, values);
    m_station = station;
    m_attempt = 0;
    send();
}

void ModbusLink::send()
{
    if (!isOpen() || m_busy) {
        ModbusAnswer failed;
        failed.error = m_busy ? QStringLiteral("a request is in flight") : QStringLiteral("the line is not open");
        QTimer::singleShot(0, this, [this, failed] { emit answered(failed); });
        return;
    }
    ++m_attempt;
    m_busy = true;
    logSent(m_unit);
    QModbusReply *reply = m_op == Op::Read ? m_client->sendReadRequest(m_unit, int(m_station))
                                           : m_client->sendWriteRequest(m_unit, int(m_station));
    if (!reply) {
        ModbusAnswer failed;
        failed.error = m_client->errorString();
        m_busy = false;
        QTimer::singleShot(0, this, [this, failed] { finish(failed); });
        return;
    }
    connect(reply, &QModbusReply::finished, this, [this, reply] { onFinished(reply); });
}

void ModbusLink::onFinished(QModbusReply *reply)
{
    reply->deleteLater();
    m_busy = false;
    logAnswer(reply);
    ModbusAnswer answer;
    const QModbusResponse raw = reply->rawResult();
    if (reply->error() == QModbusDevice::NoError) {
        answer.kind = ModbusAnswer::Kind::Data;
        if (m_op == Op::Read)
            answer.values = reply->result().values();
    } else if (raw.isException()) {
        answer.kind = ModbusAnswer::Kind::Exception;
        answer.exceptionCode = int(raw.exceptionCode());
    } else if (reply->error() == QModbusDevice::TimeoutError) {
        if (!reply->intermediateErrors().isEmpty()) {
            if (m_attempt < 2) {
                send(); // the answer was damaged on the way: ask once more
                return;
            }
            answer.kind = ModbusAnswer::Kind::BadAnswer;
        } else {
            answer.kind = ModbusAnswer::Kind::NoAnswer;
        }
    } else if (reply->error() == QModbusDevice::ProtocolError ||
               reply->error() == QModbusDevice::InvalidResponseError) {
        answer.kind = ModbusAnswer::Kind::BadAnswer; // an answer of the wrong size or form: not the slave's data
    } else {
        answer.error = reply->errorString();
        close();
    }
    finish(answer);
}

void ModbusLink::finish(const ModbusAnswer &answer)
{
    emit answered(answer);
}

void ModbusLink::logSent(const QModbusDataUnit &unit)
{
    if (!m_log)
        return;
    QByteArray pdu;
    if (m_op == Op::Read)
        pdu = QByteArray(1, char(readCode(unit.registerType()))) + bigEndian16(unit.startAddress()) +
              bigEndian16(int(unit.valueCount()));
    else
        pdu = writeRequestPdu(unit);
    m_log->recordFrame(TrafficDirection::Sent, modbusframe::frameOf(int(m_station), quint8(pdu[0]), pdu.mid(1)),
                       m_attempt);
}

void ModbusLink::logAnswer(const QModbusReply *reply)
{
    if (!m_log)
        return;
    for (int i = 0; i < reply->intermediateErrors().size(); ++i)
        m_log->recordBadFrame(m_attempt);
    const QModbusResponse raw = reply->rawResult();
    if (raw.isValid() || raw.isException()) {
        const quint8 code = quint8(raw.functionCode() | (raw.isException() ? QModbusPdu::ExceptionByte : 0));
        m_log->recordFrame(TrafficDirection::Received, modbusframe::frameOf(reply->serverAddress(), code, raw.data()));
    } else if (reply->error() == QModbusDevice::TimeoutError && reply->intermediateErrors().isEmpty()) {
        m_log->recordNoAnswer(m_attempt, m_client ? m_client->timeout() : 0);
    }
}
