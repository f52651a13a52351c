/*
 * Keeps a bounded list of sent and received serial traffic, timed in ms from the last opening or
 * by a set clock, and turns records into display lines or tab-separated lines for scripts.
 * Received bytes are masked for secrets; an end that may begin a secret waits in m_held until the
 * next read, a send, a no-answer or frame record, or a flush, which is why each of those record
 * methods flushes first. add appends, trims to capacity and hands the record to the sink outside
 * the lock. The formatters escape control bytes and show two-byte GBK characters whole.
 */
#include "TrafficLog.h"

#include "Gbk.h"
#include "SecretMask.h"

#include <QCoreApplication>

#include <algorithm>

// A capacity of 0 or less becomes 1, so the latest record is always kept.
TrafficLog::TrafficLog(int capacity) : m_capacity(std::max(1, capacity))
{
    m_timer.start();
}

// Empty entries and duplicates are skipped.
void TrafficLog::setSecrets(const QList<QByteArray> &secrets)
{
    QMutexLocker lock(&m_mutex);
    m_secrets.clear();
    for (const QByteArray &secret : secrets)
        if (!secret.isEmpty() && !m_secrets.contains(secret))
            m_secrets.append(secret);
}

void TrafficLog::setSink(Sink sink)
{
    QMutexLocker lock(&m_mutex);
    m_sink = std::move(sink);
}

void TrafficLog::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

qint64 TrafficLog::now() const
{
    // A clock set through setClock takes over from the elapsed timer.
    return m_clock ? m_clock() : m_timer.elapsed();
}

void TrafficLog::portOpened()
{
    // Held bytes are written with their old time before the timer restarts.
    flush();
    QMutexLocker lock(&m_mutex);
    m_timer.restart();
}

void TrafficLog::portClosed()
{
    flush();
}

void TrafficLog::add(TrafficRecord record)
{
    Sink sink;
    {
        QMutexLocker lock(&m_mutex);
        // Oldest first out: with capacity 3, a fourth record leaves the last three.
        m_records.push_back(record);
        while (m_records.size() > size_t(m_capacity))
            m_records.pop_front();
        sink = m_sink;
    }
    // Outside the lock: a sink may read the log.
    if (sink)
        sink(record);
}

void TrafficLog::flushHeld()
{
    if (m_held.isEmpty())
        return;
    TrafficRecord r;
    // The record carries the time the first held bytes came.
    r.ms = m_heldAt;
    r.direction = TrafficDirection::Received;
    // Nothing followed: the held bytes are taken for the cut-off beginning of a secret.
    r.bytes = maskSecretTexts(m_held, m_secrets, SecretMaskText, true);
    m_held.clear();
    add(r);
}

void TrafficLog::flush()
{
    flushHeld();
}

void TrafficLog::recordSent(const QByteArray &shown, int attempt)
{
    flushHeld();
    TrafficRecord r;
    r.ms = now();
    r.direction = TrafficDirection::Sent;
    r.bytes = shown;
    r.attempt = attempt;
    add(r);
}

void TrafficLog::recordReceived(const QByteArray &bytes, qint64 answerMs)
{
    const qint64 at = now();
    // Held bytes go in front so a secret split over two reads is masked whole; the record's time
    // is that of the earliest bytes.
    QByteArray text = m_held + bytes;
    const qint64 firstAt = m_held.isEmpty() ? at : m_heldAt;
    m_held.clear();
    if (!m_secrets.isEmpty()) {
        text = maskSecretTexts(text, m_secrets, SecretMaskText, false);
        // A secret may go on in the next read: hold back the longest end that begins one.
        const qsizetype hold = secretBeginningAtEnd(text, m_secrets);
        m_held = text.right(hold);
        m_heldAt = firstAt;
        text.chop(hold);
    }
    // A read wholly held back makes no record, unless it carries an answer time that would
    // otherwise be lost.
    if (text.isEmpty() && answerMs < 0)
        return;
    TrafficRecord r;
    r.ms = firstAt;
    r.direction = TrafficDirection::Received;
    r.bytes = text;
    r.answerMs = answerMs;
    add(r);
}

