/*
 * Keeps, for each table row, what the test reads have shown about it. A good read stores its value
 * and time, ends the stale state and adds a point to the row's trend. A failed read starts the
 * stale state or keeps it going, records why, and counts the failure by kind. Kinds are told apart
 * by matching the reading's error text against the reader's own texts. A row's record and trend
 * start over when a different variable is reported for it. Each reading emits rowChanged and each
 * round emits roundEnded; the static helpers turn a record into status text.
 */
#include "VariableWatch.h"

#include <QCoreApplication>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableWatch)
};

// Exception codes a slave may answer with (1 to 11 are named by the protocol; others are shown by number).
constexpr int HighestExceptionCode = 255;

QString clockText(const QDateTime &at)
{
    return at.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

ReadFailure readFailureOf(const PlcVariable &variable, const PlcReading &reading)
{
    if (reading.ok())
        return ReadFailure::None;
    // The silent and garbled texts name the station, so only a message about this variable's own
    // station matches.
    if (reading.error == silentStationText(variable.station))
        return ReadFailure::Timeout;
    if (reading.error == garbledAnswerText(variable.station))
        return ReadFailure::Garbled;
    // Each exception code up to 255 is tried, so an exception answer matches whatever code it
    // carries; a text that matches nothing is Other.
    for (int code = 1; code <= HighestExceptionCode; ++code)
        if (reading.error == exceptionText(code))
            return ReadFailure::Exception;
    return ReadFailure::Other;
}

VariableWatch::VariableWatch(QObject *parent) : QObject(parent)
{
    // roundEnded carries a TableReadList, and Qt needs the type registered before it can be queued
    // across threads.
    qRegisterMetaType<TableReadList>();
}

void VariableWatch::noteReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading,
                                const QDateTime &at)
{
    // operator[] creates an empty record the first time a row is seen.
    VariableHealth &h = m_health[row];
    // A new record has an empty variable, so the first reading that names a variable also resets
    // the record, which costs nothing.
    if (h.variable != variable) { // the entry changed since: its past says nothing about it
        h = VariableHealth{};
        m_history.remove(row);
    }
    h.variable = variable;
    ++h.reads;
    // An ok reading with no value goes to the failure branch; readFailureOf then gives None, so it
    // moves no counter.
    if (reading.ok() && reading.value) {
        h.lastGoodValue = reading.value;
        h.lastGood = at;
        h.staleSince = QDateTime();
        h.staleWhy.clear();
        m_history[row].add(at.toMSecsSinceEpoch(), *reading.value);
    } else {
        // Only the first failure after a good read sets staleSince. Failures at 10:00 and 10:05
        // leave it at 10:00, while staleWhy takes the newer reason.
        if (!h.stale())
            h.staleSince = at;
        h.staleWhy = reading.error;
        // A row with no variable cannot be classified, so its failures are counted only in reads.
        switch (variable ? readFailureOf(*variable, reading) : ReadFailure::Other) {
        case ReadFailure::Timeout:
            ++h.timeouts;
            break;
        case ReadFailure::Exception:
            ++h.exceptions;
            break;
        case ReadFailure::Garbled:
            ++h.crcErrors;
            break;
        case ReadFailure::None:
        case ReadFailure::Other:
            break;
        }
    }
    emit rowChanged(row);
}

void VariableWatch::noteRound(const TableReadList &list, const ReadRound &round, const QDateTime &at)
{
    m_lastRoundAt = at;
    m_lastRoundMs = round.ms;
    emit roundEnded(list, round, at);
}

void VariableWatch::clear()
{
    m_health.clear();
    m_history.clear();
    m_lastRoundAt = QDateTime();
    m_lastRoundMs = 0;
}

const TrendHistory *VariableWatch::history(int row) const
{
    const auto it = m_history.constFind(row);
    // The pointer points into the hash, so a later noteReading or clear can invalidate it.
    return it == m_history.constEnd() ? nullptr : &it.value();
}

QString VariableWatch::countsText(const VariableHealth &h)
{
    return Tr::tr("读取 %1 次，超时 %2 次，异常应答 %3 次，校验错误 %4 次")
        .arg(h.reads)
        .arg(h.timeouts)
        .arg(h.exceptions)
        .arg(h.crcErrors);
}

QString VariableWatch::staleText(const VariableHealth &h)
{
    if (!h.stale())
        return {};
    // staleWhy is shown as it arrived and may be empty.
    QString text = Tr::tr("自 %1 起未能更新：%2").arg(clockText(h.staleSince), h.staleWhy);
    if (h.lastGood.isValid())
        text += QLatin1Char('\n') + Tr::tr("最后一次成功读取：%1").arg(clockText(h.lastGood));
    return text;
}

QString VariableWatch::roundText() const
{
    if (!m_lastRoundAt.isValid())
        return {};
    return Tr::tr("上一轮 %1，用时 %2 ms").arg(clockText(m_lastRoundAt)).arg(m_lastRoundMs);
}
