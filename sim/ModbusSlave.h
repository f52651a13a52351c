#pragma once
// The simulator's Modbus RTU slave: several stations with the four areas from a map file, exception 02 for
// an address the map does not hold, silence for a station it does not know, no answer to a frame whose CRC
// is wrong. With pacing, each answer is due when a wire at the line's speed would have carried the request,
// the 3.5-character silence that ends it, the answer time and the answer. A master that starts a request
// less than 3.5 characters after the end of an answer is breaking the protocol; that is counted and told.
// Free of terminal code: times are given in microseconds on the serve loop's clock.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <optional>

// The ways a hostile slave (or the line) spoils its answers, for testing the master.
enum class ModbusFault {
    Duplicate,    // every answer is sent twice
    Short,        // a register read's answer holds one register less (byte count and CRC agree)
    Long,         // a register read's answer holds one register more (byte count and CRC agree)
    Truncate,     // every answer loses its last three bytes
    Noise,        // three bytes of noise go before every answer
    Echo,         // the request comes back before the answer, as from an echoing RS-485 adapter
    WrongAck,     // a write's acknowledgement carries another value
    StorePlusOne, // a register write stores the value plus one (the acknowledgement is right)
};

// "duplicate", "short", "long", "truncate", "noise", "echo", "wrong-ack", "store-plus-one".
std::optional<ModbusFault> modbusFaultNamed(const QString &name);

struct ModbusSlaveOptions {
    bool pace = false;
    int baud = 9600;
    int bitsPerCharacter = 10; // start, data, parity, stop bits
    double answerMs = 0;       // the slave's own time between request and answer
    int corruptAnswers = 0;    // this many answers first go out with a wrong CRC
    QList<ModbusFault> faults;

    bool has(ModbusFault fault) const { return faults.contains(fault); }
};

class ModbusSlave {
public:
    // One station's registers: per area (0X, 1X, 3X, 4X) the mapped addresses and their values.
    using Area = QHash<quint16, quint16>;
    struct Station {
        std::array<Area, 4> areas;
    };

    // Reads a map: {"1": {"4X": {"100": 1234, ...}, "0X": {"5": 1}}, "3": {...}}. On a problem returns nothing
    // and says why in *error.
    static std::optional<QHash<int, Station>> readMap(const QByteArray &json, QString *error);

    ModbusSlave(const QHash<int, Station> &stations, const ModbusSlaveOptions &options);

    struct Answer {
        QByteArray bytes;
        qint64 dueUs = 0; // when it is to be written
    };
    // Takes bytes received at nowUs and returns the answers they cause.
    QList<Answer> receive(const QByteArray &bytes, qint64 nowUs);
    // The answers' end on the line: call when an answer has been written at nowUs (later than due when the
    // terminal was full).
    void answerSent(qint64 nowUs) { m_lineFreeUs = std::max(m_lineFreeUs, nowUs); }

    // Messages about the master's faults (sending too soon, a bad CRC), one a line, taken once.
    QStringList takeWarnings();
    int earlyRequests() const { return m_early; }

    // The answer to one whole request frame (CRC already checked); empty for a station that stays silent.
    QByteArray answerTo(const QByteArray &request);

private:
    double characterUs() const;
    // A request begins at nowUs: is it too soon after the last answer?
    void frameStarts(qint64 nowUs);
    int frameLength() const; // of the request at the head of the buffer, or 0 when not yet known
    QByteArray readBits(Station &s, int area, const QByteArray &request);
    QByteArray readRegisters(Station &s, int area, const QByteArray &request);
    QByteArray writeSingle(Station &s, const QByteArray &request);
    QByteArray writeMultiple(Station &s, const QByteArray &request);
    // The answer as the faults spoil it.
    QByteArray spoiled(QByteArray answer) const;

    QHash<int, Station> m_stations;
    ModbusSlaveOptions m_options;
    QByteArray m_buffer;
    qint64 m_frameStartUs = -1;
    qint64 m_lineFreeUs = -1; // when the last answer ended
    int m_corruptLeft = 0;
    int m_early = 0;
    QStringList m_warnings;
};
