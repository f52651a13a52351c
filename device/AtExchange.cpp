#include "AtExchange.h"

#include "TrafficLog.h"

#include <algorithm>
#include <cstring>

namespace {

// Clamps what a Read reports to what was asked for, so a misbehaving device layer cannot make us read
// or write past our buffers.
qint64 readInto(SerialIo &io, char *buffer, qint64 limit)
{
    const qint64 n = io.Read(buffer, limit);
    return std::clamp<qint64>(n, 0, limit);
}

// Reads like readInto and records what was read in the port's log.
qint64 readLogged(SerialIo &io, char *buffer, qint64 limit)
{
    const qint64 n = readInto(io, buffer, limit);
    if (n > 0)
        if (TrafficLog *log = io.trafficLog())
            log->recordReceived(QByteArray(buffer, qsizetype(n)));
    return n;
}

// Drops what has arrived. A logged port first reads it out, so the log holds every byte the device sent.
void discardLogged(SerialIo &io)
{
    if (io.trafficLog()) {
        char chunk[at::ChunkBytes];
        for (int i = 0; i < 1000 && readLogged(io, chunk, at::ChunkBytes) > 0; ++i) {
        }
    }
    io.discardInput();
}

// Writes the command and records it in the port's log; returns the log's time of the send.
qint64 writeLogged(SerialIo &io, const QByteArray &command, const QByteArray &shown, int attempt)
{
    TrafficLog *log = io.trafficLog();
    if (log)
        log->recordSent(shown.isEmpty() ? command : shown, attempt);
    io.Write(command.constData(), command.size());
    return log ? log->now() : 0;
}

struct Markers {
    const QByteArray &success;
    const QByteArray &error;
};

// The end of the first answer in reply at or after from, -1 when there is none. *success tells which.
qsizetype nextAnswerEnd(const QByteArray &reply, qsizetype from, const Markers &m, bool *success)
{
    const qsizetype s = m.success.isEmpty() ? -1 : reply.indexOf(m.success, from);
    const qsizetype e = m.error.isEmpty() ? -1 : reply.indexOf(m.error, from);
    if (s < 0 && e < 0)
        return -1;
    *success = s >= 0 && (e < 0 || s < e);
    return *success ? s + m.success.size() : e + m.error.size();
}

// Passes over the answers owed to earlier sends in reply from *consumed on; returns true once none is owed.
bool skipOwedAnswers(const QByteArray &reply, qsizetype *consumed, int *owed, const Markers &m)
{
    bool success = false;
    for (qsizetype end; *owed > 0 && (end = nextAnswerEnd(reply, *consumed, m, &success)) >= 0; --*owed)
        *consumed = end;
    return *owed == 0;
}

// Passes over, from *consumed on, the answers that begin with tag (the answer's tag comes before its marker).
void skipStrayAnswers(const QByteArray &reply, qsizetype *consumed, const QByteArray &tag, const Markers &m)
{
    bool success = false;
    for (;;) {
        const qsizetype tagAt = reply.indexOf(tag, *consumed);
        const qsizetype end = nextAnswerEnd(reply, *consumed, m, &success);
        if (tagAt < 0 || end < 0)
            return;
        const qsizetype markerAt = end - (success ? m.success.size() : m.error.size());
        if (tagAt > markerAt)
            return; // the first answer from here on is not the stray one
        *consumed = end;
    }
}

// Before the purge throws away what has arrived, counts the late answers in it as received, so a purge
// does not leave them owed for ever.
void drainOwedAnswers(SerialIo &io, int *owed, const Markers &m)
{
    char chunk[at::ChunkBytes];
    QByteArray received;
    for (int i = 0; i < 64 && *owed > 0; ++i) {
        const qint64 n = readLogged(io, chunk, at::ChunkBytes);
        if (n == 0)
            break;
        received.append(chunk, qsizetype(n));
        qsizetype consumed = 0;
        skipOwedAnswers(received, &consumed, owed, m);
        // Keep only what may be the beginning of a marker split between two reads.
        received = received.mid(std::max(consumed, received.size() - 64));
    }
}

// How much of the beginning of reply is the device echoing command back: its own bytes are no answer, even
// where they hold a marker (a name "BOOK1" in an entry's command). The whole reply while it may still grow
// into the echo; the echoed bytes once they cover the command's text (the line end may differ); else 0.
qsizetype echoLength(const QByteArray &reply, const QByteArray &command)
{
    qsizetype same = 0;
    const qsizetype limit = std::min(reply.size(), command.size());
    while (same < limit && reply.at(same) == command.at(same))
        ++same;
    if (same == 0)
        return 0;
    if (same == reply.size())
        return same;
    qsizetype text = command.size();
    while (text > 0 && (command.at(text - 1) == '\r' || command.at(text - 1) == '\n'))
        --text;
    return same >= text ? same : 0;
}

} // namespace

