#pragma once
// A serial device in virtual time for the exchange tests: bytes arrive at scheduled instants, the waiter
// advances the clock, and every call the exchange makes is recorded.
#include "SerialIo.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

class ScriptedDevice : public SerialIo, public Waiter {
public:
    struct Arrival {
        qint64 at;
        QByteArray bytes;
    };
    struct Call {
        enum Kind { Purge, Write, Read, Sleep } kind;
        qint64 at;
        QByteArray bytes; // Write: the bytes; Read: the bytes returned
        qint64 limit = 0; // Read: the limit asked for; Sleep: the ms
    };

    qint64 now = 0;
    bool active = true;
    qint64 loseAt = -1;    // the port goes away at this instant (-1: never)
    qint64 overReport = 0; // a faulty layer that claims this many bytes more than it copied
    QByteArray queue;      // received, not yet read
    std::vector<Arrival> pending;
    QList<Call> calls;
    // Called for every write with the write's index (0-based) and the bytes; schedules the answer.
    std::function<void(ScriptedDevice &, int, const QByteArray &)> onWrite;

    // Bytes that arrive delayMs after now.
    void arrive(qint64 delayMs, const QByteArray &bytes) { pending.push_back({now + delayMs, bytes}); }

    bool isOpen() const override { return active; }
    void discardInput() override
    {
        calls.push_back({Call::Purge, now, {}});
        if (active)
            queue.clear();
    }
    qint64 Write(const char *data, qint64 count) override
    {
        const QByteArray bytes(data, qsizetype(count));
        const int index =
            int(std::count_if(calls.begin(), calls.end(), [](const Call &c) { return c.kind == Call::Write; }));
        calls.push_back({Call::Write, now, bytes});
        if (onWrite)
            onWrite(*this, index, bytes);
        return count;
    }
    qint64 Read(char *buffer, qint64 limit) override
    {
        const qint64 n = std::min<qint64>(limit, queue.size());
        std::memcpy(buffer, queue.constData(), size_t(n));
        calls.push_back({Call::Read, now, queue.left(n), limit});
        queue.remove(0, n);
        return n == 0 ? 0 : n + overReport;
    }
    void sleep(int ms) override
    {
        calls.push_back({Call::Sleep, now, {}, ms});
        now += ms;
        if (loseAt >= 0 && now >= loseAt)
            active = false;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const Arrival &a, const Arrival &b) { return a.at < b.at; });
        for (auto it = pending.begin(); it != pending.end();) {
            if (it->at <= now) {
                if (active)
                    queue.append(it->bytes);
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    int count(Call::Kind kind) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [kind](const Call &c) { return c.kind == kind; }));
    }
    QList<Call> callsOf(Call::Kind kind) const
    {
        QList<Call> out;
        for (const Call &c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
};
