#pragma once
// One Modbus RTU serial line as the master's end: Qt's QModbusRtuSerialClient on the port, one request at a
// time, every frame in the traffic log. An answer that fails its check (CRC, or one that does not belong to
// the request) is asked for once more; a silent slave costs one timeout. The reader, the line scan and the
// test write share it. Lives on the thread that uses it; talks through answered(), never waits in a loop.
#include "PlcVariable.h"
#include "PortRegistry.h"
#include "SerialLine.h"

#include <QElapsedTimer>
#include <QList>
#include <QModbusDataUnit>
#include <QObject>
#include <QString>

class QModbusReply;
class QModbusRtuSerialClient;
class TrafficLog;

struct ModbusAnswer {
    enum class Kind {
        Data,      // values hold the registers, or one 0/1 per bit
        Exception, // exceptionCode holds the slave's exception code
        NoAnswer,  // nothing came within the timeout
        BadAnswer, // what came failed its check, twice
        Failed,    // the port failed: error says why; the link is closed
    };
    Kind kind = Kind::Failed;
    QList<quint16> values;
    int exceptionCode = 0;
    QString error;
};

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
    // The silence Qt keeps before each request (ms).
    int interFrameDelayMs() const;

    // Frames go to log (may be null); the log must outlive the link or be unset first.
    void setTrafficLog(TrafficLog *log) { m_log = log; }

    // Sends a read of count registers or bits from start; answered() follows. One request at a time.
    void read(unsigned station, PlcArea area, quint16 start, quint16 count);
    // Sends a write of values (registers, or 0/1 per coil) from start; answered() follows with no values.
    void write(unsigned station, PlcArea area, quint16 start, const QList<quint16> &values);

signals:
    void answered(const ModbusAnswer &answer);

private:
    enum class Op { Read, Write };
    void send();
    void onFinished(QModbusReply *reply);
    void logSent(const QModbusDataUnit &unit);
    void logAnswer(const QModbusReply *reply);
    void finish(const ModbusAnswer &answer);

    QModbusRtuSerialClient *m_client = nullptr;
    PortUse m_use = PortUse::PlcRead;
    PortClaim m_claim;
    TrafficLog *m_log = nullptr;
    SerialLine m_line;
    Op m_op = Op::Read;
    QModbusDataUnit m_unit;
    unsigned m_station = 0;
    int m_attempt = 0;
    bool m_busy = false;
};