void TrafficLog::recordNoAnswer(int attempt, qint64 waitedMs, bool otherBytesCame)
{
    flushHeld();
    TrafficRecord r;
    r.ms = now();
    r.direction = TrafficDirection::Received;
    r.attempt = attempt;
    r.answerMs = waitedMs;
    r.noAnswer = true;
    r.otherBytesCame = otherBytesCame;
    add(r);
}

void TrafficLog::recordFrame(TrafficDirection direction, const QByteArray &frame, int attempt)
{
    flushHeld();
    TrafficRecord r;
    r.ms = now();
    r.direction = direction;
    r.bytes = frame;
    r.attempt = attempt;
    r.frame = true;
    add(r);
}

void TrafficLog::recordBadFrame(int attempt, const QByteArray &bytes)
{
    flushHeld();
    TrafficRecord r;
    r.bytes = bytes;
    r.ms = now();
    r.direction = TrafficDirection::Received;
    r.attempt = attempt;
    r.frame = true;
    r.badFrame = true;
    add(r);
}

QList<TrafficRecord> TrafficLog::records() const
{
    QMutexLocker lock(&m_mutex);
    // A copy taken under the lock, oldest record first.
    return QList<TrafficRecord>(m_records.begin(), m_records.end());
}

void TrafficLog::clear()
{
    QMutexLocker lock(&m_mutex);
    // Held bytes, sink and timer are left as they are.
    m_records.clear();
}

