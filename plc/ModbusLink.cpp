#include "ModbusLink.h"

#include "ModbusFrame.h"
#include "PlcValue.h"
#include "ReadPlan.h"
#include "SerialErrors.h"
#include "SpuriousReadError.h"
#include "TrafficLog.h"

#include <QCoreApplication>
#include <QModbusPdu>
#include <QTimer>
#include <QtEndian>

#include <chrono>
#include <thread>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcRead)
};

constexpr double SilenceChars = 3.5;     // the silence that ends every RTU frame
constexpr int ExceptionFrameBytes = 5;   // station, function | 0x80, code, CRC
constexpr int WriteAnswerBytes = 8;      // station, function, address, value or count, CRC
constexpr int MaxFrameBytes = 256;       // the longest RTU frame
constexpr qint64 PollSliceNs = 20000000; // a long drain looks at the line (and the port's health) this often

quint8 readFunction(PlcArea area)
{
    switch (area) {
    case PlcArea::Coils:
        return QModbusPdu::ReadCoils;
    case PlcArea::DiscreteInputs:
        return QModbusPdu::ReadDiscreteInputs;
    case PlcArea::InputRegisters:
        return QModbusPdu::ReadInputRegisters;
    case PlcArea::HoldingRegisters:
        return QModbusPdu::ReadHoldingRegisters;
    }
    return QModbusPdu::ReadHoldingRegisters;
}

bool isRead(quint8 function)
{
    return function >= QModbusPdu::ReadCoils && function <= QModbusPdu::ReadInputRegisters;
}

// The request PDU of a write: one register or coil with function 6 or 5, more with 16 or 15.
QModbusRequest writeRequest(PlcArea area, quint16 start, const QList<quint16> &values)
{
    const bool coils = area == PlcArea::Coils;
    const auto count = quint16(values.size());
    if (count == 1) {
        if (coils)
            return QModbusRequest(QModbusPdu::WriteSingleCoil, start, quint16(values[0] ? 0xFF00 : 0x0000));
        return QModbusRequest(QModbusPdu::WriteSingleRegister, start, values[0]);
    }
    if (coils) {
        QList<quint8> bytes((count + 7) / 8, 0);
        for (int i = 0; i < count; ++i)
            if (values[i])
                bytes[i / 8] = quint8(bytes[i / 8] | (1 << (i % 8)));
        return QModbusRequest(QModbusPdu::WriteMultipleCoils, start, count, quint8(bytes.size()), bytes);
    }
    return QModbusRequest(QModbusPdu::WriteMultipleRegisters, start, count, quint8(2 * count), values);
}

QByteArray frameOf(unsigned station, const QModbusPdu &pdu)
{
    return modbusframe::frameOf(int(station), quint8(pdu.functionCode()), pdu.data());
}

// The values of a read's answer PDU: registers big-endian, or one 0/1 per bit for count bits.
QList<quint16> valuesOf(const QModbusResponse &pdu, bool bits, int count)
{
    const QByteArray data = pdu.data().mid(1);
    QList<quint16> values;
    if (bits) {
        for (int i = 0; i < count; ++i)
            values << quint16((quint8(data[i / 8]) >> (i % 8)) & 1);
        return values;
    }
    for (int i = 0; i + 1 < data.size(); i += 2)
        values << quint16((quint8(data[i]) << 8) | quint8(data[i + 1]));
    return values;
}

// The length of the frame at the head of bytes as its own function code says; 0 while it cannot be told,
// -1 when the byte count is more than any frame holds.
int frameLengthOf(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return 0;
    const quint8 function = quint8(bytes[1]);
    if (function & QModbusPdu::ExceptionByte)
        return ExceptionFrameBytes;
    if (!isRead(function))
        return WriteAnswerBytes;
    if (bytes.size() < 3)
        return 0;
    const int length = 5 + quint8(bytes[2]);
    return length > MaxFrameBytes ? -1 : length;
}

} // namespace

std::unique_ptr<QSerialPort> openModbusPort(const SerialLine &line, QString *error)
{
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(line.port);
    port->setBaudRate(line.baud);
    port->setParity(line.parity.value_or(QSerialPort::NoParity));
    port->setDataBits(line.dataBits);
    port->setStopBits(line.stopBits);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (line.port.trimmed().isEmpty() || !port->open(QIODevice::ReadWrite)) {
        if (error) {
            SerialOpenFailure failure;
            failure.portName = line.port;
            failure.error = line.port.trimmed().isEmpty() ? QSerialPort::DeviceNotFoundError : port->error();
            failure.systemText = port->errorString();
            *error = serialOpenErrorText(failure);
        }
        return nullptr;
    }
    port->clearError();
    return port;
}

