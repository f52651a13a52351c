#pragma once
// Finding the PLC's serial line: every baud rate of the settings page's list with the three parities (8 data
// bits, 1 stop bit), then 2 stop bits with no parity; on each line one small read per station. Whatever
// answers, data or an exception, is a PLC on that line. Each try waits only as long as its frames take on
// the line plus the answer time, so a scan of the table's stations ends within seconds.
// A QObject that may live on a worker thread: run() starts the scan, progress(), found() and finished()
// follow; stop() may be called from any thread and ends the scan after the try in flight.
#include "ModbusLink.h"
#include "Model.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>

// One line a scan tries.
struct ScanLine {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    static constexpr int DataBits = 8;
    bool operator==(const ScanLine &) const = default;
};

// "NONE", "EVEN" or "ODD", as the settings page's parity box names them.
QString parityName(QSerialPort::Parity parity);

// The lines in the order they are tried.
QList<ScanLine> scanLines();

// One station and the register (or bit) read to ask it.
struct ScanProbe {
    unsigned station = 1;
    PlcArea area = PlcArea::HoldingRegisters;
    quint16 address = 0;

    bool operator==(const ScanProbe &) const = default;
};

inline constexpr unsigned FirstStation = 1;
inline constexpr unsigned LastStation = 247;

// The probes for stations, each reading the first register the table names for its station (holding
// register 0 when the table names none that can be read). Stations keep the order given.
QList<ScanProbe> scanProbes(const VariableTable &table, const QList<unsigned> &stations);
// The stations the table's entries use, ascending, each once.
QList<unsigned> tableStations(const VariableTable &table);
// 1 to 247.
QList<unsigned> allStations();

// How long one try waits for its answer (ms): the request and the answer of one register with the silence
// after each, at the line's speed, plus answerMs.
int tryWaitMs(const ScanLine &line, double answerMs);

inline constexpr double DefaultScanAnswerMs = 100.0;

struct ScanFound {
    ScanLine line;
    unsigned station = 1;

    bool operator==(const ScanFound &) const = default;
};

struct ScanResult {
    QList<ScanFound> found;
    int tries = 0;
    qint64 ms = 0;
    bool stopped = false;
    QString failure; // the port could not be opened or failed: the scan ended there
};

struct ScanJob {
    QString port;
    QList<ScanLine> lines = scanLines();
    QList<ScanProbe> probes;
    double answerMs = DefaultScanAnswerMs;
};

class LineScan : public QObject {
    Q_OBJECT
public:
    explicit LineScan(QObject *parent = nullptr);
    ~LineScan() override;

    // Frames go to log (set before run(); the log must outlive the scan).
    void setTrafficLog(TrafficLog *log);
    // Ends the scan after the try in flight. Any thread.
    void stop() { m_stopRequested.store(true); }

public slots:
    void run(const ScanJob &job);

signals:
    void progress(int done, int total);
    void found(const ScanFound &found);
    void finished(const ScanResult &result);

private:
    void next();
    bool openLine();
    void onAnswered(const ModbusAnswer &answer);
    void end();

    ModbusLink *m_link = nullptr;
    ScanJob m_job;
    ScanResult m_result;
    QElapsedTimer m_clock;
    qsizetype m_lineIndex = 0;
    qsizetype m_probeIndex = 0;
    bool m_lineOpen = false;
    bool m_running = false;
    std::atomic<bool> m_stopRequested{false};
};

Q_DECLARE_METATYPE(ScanJob)
Q_DECLARE_METATYPE(ScanFound)
Q_DECLARE_METATYPE(ScanResult)
