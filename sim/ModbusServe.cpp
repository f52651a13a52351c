#include "ModbusServe.h"

#include "ModbusSlave.h"
#include "PseudoTerminal.h"
#include "ServeLoop.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <deque>

#include <poll.h>
#include <unistd.h>

namespace {

void printWarnings(ModbusSlave &slave)
{
    for (const QString &warning : slave.takeWarnings())
        std::fprintf(stderr, "cloudcfg-sim: %s\n", qPrintable(warning));
}

// Writes what is due; an answer that does not fit the terminal at once is finished later.
void sendDue(int fd, std::deque<ModbusSlave::Answer> &out, ModbusSlave &slave, qint64 nowUs)
{
    while (!out.empty() && out.front().dueUs <= nowUs) {
        ModbusSlave::Answer &next = out.front();
        const ssize_t n = ::write(fd, next.bytes.constData(), size_t(next.bytes.size()));
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n > 0)
            next.bytes.remove(0, n);
        if (n < 0 || next.bytes.isEmpty()) {
            // On a wire the answer ends at its due time; here it was written now.
            slave.answerSent(std::max(nowUs, next.dueUs));
            out.pop_front();
        }
    }
}

} // namespace

void serveModbus(const PseudoTerminal &terminal, ModbusSlave &slave, ByteLog &log,
                 const std::optional<LineCheck> &lineCheck)
{
    const int fd = terminal.fd();
    std::deque<ModbusSlave::Answer> out;
    QElapsedTimer clock;
    clock.start();
    const auto nowUs = [&clock] { return clock.nsecsElapsed() / 1000; };
    char buffer[4096];
    while (!stopWasRequested()) {
        sendDue(fd, out, slave, nowUs());
        timespec wait{0, 20 * 1000 * 1000};
        if (!out.empty()) {
            const qint64 left = std::max<qint64>(0, out.front().dueUs - nowUs());
            wait = timespec{time_t(left / 1000000), long(left % 1000000) * 1000};
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::ppoll(&pfd, 1, &wait, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("cloudcfg-sim: poll");
            return;
        }
        if (ready == 0 || !(pfd.revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                ::usleep(20000); // no client side at the moment; do not spin
            continue;
        }
        log.append(buffer, n);
        if (lineCheck && !clientLineMatches(fd, *lineCheck))
            continue;
        for (const ModbusSlave::Answer &answer : slave.receive(QByteArray(buffer, int(n)), nowUs()))
            out.push_back(answer);
        printWarnings(slave);
    }
    if (slave.earlyRequests() > 0)
        std::fprintf(stderr, "cloudcfg-sim: %d requests came before the silence the master owes\n",
                     slave.earlyRequests());
}
