#include "Gateway.h"

namespace {

const QByteArray Escape = QByteArrayLiteral("+++++\n");
const QByteArray EnterReply = QByteArrayLiteral("4G DTU Enter Config Mode OK\r\n");
const QByteArray Ok = QByteArrayLiteral("OK\r\n");
const QByteArray Error = QByteArrayLiteral("ERROR\r\n");
const QByteArray SignalReply = QByteArrayLiteral("+CSQ: 24,99\r\nOK\r\n");
// A line longer than this is not a command of the tool; the rest of it is not kept.
constexpr qsizetype MaxLine = 4096;

int fieldCount(const QByteArray &text)
{
    return int(text.count(',')) + 1;
}

bool isNumber(const QByteArray &text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

Gateway::Gateway(const GatewayOptions &options) : m_options(options), m_config(options.configMode) {}

bool Gateway::matches(const QRegularExpression &re, const QByteArray &line) const
{
    return !re.pattern().isEmpty() && re.isValid() && re.match(QString::fromLatin1(line)).hasMatch();
}

bool Gateway::isValidConfigLine(const QByteArray &line)
{
    auto after = [&line](const char *prefix) { return line.mid(qsizetype(qstrlen(prefix))); };
    if (line == "AT+CLRVAR?")
        return true;
    if (line.startsWith("AT+DSCADDRV2@mqtt,")) {
        const QByteArray rest = after("AT+DSCADDRV2@mqtt,");
        return fieldCount(rest) == 10 && rest.endsWith(",2,100");
    }
    if (line.startsWith("AT+DSCADDRV2@tcp,")) {
        const QByteArray rest = after("AT+DSCADDRV2@tcp,");
        return fieldCount(rest) == 6 && rest.endsWith(",2");
    }
    if (line.startsWith("AT+DTUID@"))
        return true;
    if (line.startsWith("AT+UARTCFG@"))
        return fieldCount(after("AT+UARTCFG@")) == 8;
    if (line.startsWith("AT+HEARTIME@"))
        return isNumber(after("AT+HEARTIME@"));
    if (line.startsWith("AT+SET0X@") || line.startsWith("AT+SET1X@"))
        return fieldCount(after("AT+SET0X@")) == 6;
    if (line.startsWith("AT+SET3X@") || line.startsWith("AT+SET4X@"))
        return fieldCount(after("AT+SET3X@")) == 8;
    return false;
}

QByteArray Gateway::answerLine(const QByteArray &line)
{
    if (matches(m_options.silentOn, line))
        return {};
    if (matches(m_options.errorOn, line))
        return Error;
    if (line == "+++++")
        return Ok; // the escape while already in configuration mode
    if (line == "AT+MINFO")
        return "+MINFO: cloudcfg-sim,4G DTU,V1.0.8,IMEI " + m_options.imei + "\r\nOK\r\n";
    if (line == "AT+CSQ?")
        return SignalReply;
    if (line == "AT+REBOOT") {
        m_config = false;
        return Ok;
    }
    return isValidConfigLine(line) ? Ok : Error;
}

QList<QByteArray> Gateway::receive(const QByteArray &bytes)
{
    QList<QByteArray> answers;
    for (char c : bytes) {
        if (!m_config) {
            // Transparent data: only the escape is looked for, in the last six bytes seen.
            m_pending.append(c);
            if (m_pending.size() > Escape.size())
                m_pending.remove(0, m_pending.size() - Escape.size());
            if (m_pending == Escape) {
                m_pending.clear();
                if (matches(m_options.silentOn, "+++++"))
                    continue;
                if (matches(m_options.errorOn, "+++++")) {
                    answers.push_back(Error);
                    continue;
                }
                m_config = true;
                answers.push_back(EnterReply);
            }
            continue;
        }
        if (m_pending.size() < MaxLine)
            m_pending.append(c);
        if (c != '\n')
            continue;
        QByteArray line = m_pending;
        m_pending.clear();
        if (m_options.echo)
            answers.push_back(line);
        if (line.endsWith("\r\n")) {
            line.chop(2);
        } else if (line == Escape) {
            line = "+++++";
        } else {
            line.chop(1); // a line ended by LF alone: answered like any other line, so it gets ERROR
        }
        const QByteArray answer = answerLine(line);
        if (!answer.isEmpty())
            answers.push_back(answer);
    }
    return answers;
}
