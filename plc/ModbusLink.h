#pragma once
// One Modbus RTU serial line as the master's end: our own framing, CRC and timing on a QSerialPort, with Qt
// Serial Bus's PDU types for the requests and answers. One request at a time, every frame in the traffic log.
//
// Timing: a request leaves as soon as the line has been quiet for 3.5 characters at its own bits per
// character, counted on a monotonic nanosecond clock from the last byte of the previous frame (a precise
// sleep, not a whole-millisecond timer). An answer is complete at the length its function code and byte
// count give, or at an exception frame; it counts only for the request in flight: same station, same
// function, the byte count asked for, the CRC right, before the request's timeout. Anything else is
// discarded and logged with its bytes. A frame that the timeout cuts short is broken and never decoded.
// A damaged answer (wrong CRC, cut short, noise) is asked for once more. Bytes that arrive while the line
// should be quiet (a late or duplicated answer) are drained until it has been quiet for 3.5 characters.
// A port error ends everything at once with a message naming the port.
//
// Lives on the thread that uses it; talks through answered(), never waits in a loop beyond one silence.
#include "PlcVariable.h"
#include "PortRegistry.h"
#include "SerialLine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <memory>

class QTimer;
class TrafficLog;

struct ModbusAnswer {
    enum class Kind {
        Data,      // values hold the registers, or one 0/1 per bit
        Exception, // exceptionCode holds the slave's exception code (0 to 255)
        NoAnswer,  // nothing for this request came within the timeout
        BadAnswer, // a frame of the right size failed its CRC, twice
        Invalid,   // what came was cut short, too long, of the wrong byte count or noise, twice
        Echo,      // only the request itself came back: an RS-485 adapter that echoes what it sends
        WrongAck,  // a write's acknowledgement does not repeat the request: frame holds it
        Failed,    // the port failed: error says why, naming the port; the link is closed
    };
    Kind kind = Kind::Failed;
    QList<quint16> values;
    int exceptionCode = 0;
    QString error;
    QByteArray frame;       // the answer taken (Data, Exception, WrongAck) or the last bytes that came
    bool bytesCame = false; // any byte arrived while this request was in flight (taken or not)
    // Whole frames with a right CRC that were not this request's answer (a late answer of an earlier one),
    // since the previous answer.
    QList<QByteArray> strayFrames;
};

// Why an answer that is no data (an exception, silence, damage, an echo, a wrong acknowledgement, a failed
// port) gave no value from station: the one text the reader, the writer and the window show for it.
QString answerErrorText(const ModbusAnswer &answer, unsigned station);

// The port the link talks through. One function, so the place a port comes from can change in one place.
std::unique_ptr<QSerialPort> openModbusPort(const SerialLine &line, QString *error);

// "串行口:“<port>”- 串口出错，已关闭（<why>）": what every Modbus command says when its port fails.
QString modbusPortFailedText(const QString &port, const QString &why);

class ModbusLink : public QObject {
    Q_OBJECT
public:
    explicit ModbusLink(QObject *parent = nullptr);
    ~ModbusLink() override;

    // What the port is opened for (the PortRegistry names it when another job asks for the port).
    void setUse(PortUse use) { m_use = use; }
    // Opens the line (the parity NoParity where the line keeps the last one), claimed from the PortRegistry;
    // on failure *error holds the port's message or the registry's refusal. timeoutMs bounds the wait for
    // each answer. close() gives the port back.
    bool open(const SerialLine &line, int timeoutMs, QString *error);
    void close();
    bool isOpen() const;
    SerialLine line() const { return m_line; }
    // The silence kept before each request, in nanoseconds: 3.5 characters of the line.
    qint64 silenceNs() const { return m_silenceNs; }

    // After a request that got no answer, the next one waits until the line has been quiet this long (ms),
    // so a late answer is drained rather than taken for the next request, which asks in the same shape
    // (RTU frames carry no transaction number). Default: one answer timeout; 0: 3.5 characters only.
    void setLateAnswerWaitMs(int ms) { m_lateWaitMs = ms; }

    // Frames go to log (may be null); the log must outlive the link or be unset first.
    void setTrafficLog(TrafficLog *log) { m_log = log; }

    // Sends a read of count registers or bits from start; answered() follows. One request at a time.
    void read(unsigned station, PlcArea area, quint16 start, quint16 count);
    // Sends a write of values (registers, or 0/1 per coil) from start; answered() follows with no values.
    void write(unsigned station, PlcArea area, quint16 start, const QList<quint16> &values);

signals:
    void answered(const ModbusAnswer &answer);

private:
    enum class State { Idle, Waiting };
    // What the bytes received so far make of the answer.
    enum class Scan { Incomplete, Done, Retry };
    void send();
    bool waitForQuietLine();
    void takeBytes();
    Scan examine();
    bool dropForeignFrame();
    Scan finishFrame(const QByteArray &frame);
    void onTimeout();
    void onPortError(QSerialPort::SerialPortError error);
    void fail(const QString &why);
    void conclude(ModbusAnswer answer);
    void retryOr(ModbusAnswer::Kind kind);
    void logDiscarded(const QByteArray &bytes);
    qint64 nowNs() const { return m_clock.nsecsElapsed(); }

    PortUse m_use = PortUse::PlcRead;
    PortClaim m_claim;
    std::unique_ptr<QSerialPort> m_port;
    QTimer *m_timeout = nullptr;
    TrafficLog *m_log = nullptr;
    SerialLine m_line;
    int m_timeoutMs = 1000;
    int m_lateWaitMs = -1;      // -1: the timeout
    qint64 m_quietNeededNs = 0; // before the next request
    QElapsedTimer m_clock;
    qint64 m_silenceNs = 0;
    qint64 m_characterNs = 0;
    qint64 m_lineBusyUntilNs = 0; // the end of the last byte on the line, as far as we know
    State m_state = State::Idle;

    // The request in flight.
    QByteArray m_request;
    unsigned m_station = 0;
    quint8 m_function = 0;
    int m_expectedBytes = 0; // the byte count of a read's answer
    int m_attempt = 0;
    QByteArray m_received; // since the request was sent, the echo and discarded frames removed
    bool m_echoSeen = false;
    bool m_bytesCame = false;
    bool m_wrongShape = false; // a whole frame for this station and function of the wrong size came
    QList<QByteArray> m_strayFrames;
};
