/*
 * Runs the simulator's serve loop. Each round writes the answers whose time has come, then waits
 * for the client's bytes only until the next queued answer is due, and hands what arrives to the
 * log and the gateway. The gateway's answers go into a ReplyQueue, which gives each a due time on
 * the loop's millisecond clock and never lets one overtake an earlier one. A stop signal sets a
 * flag; because it also interrupts ppoll(), which then returns Nothing, the loop sees the flag at
 * once.
 */
#include "ServeLoop.h"

#include "PseudoTerminal.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <poll.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int)
{
    stopRequested = 1;
}

} // namespace

void ReplyQueue::schedule(const QByteArray &answer, qint64 now)
{
    const QByteArray bytes = QByteArray(m_timing.leadingNuls, '\0') + answer;
    // Example: with a latency of 100, an answer scheduled at 0 is due at 100. One scheduled at 50
    // while that is queued is due at 150, or later if the first went byte by byte.
    qint64 due = std::max(now + m_timing.latencyMs, m_lastDue);
    if (m_timing.byteByByte) {
        for (char c : bytes) {
            m_out.push_back({due, QByteArray(1, c)});
            // Three bytes with a gap of 5 go out at 100, 105 and 110, and m_lastDue becomes 115.
            // The next answer therefore starts at least one gap after the last byte.
            due += m_timing.byteGapMs;
        }
    } else {
        m_out.push_back({due, bytes});
    }
    m_lastDue = due;
}

void ReplyQueue::sendDue(int fd, qint64 now)
{
    while (!m_out.empty() && m_out.front().due <= now) {
        Outgoing &next = m_out.front();
        const ssize_t n = ::write(fd, next.bytes.constData(), size_t(next.bytes.size()));
        // The terminal is full. The entry stays as it is and is tried again on a later round.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0) {
            m_out.pop_front(); // nobody can take it
            continue;
        }
        // After a partial write, only the unwritten tail is kept, so the next try continues where
        // this one stopped.
        next.bytes.remove(0, n);
        if (next.bytes.isEmpty())
            m_out.pop_front();
    }
}

int ReplyQueue::pollTimeout(qint64 now) const
{
    if (m_out.empty())
        return -1;
    // Example: due in 3 ms gives 3, in 40 ms gives 10, and already overdue gives 1. The wait is
    // never 0, and long waits are cut into rounds of at most 10 ms.
    return int(std::clamp<qint64>(m_out.front().due - now, 1, 10));
}

bool stopWasRequested()
{
    return stopRequested != 0;
}

void catchStopSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: poll() returns at once on a signal
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

void serve(const PseudoTerminal &terminal, Gateway &gateway, const ReplyTiming &timing, ByteLog &log,
           int unplugAfterLines)
{
    qint64 lines = 0;
    const int fd = terminal.fd();
    ReplyQueue replies(timing);
    QElapsedTimer clock;
    clock.start();
    while (!stopRequested) {
        replies.sendDue(fd, clock.elapsed());
        const int waitMs = replies.pollTimeout(clock.elapsed());
        QByteArray bytes;
        // pollTimeout works in milliseconds and readClient in microseconds.
        const ClientRead read = readClient(fd, waitMs < 0 ? -1 : waitMs * 1000LL, bytes);
        if (read == ClientRead::Failed)
            return;
        if (read == ClientRead::Nothing)
            continue;
        log.append(bytes.constData(), bytes.size());
        // Lines are counted across reads. The read that reaches the count returns before the
        // gateway sees it, so its last line gets no answer.
        lines += bytes.count('\n');
        if (unplugAfterLines > 0 && lines >= unplugAfterLines)
            return;
        for (const QByteArray &answer : gateway.receive(bytes))
            replies.schedule(answer, clock.elapsed());
    }
}

ClientRead readClient(int fd, qint64 waitUs, QByteArray &bytes)
{
    // Splits the microseconds into seconds and nanoseconds: 1500000 µs gives 1 s and 500000000 ns.
    // With a negative wait, the timespec is not used.
    const timespec wait{time_t(waitUs / 1000000), long(waitUs % 1000000) * 1000};
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::ppoll(&pfd, 1, waitUs < 0 ? nullptr : &wait, nullptr);
    if (ready < 0) {
        if (errno == EINTR)
            return ClientRead::Nothing;
        std::perror("cloudcfg-sim: poll");
        return ClientRead::Failed;
    }
    // A hang-up or error also leads to read(), which then returns 0 or fails and is handled below.
    if (ready == 0 || !(pfd.revents & (POLLIN | POLLHUP | POLLERR)))
        return ClientRead::Nothing;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            ::usleep(20000); // no client side at the moment; do not spin
        return ClientRead::Nothing;
    }
    bytes = QByteArray(buffer, int(n));
    return ClientRead::Bytes;
}