bool SendAtCommand(SerialIo &io, Waiter &wait, const QByteArray &command, const QByteArray &successMarker,
                   const QByteArray &errorMarker, AtExchangeResult *result, int *unansweredSends,
                   const QByteArray &shownCommand, const QByteArray &strayAnswerTag)
{
    AtExchangeResult local;
    AtExchangeResult &r = result ? *result : local;
    r = AtExchangeResult{};
    int localOwed = 0;
    int &owed = unansweredSends ? *unansweredSends : localOwed;
    const Markers markers{successMarker, errorMarker};

    if (!io.isOpen())
        return false;

    QByteArray reply; // what the markers are looked for in
    reply.reserve(at::ReplyBytes);
    // Every byte of the attempt, zero bytes and what follows them included: the reply shown and masked.
    // A secret echoed with a zero byte inside must be seen whole to be masked.
    QByteArray heard;
    char chunk[at::ChunkBytes + 1];

    for (int attempt = 0; attempt < at::Attempts; ++attempt) {
        if (owed > 0) {
            const int before = owed;
            drainOwedAnswers(io, &owed, markers);
            r.lateAnswerSeen = r.lateAnswerSeen || owed < before;
        }
        // Nothing received before this send (a late answer, an earlier attempt's answer) may count.
        discardLogged(io);
        reply.clear();
        heard.clear();
        qsizetype consumed = 0; // the reply up to here holds answers to earlier sends
        bool answered = false;
        const qint64 sentAt = writeLogged(io, command, shownCommand, attempt + 1);
        ++r.writes;
        TrafficLog *log = io.trafficLog();

        for (int poll = 0; poll < at::PollsPerAttempt; ++poll) {
            wait.sleep(at::PollIntervalMs);
            // A port that went away (cable pulled) cannot answer: give up at once instead of retrying.
            if (!io.isOpen()) {
                r.lastReply = heard;
                r.portLost = true;
                if (log)
                    log->recordNoAnswer(attempt + 1, log->now() - sentAt);
                return false;
            }
            const qint64 n = readInto(io, chunk, at::ChunkBytes);
            chunk[n] = '\0';
            // Zero bytes before the text are skipped; a zero byte inside it ends what this poll adds.
            const char *text = chunk;
            while (text < chunk + n && *text == '\0')
                ++text;
            const qsizetype length = qsizetype(std::strlen(text));
            // Whatever would not fit into the reply is dropped.
            reply.append(text, std::min<qsizetype>(length, at::ReplyBytes - reply.size()));
            heard.append(chunk, std::min<qsizetype>(n, at::ReplyBytes - heard.size()));

            if (n == 0)
                continue;
            consumed = std::max(consumed, echoLength(reply, command));
            const qsizetype before = consumed;
            if (!strayAnswerTag.isEmpty())
                skipStrayAnswers(reply, &consumed, strayAnswerTag, markers);
            const bool owedSkipped = skipOwedAnswers(reply, &consumed, &owed, markers);
            r.lateAnswerSeen = r.lateAnswerSeen || consumed > before;
            r.ok = owedSkipped && reply.indexOf(successMarker, consumed) >= 0;
            answered = r.ok || (owedSkipped && !errorMarker.isEmpty() && reply.indexOf(errorMarker, consumed) >= 0);
            if (log)
                log->recordReceived(QByteArray(chunk, qsizetype(n)), answered ? log->now() - sentAt : -1);
            if (r.ok) {
                r.lastReply = heard;
                return true;
            }
            if (answered)
                break;
        }
        if (!answered) {
            ++owed; // its answer may still come, during a later send
            if (log)
                log->recordNoAnswer(attempt + 1, log->now() - sentAt, !heard.isEmpty());
        }
        r.refused = answered;
        r.lastReply = heard;
    }
    return false;
}

QByteArray SendAtQuery(SerialIo &io, Waiter &wait, const QByteArray &command, int waitMs)
{
    if (!io.isOpen())
        return {};
    discardLogged(io);
    const qint64 sentAt = writeLogged(io, command, {}, 1);
    wait.sleep(waitMs);
    if (!io.isOpen())
        return {};
    char buffer[at::QueryBytes + 1];
    const qint64 n = readInto(io, buffer, at::QueryBytes);
    if (TrafficLog *log = io.trafficLog()) {
        if (n > 0)
            log->recordReceived(QByteArray(buffer, qsizetype(n)), log->now() - sentAt);
        else
            log->recordNoAnswer(1, log->now() - sentAt);
    }
    buffer[n] = '\0';
    return QByteArray(buffer, qsizetype(std::strlen(buffer)));
}

PolledAnswer SendAtQueryPolled(SerialIo &io, Waiter &wait, const QByteArray &command, int waitMs, int tailMs)
{
    PolledAnswer answer;
    if (!io.isOpen())
        return answer;
    discardLogged(io);
    const qint64 sentAt = writeLogged(io, command, {}, 1);
    TrafficLog *log = io.trafficLog();
    char chunk[at::ChunkBytes + 1];
    bool lastPollHeard = false;
    // Past waitMs only while the answer is still coming: a poll that brings nothing ends it.
    for (int waited = 0; !answer.answered && (waited < waitMs || (lastPollHeard && waited < waitMs + tailMs));) {
        const int step = std::min(at::PollIntervalMs, waitMs + (waited < waitMs ? 0 : tailMs) - waited);
        wait.sleep(step);
        waited += step;
        lastPollHeard = false;
        if (!io.isOpen())
            break;
        const qint64 n = readInto(io, chunk, at::ChunkBytes);
        if (n == 0)
            continue;
        lastPollHeard = true;
        chunk[n] = '\0';
        // Zero bytes before the text are skipped, as the command exchange skips them.
        const char *text = chunk;
        while (text < chunk + n && *text == '\0')
            ++text;
        const qsizetype length = qsizetype(std::strlen(text));
        answer.reply.append(text, std::min<qsizetype>(length, at::QueryBytes - answer.reply.size()));
        answer.answered = answer.reply.contains(at::OkMarker) || answer.reply.contains(at::ErrorMarker);
        if (log)
            log->recordReceived(QByteArray(chunk, qsizetype(n)), answer.answered ? log->now() - sentAt : -1);
    }
    answer.ok = answer.reply.contains(at::OkMarker) && !answer.reply.contains(at::ErrorMarker);
    if (log && !answer.answered)
        log->recordNoAnswer(1, log->now() - sentAt);
    return answer;
}