QString answerErrorText(const ModbusAnswer &answer, unsigned station)
{
    switch (answer.kind) {
    case ModbusAnswer::Kind::Data:
        return {};
    case ModbusAnswer::Kind::Exception:
        return exceptionText(answer.exceptionCode);
    case ModbusAnswer::Kind::NoAnswer:
        return silentStationText(station);
    case ModbusAnswer::Kind::BadAnswer:
        return garbledAnswerText(station);
    case ModbusAnswer::Kind::Invalid:
        return invalidAnswerText(station);
    case ModbusAnswer::Kind::Echo:
        return echoAnswerText(station);
    case ModbusAnswer::Kind::WrongAck:
        return Tr::tr("站%1的确认与请求不符（收到 %2）").arg(station).arg(frameHexText(answer.frame));
    case ModbusAnswer::Kind::Failed:
        return answer.error;
    }
    return answer.error;
}

QString modbusPortFailedText(const QString &port, const QString &why)
{
    return Tr::tr("串行口:“%1”- 串口出错，已关闭（%2）").arg(port, why);
}

ModbusLink::ModbusLink(QObject *parent) : QObject(parent), m_timeout(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_timeout->setTimerType(Qt::PreciseTimer);
    connect(m_timeout, &QTimer::timeout, this, &ModbusLink::onTimeout);
    m_clock.start();
}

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
    m_port = openModbusPort(line, error);
    if (!m_port) {
        m_claim.release();
        return false;
    }
    connect(m_port.get(), &QSerialPort::readyRead, this, &ModbusLink::takeBytes);
    connect(m_port.get(), &QSerialPort::errorOccurred, this, &ModbusLink::onPortError);
    m_line = line;
    m_timeoutMs = timeoutMs;
    const bool parity = line.parity.value_or(QSerialPort::NoParity) != QSerialPort::NoParity;
    const int bits = bitsPerCharacter(int(line.dataBits), parity, line.stopBits != QSerialPort::OneStop);
    m_characterNs = qint64(1e9 * bits / std::max(1, line.baud));
    m_silenceNs = qint64(SilenceChars * double(m_characterNs) + 0.5);
    // What an earlier user left in the driver is not ours; the first request still waits a silence, so a
    // frame on its way now is drained too.
    m_port->clear(QSerialPort::Input);
    m_lineBusyUntilNs = nowNs();
    m_quietNeededNs = m_silenceNs;
    m_strayFrames.clear();
    m_state = State::Idle;
    if (m_log)
        m_log->portOpened();
    return true;
}

void ModbusLink::close()
{
    m_timeout->stop();
    m_state = State::Idle;
    if (!m_port)
        return;
    m_port->disconnect(this);
    if (m_port->isOpen())
        m_port->close();
    // Closed from inside one of the port's own signals: it goes when that call has returned.
    m_port.release()->deleteLater();
    m_claim.release();
    if (m_log)
        m_log->portClosed();
}

bool ModbusLink::isOpen() const
{
    return m_port && m_port->isOpen();
}

void ModbusLink::read(unsigned station, PlcArea area, quint16 start, quint16 count)
{
    const QModbusRequest pdu(QModbusPdu::FunctionCode(readFunction(area)), start, count);
    m_request = frameOf(station, pdu);
    m_station = station;
    m_function = readFunction(area);
    m_expectedBytes = isBitArea(area) ? (count + 7) / 8 : 2 * count;
    m_attempt = 0;
    send();
}

void ModbusLink::write(unsigned station, PlcArea area, quint16 start, const QList<quint16> &values)
{
    const QModbusRequest pdu = writeRequest(area, start, values);
    m_request = frameOf(station, pdu);
    m_station = station;
    m_function = quint8(pdu.functionCode());
    m_expectedBytes = 0;
    m_attempt = 0;
    send();
}

void ModbusLink::send()
{
    if (!isOpen() || m_state != State::Idle) {
        ModbusAnswer failed;
        failed.error = isOpen() ? QStringLiteral("a request is in flight") : QStringLiteral("the line is not open");
        QTimer::singleShot(0, this, [this, failed] { emit answered(failed); });
        return;
    }
    if (!waitForQuietLine())
        return; // the port failed meanwhile
    ++m_attempt;
    m_received.clear();
    m_echoSeen = false;
    m_bytesCame = m_attempt > 1 && m_bytesCame;
    m_wrongShape = false;
    m_state = State::Waiting;
    if (m_log)
        m_log->recordFrame(TrafficDirection::Sent, m_request, m_attempt);
    m_port->write(m_request);
    m_port->flush(); // now, not one pass of the event loop later
    if (!isOpen())
        return;
    // On a wire the request ends this many characters later; the answer's silence counts from there.
    m_lineBusyUntilNs = nowNs() + m_request.size() * m_characterNs;
    m_timeout->start(m_timeoutMs);
}

