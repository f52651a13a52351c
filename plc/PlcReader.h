#pragma once
// The test read of the variable table: plans the requests, sends them one after the other over a
// ModbusLink and decodes each answer as the gateway would. A merged request answered with exception 02 is
// split until the variables at fault are found; every other error stays with the variables of its request.
// A QObject that may live on a worker thread: start a round with read() (a queued call from another
// thread), follow it through variableRead() and finished(). The caller stops a round through its job's
// StopToken, from any thread, even before the round has begun; it then ends after the request in flight. The port stays
// open between rounds until closePort().
#include "ModbusLink.h"
#include "PlcValue.h"
#include "ReadPlan.h"
#include "StopToken.h"

#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>

#include <atomic>
#include <deque>

class TrafficLog;

// What a round reads and how.
struct ReadJob {
    QList<PlcVariable> variables;
    SerialLine line;
    int timeoutMs = 1000;  // how long to wait for each answer: the window, read and report use this
    double answerMs = 5.0; // the slave's answer time the plan counts with
    StopToken stop;        // the caller's stop: the round ends after the request in flight
    // The port stays open after the round for the next one of a continuous reading; otherwise (and when the
    // round was stopped) it is given back before finished() is said, so another job may take it at once.
    bool keepPortOpen = false;
};

// A round's outcome: one reading per variable of the job, in its order.
struct ReadRound {
    QList<PlcReading> readings;
    int requests = 0; // requests sent, repeats included
    qint64 ms = 0;
    QList<unsigned> silentStations; // each named once
    bool stopped = false;
    QString failure; // the port could not be opened or failed: nothing more was read

    bool allRead() const;
    // Not one request was answered: every variable failed with its station's silence (the line, not a
    // station, is then the likely fault). False for a stopped or failed round or one with nothing to read.
    bool nothingAnswered() const;
};

// The line the PLC is read on: the project's PLC serial line (plcSerialLine) on port. Nothing, with the reason
// in *problem, when no port is named. The window's read and cloudcfg-cli read both take it from here.
std::optional<SerialLine> plcLine(const TProjectSettings &settings, const QString &port, QString *problem);

// The line's cost of one request, for the planner.
LineCost lineCostOf(const SerialLine &line, double answerMs);

// The entries of table at rows (every entry when rows is empty) as a master reads them: the variables to
// read and, for each entry that cannot be read, its problem. Both keep the order of rows.
struct TableReadList {
    QList<PlcVariable> variables;
    QList<QPair<int, QString>> problems; // row, why
};
TableReadList tableReadList(const VariableTable &table, const QList<int> &rows = {});

// A round's outcome by table row: the readings of the variables read, and for the entries that cannot be
// read their problem as the error. The variable is empty for those.
struct RowReading {
    int row = 0;
    std::optional<PlcVariable> variable;
    PlcReading reading;
};
QList<RowReading> readingsByRow(const TableReadList &list, const ReadRound &round);

class PlcReader : public QObject {
    Q_OBJECT
public:
    explicit PlcReader(QObject *parent = nullptr);
    ~PlcReader() override;

    // Frames go to log (set before the first round; the log must outlive the reader).
    void setTrafficLog(TrafficLog *log);

public slots:
    void read(const ReadJob &job);
    void closePort();

signals:
    // A variable of the round was read or failed (index into the job's variables).
    void variableRead(int index, const PlcReading &reading);
    void finished(const ReadRound &round);

private:
    void next();
    void onAnswered(const ModbusAnswer &answer);
    void settle(const ReadRequest &request, const ModbusAnswer &answer);
    void failAll(const ReadRequest &request, const QString &error);
    void end();

    ModbusLink *m_link = nullptr;
    TrafficLog *m_log = nullptr;
    ReadJob m_job;
    ReadRound m_round;
    std::deque<ReadRequest> m_queue;
    ReadRequest m_current;
    QElapsedTimer m_clock;
    bool m_running = false;
};

Q_DECLARE_METATYPE(ReadJob)
Q_DECLARE_METATYPE(ReadRound)
Q_DECLARE_METATYPE(PlcReading)
