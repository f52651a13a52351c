/*
 * Keeps one process-wide table, guarded by a mutex, that maps a port's identity to the use holding
 * it and a ticket. claim turns the name into an identity through portIdentity and refuses when
 * that identity is already in the table. Otherwise it takes the next ticket from a counter and
 * returns a PortClaim that carries the identity and the ticket. A PortClaim removes its entry on
 * release or destruction, but only while the entry still carries its own ticket. A ticket of 0
 * means not held.
 */
#include "PortRegistry.h"

#include "PortList.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PortRegistry)
};

struct Holding {
    PortUse use;
    quint64 ticket;
};

struct Registry {
    QMutex mutex;
    QHash<QString, Holding> held; // by portIdentity
    quint64 lastTicket = 0;
};

Registry &registry()
{
    // A function-local static is built on the first call, and C++ makes that first build
    // thread-safe. Every thread and every claim share this one table.
    static Registry r;
    return r;
}

void releaseTicket(const QString &identity, quint64 ticket)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.held.constFind(identity);
    // A claim released twice, or after its port was claimed anew, leaves the new holder alone.
    if (it != r.held.cend() && it->ticket == ticket)
        r.held.erase(it);
}

} // namespace

PortClaim::PortClaim(PortClaim &&other) noexcept : m_identity(std::move(other.m_identity)), m_ticket(other.m_ticket)
{
    // With the source's ticket at zero, the source's destructor does nothing, so the port is given
    // back only once.
    other.m_ticket = 0;
}

PortClaim &PortClaim::operator=(PortClaim &&other) noexcept
{
    if (this != &other) {
        // Gives back the port this claim held before it takes over other's, so no entry is left
        // without an owner.
        release();
        m_identity = std::move(other.m_identity);
        m_ticket = other.m_ticket;
        other.m_ticket = 0;
    }
    return *this;
}

PortClaim::~PortClaim()
{
    release();
}

void PortClaim::release()
{
    if (m_ticket == 0)
        return;
    releaseTicket(m_identity, m_ticket);
    // Zero marks the claim as not held, so a second release or the destructor does nothing.
    m_ticket = 0;
}

PortClaim PortRegistry::claim(const QString &port, PortUse use, QString *error)
{
    const QString identity = portIdentity(port);
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    if (const auto it = r.held.constFind(identity); it != r.held.cend()) {
        if (error)
            *error = refusalText(port.trimmed(), it->use);
        // A default-constructed claim has ticket 0, so held() is false.
        return {};
    }
    // The counter starts at 0 and is incremented before use, so tickets start at 1 and never
    // repeat. A stale claim can then never remove a newer holder's entry.
    const quint64 ticket = ++r.lastTicket;
    r.held.insert(identity, {use, ticket});
    return PortClaim(identity, ticket);
}

std::optional<PortUse> PortRegistry::holder(const QString &port)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.held.constFind(portIdentity(port));
    if (it == r.held.cend())
        return std::nullopt;
    return it->use;
}

QString PortRegistry::refusalText(const QString &port, PortUse use)
{
    switch (use) {
    case PortUse::Gateway:
        return Tr::tr("串口%1已打开，用于与网关通讯，请先关闭串口").arg(port);
    case PortUse::PlcRead:
        return Tr::tr("串口%1正在读取PLC，请先停止").arg(port);
    case PortUse::PlcScan:
        return Tr::tr("串口%1正在搜索PLC，请先停止").arg(port);
    case PortUse::PlcWrite:
        return Tr::tr("串口%1正在写入PLC，请先停止").arg(port);
    case PortUse::Batch:
        return Tr::tr("串口%1正在批量下载，请先停止").arg(port);
    case PortUse::Station:
        return Tr::tr("串口%1正用于生产工位，请先停止").arg(port);
    case PortUse::RegisterBrowser:
        return Tr::tr("串口%1正在浏览寄存器，请先停止").arg(port);
    }
    return {};
}
