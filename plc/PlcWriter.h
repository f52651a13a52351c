#pragma once
// Sends test values: each plan's write, then a read of the same variable, so the engineer sees what was sent
// beside what the PLC holds afterwards. A write counts as done only when its acknowledgement repeats the
// request exactly and the read-back gives the value written. The writes go one after the other over one ModbusLink; a
// refused or unanswered write is not read back. A QObject that may live on a worker thread: write() starts, each
// outcome comes through written(), the end through finished().
#include "ModbusLink.h"
#include "PlcValue.h"
#include "StopToken.h"
#include "WritePlan.h"

#include <QObject>

#include <atomic>

struct WriteOutcome {
    QString error;       // the write failed: the exception, the silence, a wrong acknowledgement; empty when accepted
    PlcReading readBack; // after an accepted write
    bool readBackDiffers = false; // the value read back is not the value written (to the variable's decimals)

    bool ok() const { return error.isEmpty(); }
    // The write is proven: acknowledged as sent and read back as written.
    bool proven() const { return ok() && readBack.ok() && !readBackDiffers; }
};

struct WriteJob {
    QList<WritePlan> plans;
    SerialLine line;
    int timeoutMs = 1000;
    StopToken stop; // the caller's stop: the writes end after the one in flight
};

class PlcWriter : public QObject {
    Q_OBJECT
public:
    explicit PlcWriter(QObject *parent = nullptr);
    ~PlcWriter() override;

    // Frames go to log (set before write(); the log must outlive the writer).
    void setTrafficLog(TrafficLog *log);
    // Sends nothing more after the request in flight; finished() follows. Any thread.

public slots:
    void write(const WriteJob &job);

signals:
    void written(int index, const WriteOutcome &outcome);
    // failure: the port could not be opened or failed; nothing more was sent.
    void finished(const QString &failure);

private:
    void next();
    void onAnswered(const ModbusAnswer &answer);
    QString errorOf(const ModbusAnswer &answer) const;
    void end(const QString &failure);

    ModbusLink *m_link = nullptr;
    WriteJob m_job;
    qsizetype m_index = 0;
    bool m_readingBack = false;
    bool m_running = false;
};

Q_DECLARE_METATYPE(WriteJob)
Q_DECLARE_METATYPE(WriteOutcome)
