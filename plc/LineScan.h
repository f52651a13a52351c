#pragma once
// Finding the PLC's serial line: every baud rate of the settings page's list with the three parities (8 data
// bits, 1 stop bit), then 2 stop bits with no parity; on each line one small read per station. Whatever
// answers, data or an exception, is a PLC on that line. Each try waits only as long as its frames take on
// the line plus an answer margin. The likely comes first: the usual lines (9600 and 19200, no parity, then
// even), and on every line the likely stations (the table's, then 1 to 10) before the rest of the stations
// on any line, so the usual PLC is found within seconds. The scan ends with the line on which the first
// answer came (the stations of that round), unless every line is asked for.
// A QObject that may live on a worker thread: run() starts the scan, progress(), found() and finished()
// follow; the job's StopToken, asked from any thread, ends the scan after the try in flight.
#include "ModbusLink.h"
#include "Model.h"
#include "StopToken.h"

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

// The PLC serial word that names line, as choosing its items in the settings page's boxes would store it
// (a rate no baud item names gives the first item).
quint16 serialWordOf(const ScanLine &line);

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
inline constexpr unsigned LikelyLastStation = 10;
QList<unsigned> allStations();
// Every station, the likely first: the table's, then 1 to 10, then 11 to 247, each once. *likely is set to
// how many of them are the likely ones.
QList<unsigned> stationsLikelyFirst(const VariableTable &table, int *likely);

// The line time of one try (ms): the request and the answer of one register with the silence after each,
// at the line's speed.
double tryLineMs(const ScanLine &line);
// How long one try waits for its answer (ms): the line time plus answerMs, in whole milliseconds.
int tryWaitMs(const ScanLine &line, double answerMs);

inline constexpr double DefaultScanAnswerMs = 50.0;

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
    // Lines on which bytes came that were no answer (noise, a wrong speed or parity, an echo), in the order
    // tried; a line with a find is not among them.
    QList<ScanLine> noisyLines;
};

struct ScanJob {
    QString port;
    QList<ScanLine> lines = scanLines();
    QList<ScanProbe> probes;
    // The first likelyProbes of probes are asked on every line before the others are asked on any;
    // -1: all of them are likely.
    int likelyProbes = -1;
    double answerMs = DefaultScanAnswerMs;
    bool allLines = false; // go on after the line on which the first answer came
    StopToken stop;        // the caller's stop: the scan ends after the try in flight
};

// One try of a scan: which line, which probe.
struct ScanTry {
    int line = 0;
    int probe = 0;
    int round = 0; // 0 the likely probes, 1 the others

    bool operator==(const ScanTry &) const = default;
};
// The tries of job in the order they are made (before any find shortens them).
QList<ScanTry> scanOrder(const ScanJob &job);

// The usual job on port for a table: every station, the likely first.
ScanJob likelyFirstScan(const QString &port, const VariableTable &table);

// "19200,N,8,1"
QString scanLineText(const ScanLine &line);
// Why a scan found nothing: "没有找到应答的PLC", or with the lines on which bytes came that were no answer.
QString nothingFoundText(const ScanResult &result);
// "已尝试 120/4940，预计还需 275 秒"
QString scanProgressText(int done, int total, qint64 msLeft);

class LineScan : public QObject {
    Q_OBJECT
public:
    explicit LineScan(QObject *parent = nullptr);
    ~LineScan() override;

    // Frames go to log (set before run(); the log must outlive the scan).
    void setTrafficLog(TrafficLog *log);
    // Ends the scan after the try in flight. Any thread.

public slots:
    void run(const ScanJob &job);

signals:
    // done of total tries; msLeft: the time the tries left would take with nothing answering.
    void progress(int done, int total, qint64 msLeft);
    void found(const ScanFound &found);
    void finished(const ScanResult &result);

private:
    void next();
    bool openLine();
    void onAnswered(const ModbusAnswer &answer);
    void end();

    void keepLine(int line);
    std::optional<unsigned> lateStation(const QByteArray &frame) const;
    void addFind(unsigned station);
    qint64 msLeft() const;

    ModbusLink *m_link = nullptr;
    ScanJob m_job;
    ScanResult m_result;
    QElapsedTimer m_clock;
    QList<ScanTry> m_tries;
    qsizetype m_next = 0; // into m_tries
    int m_openLine = -1;  // the line the link is open on
    ScanTry m_current;
    QList<int> m_noisy;    // lines where bytes came that were no answer
    QList<int> m_answered; // lines with a find
    bool m_running = false;
};

Q_DECLARE_METATYPE(ScanJob)
Q_DECLARE_METATYPE(ScanFound)
Q_DECLARE_METATYPE(ScanResult)