namespace {

bool isGbkLead(quint8 b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isGbkTrail(quint8 b)
{
    // 0x7F falls inside the range but is not a trail byte.
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

QString hexByte(quint8 b)
{
    // 0x05 gives "\x05": "5" in hex, padded to two digits.
    return QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// The texts of this file are translated under the context "TrafficLog".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(TrafficLog)
};

} // namespace

QString escapedTrafficText(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = quint8(bytes.at(i));
        // A backslash is doubled so a device sending "\x41" as text is not read as an escaped
        // byte.
        switch (b) {
        case '\r':
            out += QLatin1String("\\r");
            continue;
        case '\n':
            out += QLatin1String("\\n");
            continue;
        case '\t':
            out += QLatin1String("\\t");
            continue;
        case '\\':
            out += QLatin1String("\\\\");
            continue;
        default:
            break;
        }
        if (b >= 0x20 && b < 0x7F) {
            out += QLatin1Char(char(b));
        } else if (isGbkLead(b) && i + 1 < bytes.size() && isGbkTrail(quint8(bytes.at(i + 1)))) {
            const QString character = gbk::decode(bytes.mid(i, 2));
            if (character.size() == 1 && character.at(0).isPrint() && character.at(0) != QChar::ReplacementCharacter) {
                out += character;
                ++i;
            } else {
                out += hexByte(b);
            }
        } else {
            out += hexByte(b);
        }
    }
    return out;
}

QString frameHexText(const QByteArray &bytes)
{
    // Bytes 01 10 give "01 10".
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

namespace {

// A Modbus frame's text: hex bytes, the station and function it names, the attempt.
QString frameText(const TrafficRecord &r)
{
    const bool sent = r.direction == TrafficDirection::Sent;
    // recordBadFrame with no bytes: only a checksum failure is reported.
    if (r.badFrame && r.bytes.isEmpty())
        return Tr::tr("（应答校验错误，已丢弃）");
    if (r.badFrame)
        return frameHexText(r.bytes) + Tr::tr("  （不是所请求的应答或已损坏，已丢弃）");
    QString text = frameHexText(r.bytes);
    // Station in decimal, function as two hex digits: 01 10 shows station 1, function 10; the
    // script line shows that function as 16.
    if (r.bytes.size() >= 2)
        text += Tr::tr("  （站%1 功能码%2）")
                    .arg(quint8(r.bytes[0]))
                    .arg(QStringLiteral("%1").arg(quint8(r.bytes[1]), 2, 16, QLatin1Char('0')).toUpper());
    // The first sending of a frame is not marked; only repeats are.
    if (sent && r.attempt > 1)
        text += Tr::tr("  （第%1次发送）").arg(r.attempt);
    return text;
}

QString frameLineForScripts(const TrafficRecord &r)
{
    const bool sent = r.direction == TrafficDirection::Sent;
    QString line = QStringLiteral("%1 ms\t%2\t").arg(r.ms).arg(QLatin1String(sent ? "sent" : "received"));
    if (r.badFrame)
        return line + frameHexText(r.bytes) + QStringLiteral("\tbad frame");
    line += frameHexText(r.bytes);
    if (r.bytes.size() >= 2)
        line += QStringLiteral("\tstation %1 function %2").arg(quint8(r.bytes[0])).arg(quint8(r.bytes[1]));
    if (sent && r.attempt > 1)
        line += QStringLiteral("\tattempt %1").arg(r.attempt);
    return line;
}

} // namespace

TrafficLineParts trafficLineParts(const TrafficRecord &r)
{
    TrafficLineParts parts;
    // 12345 ms gives "12.345", 7 ms gives "0.007".
    parts.time = QStringLiteral("%1.%2").arg(r.ms / 1000).arg(r.ms % 1000, 3, 10, QLatin1Char('0'));
    // No-answer records always show as received.
    const bool sent = r.direction == TrafficDirection::Sent && !r.noAnswer;
    parts.direction = sent ? Tr::tr("发送") : Tr::tr("接收");
    if (r.frame) {
        parts.text = frameText(r);
        return parts;
    }
    if (r.noAnswer) {
        // Other bytes came, but not the answer looked for: no silence.
        parts.text = (r.otherBytesCame ? Tr::tr("（没有期待的应答：第%1次发送后等了 %2 ms）")
                                       : Tr::tr("（无应答：第%1次发送后等了 %2 ms）"))
                         .arg(r.attempt)
                         .arg(r.answerMs);
        return parts;
    }
    parts.text = escapedTrafficText(r.bytes);
    // Unlike frames, a plain send shows its attempt from the first one on.
    if (sent && r.attempt > 0)
        parts.text += Tr::tr("  （第%1次发送）").arg(r.attempt);
    if (!sent && r.answerMs >= 0)
        parts.text += Tr::tr("  （应答用时 %1 ms）").arg(r.answerMs);
    return parts;
}

QString trafficLine(const TrafficRecord &r)
{
    const TrafficLineParts parts = trafficLineParts(r);
    return QStringLiteral("%1  %2  %3").arg(parts.time, parts.direction, parts.text);
}

QString trafficLineForScripts(const TrafficRecord &r)
{
    if (r.frame)
        return frameLineForScripts(r);
    const bool sent = r.direction == TrafficDirection::Sent;
    // Tab-separated: time, direction, escaped bytes, which are empty for a no-answer record.
    QString line = QStringLiteral("%1 ms\t%2\t%3")
                       .arg(r.ms)
                       .arg(QLatin1String(sent ? "sent" : "received"), escapedTrafficText(r.bytes));
    if (r.noAnswer)
        line += QStringLiteral("\t%1 (attempt %2, %3 ms)")
                    .arg(QLatin1String(r.otherBytesCame ? "no expected answer" : "no answer"))
                    .arg(r.attempt)
                    .arg(r.answerMs);
    else if (sent && r.attempt > 0)
        line += QStringLiteral("\tattempt %1").arg(r.attempt);
    else if (!sent && r.answerMs >= 0)
        line += QStringLiteral("\tanswer after %1 ms").arg(r.answerMs);
    return line;
}