// Sleeps until the line has been quiet for 3.5 characters; bytes that come meanwhile (a late or repeated
// answer, noise) are logged, discarded and start the silence again. Bounded by one answer timeout, so a
// line that never falls quiet still gets its request. False when the port failed meanwhile.
bool ModbusLink::waitForQuietLine()
{
    const qint64 giveUpNs = nowNs() + 2 * qint64(std::max(m_timeoutMs, m_lateWaitMs)) * 1000000;
    const qint64 quietNs = std::max(m_silenceNs, m_quietNeededNs);
    m_quietNeededNs = m_silenceNs;
    for (;;) {
        const qint64 leftNs = m_lineBusyUntilNs + quietNs - nowNs();
        if (leftNs > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(leftNs, PollSliceNs)));
        m_port->waitForReadyRead(0); // what came meanwhile goes through takeBytes()
        if (!isOpen())
            return false;
        if (m_lineBusyUntilNs + quietNs <= nowNs() || nowNs() > giveUpNs)
            return true;
    }
}

void ModbusLink::takeBytes()
{
    if (!m_port)
        return;
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    m_lineBusyUntilNs = nowNs();
    if (m_state != State::Waiting) {
        logDiscarded(bytes); // nothing is asked: a late or repeated answer, or noise
        if (frameLengthOf(bytes) == bytes.size() && modbusframe::crcMatches(bytes))
            m_strayFrames << bytes;
        return;
    }
    m_bytesCame = true;
    m_received += bytes;
    examine();
}

// Looks at what came for the request in flight: drops an echo of the request and whole frames that are
// not its answer, and concludes when the answer is whole.
ModbusLink::Scan ModbusLink::examine()
{
    for (;;) {
        if (m_request.startsWith(m_received) && m_received.size() < m_request.size())
            return Scan::Incomplete; // perhaps the beginning of an echo
        const bool writeEcho =
            m_function == QModbusPdu::WriteSingleCoil || m_function == QModbusPdu::WriteSingleRegister;
        // A single write's answer repeats the request: an echo shows only when a second copy follows.
        if (m_received.startsWith(m_request) && (!writeEcho || m_received.size() > m_request.size())) {
            m_echoSeen = true;
            m_received.remove(0, m_request.size());
            continue;
        }
        if (m_received.size() < 2)
            return Scan::Incomplete;
        if (quint8(m_received[0]) != m_station || (quint8(m_received[1]) & 0x7F) != m_function) {
            if (dropForeignFrame())
                continue;
            return Scan::Incomplete; // noise, or a frame not yet whole: the timeout tells
        }
        const int length = frameLengthOf(m_received);
        if (length < 0)
            return Scan::Incomplete; // a byte count no frame holds: broken, the timeout tells
        if (length == 0 || m_received.size() < length)
            return Scan::Incomplete;
        const QByteArray frame = m_received.left(length);
        m_received.remove(0, length);
        return finishFrame(frame);
    }
}

// A whole frame with a right CRC at the head of what came, for another station or function (the late
// answer of an earlier request, another master's traffic): logged and dropped. False when there is none.
bool ModbusLink::dropForeignFrame()
{
    const int length = frameLengthOf(m_received);
    if (length <= 0 || m_received.size() < length || !modbusframe::crcMatches(m_received.left(length)))
        return false;
    logDiscarded(m_received.left(length));
    m_strayFrames << m_received.left(length);
    m_received.remove(0, length);
    return true;
}

