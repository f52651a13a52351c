#pragma once
// The PLC side of the application without widgets: the test read of the document's table (once, of chosen
// rows, or continuously with a period), the search for the PLC's line, the test write of one value, the
// latest readings the commissioning report prints and the watch over them, and the PLC port's own traffic
// log. The jobs run on a worker thread; each gets a stop token made here when it is started, so a stop asked
// at once holds. A job holds its port only while it runs (a continuous reading also while its next round is
// due): the gateway may have the port as soon as the controller says the reading has ended. The window
// drives it through its slots and shows what its signals say; the questions to the user stay the window's.
#include "LineScan.h"
#include "PlcReader.h"
#include "PlcWriter.h"
#include "TestReadout.h"
#include "TrafficLog.h"
#include "VariableWatch.h"
#include "WorkerThread.h"

#include <QMap>
#include <QObject>

#include <functional>
#include <optional>

class ProjectDocument;
class QTimer;

class PlcController : public QObject {
    Q_OBJECT
public:
    // Gives the PLC's serial line (the port chosen and the project's PLC serial settings), or nothing with
    // the reason to tell the user.
    using LineSource = std::function<std::optional<SerialLine>(QString *problem)>;

    explicit PlcController(ProjectDocument &document, QObject *parent = nullptr);
    ~PlcController() override;

    void setLineSource(LineSource source) { m_lineSource = std::move(source); }
    const LineSource &lineSource() const { return m_lineSource; }
    // The line the next job would use, or nothing with *problem (empty when no source is set).
    std::optional<SerialLine> line(QString *problem) const;

    const ProjectDocument &document() const { return m_document; }
    // The PLC port's traffic log (the reads, the search and the writes); records may be read from any thread.
    TrafficLog &trafficLog() { return m_trafficLog; }
    // Each row's freshness, counts and values over time, fed by every reading.
    VariableWatch *watch() const { return m_watch; }

    // A round is being read.
    bool isReading() const { return m_reading; }
    // A continuous reading was asked for and not stopped.
    bool isContinuous() const { return m_continuous; }
    // A round runs, or the next one of a continuous reading is due: the port is held.
    bool isActive() const;
    bool isScanning() const { return m_scanning; }
    bool isWriting() const { return m_writing; }
    // The register browser's port is open (between the reads of its automatic refresh).
    bool holdsBlockPort() const { return m_blockPortOpen; }

    // The latest reading of each row read since the project was opened, in row order (a read of the whole
    // table replaces them all), and how the last read was made; for the commissioning report.
    QList<ReadoutLine> lastReadout() const { return m_readout.values(); }
    QString lastReadoutNote() const { return m_readoutNote; }

public slots:
    // Reads rows of the table once (every row when empty); busy() while a round runs.
    void read(const QList<int> &rows = {});
    // Reads the whole table every periodMs (from the start of one round to the next) until stopped.
    void readContinuously(int periodMs);
    // The period of a continuous reading from its next round on.
    void setPeriod(int periodMs) { m_periodMs = periodMs; }
    // Ends the reading: after the request in flight, and no round follows.
    void stop();
    // Another project: its rows are not the ones read.
    void forgetReadings();
    // The table changed: a kept reading whose row no longer holds the variable it was read for is dropped, so
    // the report never gives one variable's value under another's name.
    void dropReadingsOfChangedRows();

    // Searches port for the PLC's line, the stations of the table first; every line when allLines. False
    // when a search runs already.
    bool scan(const QString &port, bool allLines);
    // The search ends after the try in flight.
    void stopScan();

    // The register browser's read of count registers or bits of area from start at station. The browser's
    // port is opened on the line the source gives when it is not open yet, and stays open until
    // releaseBlockPort(). Answers with blockRead(), or blockRefused() when there is no line or the port
    // cannot be opened; busy() while a read runs.
    void readBlock(unsigned station, PlcArea area, quint16 start, quint16 count);
    // Gives the browser's port back before this returns; a read in flight is dropped.
    void releaseBlockPort();

    // Writes plan on the line the source gives and reads the variable back; its reading becomes the row's.
    // False when it was not started: a write runs (busy()) or there is no line (*problem says why, when
    // there is something to tell).
    bool write(const WritePlan &plan, QString *problem);

signals:
    // Nothing was started: the same kind of job runs already (busy) or a message says why not (refused; it
    // may be empty when there is nothing to tell).
    void busy();
    void refused(const QString &message);

    // A round has begun; the status of the read before is no longer current.
    void readStarted();
    // A row's latest reading, also a kept one gone stale when the port failed.
    void variableRead(int row, const ReadoutLine &line);
    // A round asked for had nothing to read: no entries, or none that can be read (someUnreadable).
    void nothingToRead(bool someUnreadable);
    // A round has ended and its port is given back unless the next round is due; list is what it read.
    void roundFinished(const ReadRound &round, const TableReadList &list);
    // The reading's state changed (isReading(), isContinuous(), isActive()).
    void stateChanged();
    // The reading has ended and its port is free: no round runs or is due.
    void idle();

    void scanStarted(int tries);
    void scanProgress(int done, int total, qint64 msLeft);
    void scanFound(const ScanFound &found);
    void scanFinished(const ScanResult &result);

    // The write and its read-back have ended (or the port failed: failure says why).
    void writeFinished(const WriteOutcome &outcome, const QString &failure);

    // The register browser's read has been answered (a failed port has closed the browser's port), or could
    // not be sent: problem says why (it may be empty when there is nothing to tell).
    void blockRead(const ModbusAnswer &answer);
    void blockRefused(const QString &problem);

private:
    void startRound(const QList<int> &rows);
    void onVariableRead(int index, const PlcReading &reading);
    void onRoundFinished(const ReadRound &round);
    void endContinuous();
    // Says the reading's state; when it went quiet, the port goes back at once.
    void settle();
    // Says idle() once the reading has gone quiet.
    void tellIfIdle();
    void keepReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading);
    void onWritten(const WriteOutcome &outcome);
    void onWriteFinished(const QString &failure);
    void onBlockOpenFailed(const QString &error);

    ProjectDocument &m_document;
    LineSource m_lineSource;
    TrafficLog m_trafficLog;
    VariableWatch *m_watch = nullptr;
    QTimer *m_nextRound = nullptr;

    // Read, search, write and the register browser each on a thread of its own (a link waits for a quiet line by
    // sleeping, which must not hold up the others); all log to m_trafficLog.
    WorkerThread m_readThread{QStringLiteral("PlcRead")};
    WorkerThread m_scanThread{QStringLiteral("PlcScan")};
    WorkerThread m_writeThread{QStringLiteral("PlcWrite")};
    WorkerThread m_browseThread{QStringLiteral("PlcBrowse")};
    PlcReader *m_reader = nullptr;
    LineScan *m_scan = nullptr;
    PlcWriter *m_writer = nullptr;
    ModbusLink *m_blockLink = nullptr; // the register browser's

    StopToken m_readStop; // the stop of the round in flight
    TableReadList m_round;
    QList<int> m_roundRows; // the rows asked for (empty: the whole table)
    int m_periodMs = 5000;
    bool m_reading = false;
    bool m_continuous = false;
    bool m_wasActive = false;
    QMap<int, ReadoutLine> m_readout;         // by row
    QMap<int, TVariableRecord> m_readEntries; // each kept reading's variable as it was when read
    QString m_readoutNote;

    StopToken m_scanStop;
    bool m_scanning = false;

    WritePlan m_written; // the write in flight
    WriteOutcome m_writeOutcome;
    bool m_writing = false;

    bool m_blockPortOpen = false;
    bool m_blockReading = false;
};
