#pragma once
// What the simulated gateway answers: the protocol side of cloudcfg-sim, free of any terminal code.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>

struct GatewayOptions {
    QRegularExpression errorOn;          // lines matching it are answered "ERROR" (when valid and not empty)
    QRegularExpression silentOn;         // lines matching it get no answer
    bool configMode = false;             // start in configuration mode
    bool echo = false;                   // configuration mode: every line is sent back, as received, before its answer
    QByteArray imei = "860000000000001"; // what AT+MINFO names the unit by, so a line of units can differ
};

class Gateway {
public:
    explicit Gateway(const GatewayOptions &options);

    // Takes received bytes and returns the answers they cause, in order.
    QList<QByteArray> receive(const QByteArray &bytes);
    bool inConfigMode() const { return m_config; }

    // True when a configuration line (without its CR LF) has one of the forms the tool sends.
    static bool isValidConfigLine(const QByteArray &line);

private:
    QByteArray answerLine(const QByteArray &line);
    bool matches(const QRegularExpression &re, const QByteArray &line) const;

    GatewayOptions m_options;
    bool m_config = false;
    QByteArray m_pending; // normal mode: the last bytes, to spot the escape; configuration mode: the open line
};