ModbusLink::Scan ModbusLink::finishFrame(const QByteArray &frame)
{
    if (!modbusframe::crcMatches(frame)) {
        logDiscarded(frame + m_received);
        m_received.clear();
        retryOr(ModbusAnswer::Kind::BadAnswer);
        return Scan::Retry;
    }
    const QModbusResponse pdu(QModbusPdu::FunctionCode(quint8(frame[1])), frame.mid(2, frame.size() - 4));
    ModbusAnswer answer;
    answer.frame = frame;
    if (quint8(frame[1]) & QModbusPdu::ExceptionByte) {
        if (m_log)
            m_log->recordFrame(TrafficDirection::Received, frame);
        answer.kind = ModbusAnswer::Kind::Exception;
        answer.exceptionCode = quint8(frame[2]);
        conclude(answer);
        return Scan::Done;
    }
    if (isRead(m_function) && quint8(frame[2]) != m_expectedBytes) {
        // A short or long answer: not the registers asked for, whatever its first bytes say.
        logDiscarded(frame);
        m_wrongShape = true;
        return examine();
    }
    if (m_log)
        m_log->recordFrame(TrafficDirection::Received, frame);
    if (!isRead(m_function)) {
        // The acknowledgement of a write repeats the address and the value or count it was sent.
        answer.kind = frame.mid(0, 6) == m_request.mid(0, 6) ? ModbusAnswer::Kind::Data : ModbusAnswer::Kind::WrongAck;
        conclude(answer);
        return Scan::Done;
    }
    const bool bits = m_function <= QModbusPdu::ReadDiscreteInputs;
    const int count = bits ? qFromBigEndian<quint16>(m_request.constData() + 4) : m_expectedBytes / 2;
    answer.kind = ModbusAnswer::Kind::Data;
    answer.values = valuesOf(pdu, bits, count);
    conclude(answer);
    return Scan::Done;
}

void ModbusLink::onTimeout()
{
    if (m_state != State::Waiting)
        return;
    if (!m_received.isEmpty()) {
        // Cut short by the timeout (or noise): broken, never decoded.
        logDiscarded(m_received);
        m_received.clear();
        retryOr(ModbusAnswer::Kind::Invalid);
        return;
    }
    if (m_wrongShape) {
        retryOr(ModbusAnswer::Kind::Invalid);
        return;
    }
    if (m_log)
        m_log->recordNoAnswer(m_attempt, m_timeoutMs, m_bytesCame);
    // An answer may still be on its way: the next request waits until the line has been quiet a while.
    // Without that wait the line has been quiet since the request ended: the next one may leave at once.
    const int lateWaitMs = m_lateWaitMs < 0 ? m_timeoutMs : m_lateWaitMs;
    if (lateWaitMs > 0) {
        m_lineBusyUntilNs = std::max(m_lineBusyUntilNs, nowNs());
        m_quietNeededNs = qint64(lateWaitMs) * 1000000;
    }
    ModbusAnswer answer;
    answer.kind = m_echoSeen ? ModbusAnswer::Kind::Echo : ModbusAnswer::Kind::NoAnswer;
    conclude(answer);
}

// A damaged answer is asked for once more; the second damaged one is the outcome.
void ModbusLink::retryOr(ModbusAnswer::Kind kind)
{
    m_timeout->stop();
    m_state = State::Idle;
    if (m_attempt < 2) {
        // After the events in hand, so a damaged frame's tail is drained by the next silence.
        QTimer::singleShot(0, this, [this] {
            if (isOpen() && m_state == State::Idle)
                send();
        });
        return;
    }
    ModbusAnswer answer;
    answer.kind = kind;
    conclude(answer);
}

void ModbusLink::conclude(ModbusAnswer answer)
{
    m_timeout->stop();
    m_state = State::Idle;
    if (!m_received.isEmpty()) {
        // What came after the answer in the same read (a repeated answer, a long tail) is not it.
        logDiscarded(m_received);
        if (frameLengthOf(m_received) == m_received.size() && modbusframe::crcMatches(m_received))
            m_strayFrames << m_received;
        m_received.clear();
    }
    answer.bytesCame = answer.bytesCame || m_bytesCame;
    answer.strayFrames = m_strayFrames;
    m_strayFrames.clear();
    // Queued: the receiver sends the next request from its slot, outside the port's own signal.
    QTimer::singleShot(0, this, [this, answer] { emit answered(answer); });
}

void ModbusLink::onPortError(QSerialPort::SerialPortError error)
{
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError || !m_port)
        return;
    if (dismissSpuriousReadError(*m_port, error)) // a late read-ready notice: the bytes were taken already
        return;
    fail(m_port->errorString());
}

// The port failed (a pulled adapter, a hung-up terminal): nothing more can be sent; the link closes at once
// so nothing retries the failed write, and whoever waits learns it with the port's name.
void ModbusLink::fail(const QString &why)
{
    const QString port = m_line.port;
    close();
    ModbusAnswer answer;
    answer.kind = ModbusAnswer::Kind::Failed;
    answer.error = modbusPortFailedText(port, why);
    QTimer::singleShot(0, this, [this, answer] { emit answered(answer); });
}

void ModbusLink::logDiscarded(const QByteArray &bytes)
{
    if (m_log && !bytes.isEmpty())
        m_log->recordBadFrame(m_attempt, bytes);
}
