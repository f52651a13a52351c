#pragma once
// What the test read knows about each row over time: the time of its last good read and its value then,
// since when and why a later read failed (the value is then stale, not gone), how often it was read, timed
// out, got an exception answer or a garbled one (a failed CRC), its values for the trend, and the time and
// duration of the last round. The window's list, the trend and the status line show it; it holds no widget.
#include "PlcReader.h"
#include "TrendHistory.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

struct VariableHealth {
    std::optional<PlcVariable> variable;
    std::optional<double> lastGoodValue;
    QDateTime lastGood;   // invalid before the first good read
    QDateTime staleSince; // the first failure after the last good read; invalid while fresh
    QString staleWhy;
    int reads = 0;
    int timeouts = 0;
    int exceptions = 0;
    int crcErrors = 0;

    bool stale() const { return staleSince.isValid(); }
};

// What kind of failure a reading's error is, told by the reader's own texts.
enum class ReadFailure { None, Timeout, Exception, Garbled, Other };
ReadFailure readFailureOf(const PlcVariable &variable, const PlcReading &reading);

class VariableWatch : public QObject {
    Q_OBJECT
public:
    explicit VariableWatch(QObject *parent = nullptr);

    // A row's reading at `at`; variable is empty for an entry that cannot be read.
    void noteReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading,
                     const QDateTime &at);
    // A round over list ended at `at`.
    void noteRound(const TableReadList &list, const ReadRound &round, const QDateTime &at);
    // Another project: every row is forgotten.
    void clear();

    VariableHealth health(int row) const { return m_health.value(row); }
    const TrendHistory *history(int row) const;
    QDateTime lastRoundAt() const { return m_lastRoundAt; }
    qint64 lastRoundMs() const { return m_lastRoundMs; }

    // "读取 12 次，超时 1 次，异常应答 0 次，校验错误 0 次"
    static QString countsText(const VariableHealth &health);
    // For a stale row: "自 10:15:02 起未能更新：站1没有应答", then the time of the last good read; empty while
    // fresh.
    static QString staleText(const VariableHealth &health);
    // "上一轮 10:15:07，用时 35 ms"; empty before the first round.
    QString roundText() const;

signals:
    void rowChanged(int row);
    void roundEnded(const TableReadList &list, const ReadRound &round, const QDateTime &at);

private:
    QHash<int, VariableHealth> m_health;
    QHash<int, TrendHistory> m_history;
    QDateTime m_lastRoundAt;
    qint64 m_lastRoundMs = 0;
};

Q_DECLARE_METATYPE(TableReadList)
