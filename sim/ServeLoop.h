#pragma once
// The simulator's serve loop: reads what the client sends, hands it to the gateway and sends the answers
// with the configured timing, until SIGTERM or SIGINT.
#include "Gateway.h"

#include <QByteArray>

#include <deque>

class ByteLog;
class PseudoTerminal;

// When and how the answers go out.
struct ReplyTiming {
    int latencyMs = 0;
    bool byteByByte = false;
    int byteGapMs = 5;
    int leadingNuls = 0;
};

// Answers waiting for their time, in order; nothing is sent before an earlier answer.
class ReplyQueue {
public:
    explicit ReplyQueue(const ReplyTiming &timing) : m_timing(timing) {}

    // Queues an answer that became due at now (ms on the simulator's clock).
    void schedule(const QByteArray &answer, qint64 now);
    // Writes what is due at now to fd; a full terminal buffer (nobody reading) is retried later.
    void sendDue(int fd, qint64 now);
    // How long poll() may wait before the next answer is due: -1 when none waits.
    int pollTimeout(qint64 now) const;

private:
    struct Outgoing {
        qint64 due; // ms on the simulator's clock
        QByteArray bytes;
    };
    ReplyTiming m_timing;
    std::deque<Outgoing> m_out;
    qint64 m_lastDue = 0;
};

// Installs the stop signals' handlers.
void catchStopSignals();
// Whether SIGTERM or SIGINT has come.
bool stopWasRequested();

// What one wait for the client's bytes gave.
enum class ClientRead {
    Bytes,   // bytes came
    Nothing, // the wait ended without bytes (or no client side is attached: paused 20 ms, so a loop does not spin)
    Failed,  // poll() failed: the loop should end
};
// Waits up to waitUs microseconds (negative: until bytes or a signal come) for the client's bytes on fd and
// reads what is there into bytes.
ClientRead readClient(int fd, qint64 waitUs, QByteArray &bytes);

// Serves until a stop signal arrives. Returns when stopped, or when poll() fails, or (unplugAfterLines > 0)
// once that many lines have come, unanswered from the last one on: the unit is taken away mid-download.
void serve(const PseudoTerminal &terminal, Gateway &gateway, const ReplyTiming &timing, ByteLog &log,
           int unplugAfterLines = 0);
