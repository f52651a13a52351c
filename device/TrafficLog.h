#pragma once
// The traffic log of a serial port: every byte written to it and read from it while it is open, as
// records in order, with the MQTT password and the device key masked. The AT exchange writes it (a port
// carries its log, see SerialIo::setTrafficLog); the window's pane, cloudcfg-cli's --log and -v and the
// batch download read it. One log belongs to one port and is written from the thread that runs its
// exchange; records() and the sink may be used from any thread.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

enum class TrafficDirection : quint8 { Sent, Received };

struct TrafficRecord {
    qint64 ms = 0; // since the port opened
    TrafficDirection direction = TrafficDirection::Sent;
    QByteArray bytes; // as they went over the line, the secrets masked
    // Sent by a command exchange: which send of the command this is (1 to 3); 0 for other bytes.
    int attempt = 0;
    // Received, ending an attempt: how long the answer took since its send (ms), or -1.
    qint64 answerMs = -1;
    // Received, ending an attempt that got no answer: bytes is empty and attempt names the send.
    bool noAnswer = false;
    // With noAnswer: bytes did come, but none was the answer looked for (an "OK" where the command waits for
    // its own words).
    bool otherBytesCame = false;
    // A Modbus RTU frame: shown in hex with its station and function.
    bool frame = false;
    // Received, a Modbus answer that failed its check (CRC, or not an answer to the request): discarded;
    // bytes holds what came (empty in older records).
    bool badFrame = false;

    bool operator==(const TrafficRecord &) const = default;
};

class TrafficLog {
public:
    static constexpr int DefaultCapacity = 10000;
    using Sink = std::function<void(const TrafficRecord &)>;
    using Clock = std::function<qint64()>;

    explicit TrafficLog(int capacity = DefaultCapacity);

    // Texts that never appear in a record: every occurrence in what is received is masked, and so is a
    // beginning of one at the end of a read (held back until the next bytes show whether it goes on).
    void setSecrets(const QList<QByteArray> &secrets);
    // Called for every record as it is made, on the recording thread.
    void setSink(Sink sink);
    // Where the times come from (ms); tests run the exchange in virtual time. Default: a real clock.
    void setClock(Clock clock);

    // The port opened: times count from now.
    void portOpened();
    // The port closed: what is held back is written out.
    void portClosed();

    // shown: the bytes as they may be shown (the caller masks what it knows to be a secret).
    void recordSent(const QByteArray &shown, int attempt = 0);
    void recordReceived(const QByteArray &bytes, qint64 answerMs = -1);
    // otherBytesCame: something arrived during the attempt, but not its answer.
    void recordNoAnswer(int attempt, qint64 waitedMs, bool otherBytesCame = false);
    // A Modbus RTU frame as it went over the line (no secret can be in one); attempt as for recordSent.
    void recordFrame(TrafficDirection direction, const QByteArray &frame, int attempt = 0);
    // A Modbus answer that failed its check and was discarded, with the bytes that came when they are known.
    void recordBadFrame(int attempt, const QByteArray &bytes = {});
    // Writes out a held-back beginning of a secret (masked): nothing more of it can follow now.
    void flush();

    qint64 now() const;
    // The last records, at most the capacity, oldest first.
    QList<TrafficRecord> records() const;
    void clear();

private:
    void add(TrafficRecord record);
    void flushHeld();

    const int m_capacity;
    mutable QMutex m_mutex;
    std::deque<TrafficRecord> m_records;
    QList<QByteArray> m_secrets;
    Sink m_sink;
    Clock m_clock;
    QElapsedTimer m_timer;
    QByteArray m_held; // received bytes that may be the beginning of a secret
    qint64 m_heldAt = 0;
};

// A record's bytes as one line of text: printable ASCII as it is, GBK characters decoded, \r \n \t and
// the backslash written as escapes, every other byte as \xHH.
QString escapedTrafficText(const QByteArray &bytes);

// A Modbus frame's bytes in hex ("01 03 00 64 00 02 85 D4").
QString frameHexText(const QByteArray &bytes);

// One record in the program's words: time (s.mmm since the port opened), direction (translated), and the
// bytes (escaped, or in hex for a Modbus frame) with the attempt or answer note after them.
struct TrafficLineParts {
    QString time, direction, text;
};
TrafficLineParts trafficLineParts(const TrafficRecord &record);
// One record as a line of the program's log (the window's pane and its saved file): the parts above, two
// spaces apart. No line end.
QString trafficLine(const TrafficRecord &record);
// One record as a line of cloudcfg-cli's log: "<ms> ms<TAB>sent|received<TAB><escaped bytes>[<TAB>note]",
// the note being "attempt N", "answer after N ms", "no answer (attempt N, N ms)" or, where bytes came but
// not the answer looked for, "no expected answer (attempt N, N ms)". A Modbus frame is in hex,
// noted "station N function N" (and "attempt N"); a discarded answer reads "bad frame".
QString trafficLineForScripts(const TrafficRecord &record);
