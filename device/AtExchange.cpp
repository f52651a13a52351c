#include "AtExchange.h"

#include <algorithm>
#include <cstring>

namespace {

// Clamps what a Read reports to what was asked for, so a misbehaving device layer cannot make us read
// or write past our buffers.
qint64 readInto(SerialIo &io, char *buffer, qint64 limit) {
    const qint64 n = io.Read(buffer, limit);
    return std::clamp<qint64>(n, 0, limit);
}

} // namespace

bool SendAtCommand(SerialIo &io, Waiter &wait, const QByteArray &command, const QByteArray &successMarker,
                   const QByteArray &errorMarker, AtExchangeResult *result) {
    AtExchangeResult local;
    AtExchangeResult &r = result ? *result : local;
    r = AtExchangeResult{};

    if (!io.isOpen())
        return false;

    QByteArray reply;
    reply.reserve(at::ReplyBytes);
    char chunk[at::ChunkBytes + 1];

    for (int attempt = 0; attempt < at::Attempts; ++attempt) {
        // Nothing received before this send (a late answer, an earlier attempt's answer) may count.
        io.discardInput();
        reply.clear();
        io.Write(command.constData(), command.size());
        ++r.writes;

        for (int poll = 0; poll < at::PollsPerAttempt; ++poll) {
            wait.sleep(at::PollIntervalMs);
            // A port that went away (cable pulled) cannot answer: give up at once instead of retrying.
            if (!io.isOpen()) {
                r.lastReply = reply;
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

            if (n != 0 && reply.contains(successMarker)) {
                r.ok = true;
                r.lastReply = reply;
                return true;
            }
            if (n != 0 && !errorMarker.isEmpty() && reply.contains(errorMarker))
                break;
        }
        r.lastReply = reply;
    }
    return false;
}

QByteArray SendAtQuery(SerialIo &io, Waiter &wait, const QByteArray &command, int waitMs) {
    if (!io.isOpen())
        return {};
    io.discardInput();
    io.Write(command.constData(), command.size());
    wait.sleep(waitMs);
    if (!io.isOpen())
        return {};
    char buffer[at::QueryBytes + 1];
    const qint64 n = readInto(io, buffer, at::QueryBytes);
    buffer[n] = '\0';
    return QByteArray(buffer, qsizetype(std::strlen(buffer)));
}
