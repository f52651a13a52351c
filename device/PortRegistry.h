#pragma once
// The one owner of every serial port the program opens. A job claims its port before opening it and gives it
// back when it ends (the claim is released when it goes out of scope); a port that another part of this
// program holds is refused with a message that names that part, so the user is never told that another
// program holds it. Two names of one port ("ttyUSB0", "/dev/ttyUSB0", a link to it) are one port.
// Safe to use from any thread: the gateway session, the PLC jobs and the batch rows run on threads of their own.
#include <QString>

#include <optional>

// What the program does with a port, for the message that refuses a second use.
enum class PortUse { Gateway, PlcRead, PlcScan, PlcWrite, Batch, Station, RegisterBrowser };

class PortClaim {
public:
    PortClaim() = default;
    PortClaim(PortClaim &&other) noexcept;
    PortClaim &operator=(PortClaim &&other) noexcept;
    PortClaim(const PortClaim &) = delete;
    PortClaim &operator=(const PortClaim &) = delete;
    ~PortClaim();

    bool held() const { return m_ticket != 0; }
    // Gives the port back; a claim not held does nothing.
    void release();

private:
    friend class PortRegistry;
    PortClaim(QString identity, quint64 ticket) : m_identity(std::move(identity)), m_ticket(ticket) {}

    QString m_identity;
    quint64 m_ticket = 0;
};

class PortRegistry {
public:
    // Claims port for use. When another part of this program holds it, the claim is not held and *error
    // (when given) names that part: "串口/dev/ttyUSB0正在读取PLC，请先停止".
    static PortClaim claim(const QString &port, PortUse use, QString *error = nullptr);
    // What holds port now, if anything.
    static std::optional<PortUse> holder(const QString &port);
    // The refusal for a port held for use, in the program's language.
    static QString refusalText(const QString &port, PortUse use);
};
