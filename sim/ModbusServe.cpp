#include "ModbusServe.h"

#include "ModbusSlave.h"
#include "PseudoTerminal.h"
#include "ServeLoop.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <deque>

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
    while (!stopWasRequested()) {
        sendDue(fd, out, slave, nowUs());
        const qint64 waitUs = out.empty() ? 20000 : std::max<qint64>(0, out.front().dueUs - nowUs());
        QByteArray bytes;
        const ClientRead read = readClient(fd, waitUs, bytes);
        if (read == ClientRead::Failed)
            return;
        if (read == ClientRead::Nothing)
            continue;
        log.append(bytes.constData(), bytes.size());
        if (lineCheck && !clientLineMatches(fd, *lineCheck))
            continue;
        for (const ModbusSlave::Answer &answer : slave.receive(bytes, nowUs()))
            out.push_back(answer);
        printWarnings(slave);
    }
    if (slave.earlyRequests() > 0)
        std::fprintf(stderr, "cloudcfg-sim: %d requests came before the silence the master owes\n",
                     slave.earlyRequests());
}
