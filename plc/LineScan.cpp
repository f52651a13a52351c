/*
 * Finds which serial line and station a PLC answers on by driving a ModbusLink one try at a time.
 * The free functions build the lines, order the stations with the likely ones first, and turn them
 * into probes and a two-round try order. run() resets the state and calls next(), which reopens
 * the link only when the line changes and sends one small read. The link's answered signal reaches
 * onAnswered(), which records finds and noisy lines, reports progress and calls next() again.
 * end() closes the link and reports the result; after the first find, keepLine() shortens m_tries
 * in place.
 */
#include "LineScan.h"

#include "OpenedSettings.h"
#include "ReadPlan.h"
#include "TrafficLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(LineScan)
};

// One try costs 8 + 7 + 2 × 3.5 = 22 characters of line time.
constexpr double RequestChars = 8;   // station, function, address, count, CRC
constexpr double AnswerChars = 7;    // station, function, byte count, one register, CRC
constexpr double SilenceChars = 3.5; // after the request and after the answer

} // namespace

QString parityName(QSerialPort::Parity parity)
{
    switch (parity) {
    case QSerialPort::EvenParity:
        return QStringLiteral("EVEN");
    case QSerialPort::OddParity:
        return QStringLiteral("ODD");
    default:
        return QStringLiteral("NONE");
    }
}

quint16 serialWordOf(const ScanLine &line)
{
    const auto rate = std::find(std::begin(BaudRates), std::end(BaudRates), line.baud);
    // A baud rate missing from BaudRates is stored as index 0.
    const int baudIndex = rate == std::end(BaudRates) ? 0 : int(rate - std::begin(BaudRates));
    const QString name = parityName(line.parity);
    // The parity index is the position in ParityItems of the item whose text equals parityName's.
    const auto parity = std::find_if(std::begin(ParityItems), std::end(ParityItems),
                                     [&](const char *item) { return name == QLatin1String(item); });
    static_assert(ScanLine::DataBits == 8, "the data bits box's item 1");
    return serialword::pack(baudIndex, 1, int(parity - std::begin(ParityItems)),
                            line.stopBits == QSerialPort::OneStop ? 0 : 1);
}

QList<ScanLine> scanLines()
{
    // The lines PLCs are most often set to come first.
    const QList<ScanLine> usual{{9600, QSerialPort::NoParity, QSerialPort::OneStop},
                                {19200, QSerialPort::NoParity, QSerialPort::OneStop},
                                {9600, QSerialPort::EvenParity, QSerialPort::OneStop},
                                {19200, QSerialPort::EvenParity, QSerialPort::OneStop}};
    // add() skips lines already present, so the usual four are not repeated when the loops below
    // reach them.
    QList<ScanLine> lines = usual;
    const auto add = [&lines](const ScanLine &line) {
        if (!lines.contains(line))
            lines << line;
    };
    // Every baud item with none, even and odd parity at one stop bit, then every baud item again
    // with no parity at two stop bits.
    for (const char *item : BaudItems) {
        const qint32 baud = QByteArray(item).toInt();
        for (QSerialPort::Parity parity : {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity})
            add(ScanLine{baud, parity, QSerialPort::OneStop});
    }
    for (const char *item : BaudItems)
        add(ScanLine{QByteArray(item).toInt(), QSerialPort::NoParity, QSerialPort::TwoStop});
    return lines;
}

QList<unsigned> tableStations(const VariableTable &table)
{
    // A std::set both removes duplicates and sorts; stations outside 1 to 247 are dropped.
    std::set<unsigned> stations;
    for (int i = 0; i < table.Count; ++i) {
        const unsigned station = table.Entries[size_t(i)].StationAddress();
        if (station >= FirstStation && station <= LastStation)
            stations.insert(station);
    }
    return QList<unsigned>(stations.begin(), stations.end());
}

QList<unsigned> allStations()
{
    QList<unsigned> stations;
    for (unsigned s = FirstStation; s <= LastStation; ++s)
        stations << s;
    return stations;
}

QList<unsigned> stationsLikelyFirst(const VariableTable &table, int *likely)
{
    QList<unsigned> stations = tableStations(table);
    // Example: a table using stations 3 and 20 gives 3, 20, 1, 2, 4 to 10, so *likely is 11, then
    // 11 to 19 and 21 to 247, which is 247 stations in all.
    for (unsigned s = FirstStation; s <= LikelyLastStation; ++s)
        if (!stations.contains(s))
            stations << s;
    if (likely)
        *likely = int(stations.size());
    for (unsigned s = LikelyLastStation + 1; s <= LastStation; ++s)
        if (!stations.contains(s))
            stations << s;
    return stations;
}

QList<ScanTry> scanOrder(const ScanJob &job)
{
    const int probes = int(job.probes.size());
    // A negative likelyProbes means every probe is likely, and a count above the list size is
    // clamped to it.
    const int likely = job.likelyProbes < 0 ? probes : std::min(job.likelyProbes, probes);
    QList<ScanTry> tries;
    // Round 0 asks the likely probes on every line, and round 1 the rest. Example: 2 lines, 5
    // probes, 2 likely gives (0,0) (0,1) (1,0) (1,1), then (0,2..4) and (1,2..4), which is 10
    // tries.
    for (int round = 0; round < 2; ++round) {
        const int from = round == 0 ? 0 : likely;
        const int to = round == 0 ? likely : probes;
        for (int line = 0; line < job.lines.size(); ++line)
            for (int probe = from; probe < to; ++probe)
                tries << ScanTry{line, probe, round};
    }
    return tries;
}

ScanJob likelyFirstScan(const QString &port, const VariableTable &table)
{
    ScanJob job;
    job.port = port;
    // The job keeps scanLines() as its lines; likelyProbes comes from the same call that orders
    // the stations.
    job.probes = scanProbes(table, stationsLikelyFirst(table, &job.likelyProbes));
    return job;
}

QString scanLineText(const ScanLine &line)
{
    // The parity is shown by the first letter of its name: N, E or O.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(line.baud)
        .arg(parityName(line.parity).at(0))
        .arg(ScanLine::DataBits)
        .arg(line.stopBits == QSerialPort::OneStop ? 1 : 2);
}

QString nothingFoundText(const ScanResult &result)
{
    if (result.noisyLines.isEmpty())
        return Tr::tr("没有找到应答的PLC");
    QStringList lines;
    for (const ScanLine &line : result.noisyLines)
        lines << scanLineText(line);
    return Tr::tr("没有找到应答的PLC，但在这些线路上收到了不是应答的数据（线路设置不对、噪声或转换器回显）：%1")
        .arg(lines.join(QStringLiteral(", ")));
}

QString scanProgressText(int done, int total, qint64 msLeft)
{
    // Rounds the milliseconds up to whole seconds: 1 gives 1, 1000 gives 1, 1001 gives 2.
    return Tr::tr("已尝试 %1/%2，预计还需 %3 秒").arg(done).arg(total).arg((msLeft + 999) / 1000);
}

QList<ScanProbe> scanProbes(const VariableTable &table, const QList<unsigned> &stations)
{
    QList<ScanProbe> probes;
    for (unsigned station : stations) {
        // The first table entry for the station that yields a variable decides the probe; without
        // one, holding register 0 is read.
        ScanProbe probe{station, PlcArea::HoldingRegisters, 0};
        for (int i = 0; i < table.Count; ++i) {
            const PlcVariableCheck check = plcVariableOf(table.Entries[size_t(i)], i);
            if (check.variable && check.variable->station == station) {
                probe.area = check.variable->area;
                probe.address = check.variable->address;
                break;
            }
        }
        probes << probe;
    }
    return probes;
}

double tryLineMs(const ScanLine &line)
{
    const int bits = bitsPerCharacter(ScanLine::DataBits, line.parity != QSerialPort::NoParity,
                                      line.stopBits != QSerialPort::OneStop);
    // std::max keeps a zero baud rate from dividing by zero. With 10 bits per character at 9600
    // baud, one character is about 1.04 ms and a try about 22.9 ms.
    const double characterMs = 1000.0 * bits / std::max(1, line.baud);
    return (RequestChars + AnswerChars + 2 * SilenceChars) * characterMs;
}

int tryWaitMs(const ScanLine &line, double answerMs)
{
    // Example: 22.9 ms of line time plus a 50 ms margin is rounded up to 73 ms.
    return int(std::ceil(tryLineMs(line) + answerMs));
}

LineScan::LineScan(QObject *parent) : QObject(parent), m_link(new ModbusLink(this))
{
    // A try waits only its line's time plus the margin; a slower answer is caught as a stray frame of the
    // station it names (see lateFinds), so the scan never waits longer after a silent station.
    m_link->setLateAnswerWaitMs(0);
    // A port held for the search is named so when another part of the program asks for it.
    m_link->setUse(PortUse::PlcScan);
    // Each answer, including a timeout or a failure, moves the scan to its next try.
    connect(m_link, &ModbusLink::answered, this, &LineScan::onAnswered);
}

LineScan::~LineScan() = default;

void LineScan::setTrafficLog(TrafficLog *log)
{
    m_link->setTrafficLog(log);
}

void LineScan::run(const ScanJob &job)
{
    // A run() that arrives while a scan is going is ignored.
    if (m_running)
        return;
    m_job = job;
    m_result = ScanResult{};
    m_tries = scanOrder(job);
    m_next = 0;
    // The value -1 makes the first try open the port.
    m_openLine = -1;
    m_noisy.clear();
    m_answered.clear();
    m_running = true;
    m_clock.start();
    next();
}

bool LineScan::openLine()
{
    const ScanLine &scan = m_job.lines[m_current.line];
    SerialLine line;
    line.port = m_job.port;
    line.baud = scan.baud;
    line.parity = scan.parity;
    line.dataBits = QSerialPort::Data8;
    line.stopBits = scan.stopBits;
    QString error;
    // The try's wait becomes the link's answer timeout. If the port cannot be opened, the error is
    // stored and the scan ends.
    if (!m_link->open(line, std::max(1, tryWaitMs(scan, m_job.answerMs)), &error)) {
        m_result.failure = error;
        return false;
    }
    m_openLine = m_current.line;
    return true;
}

qint64 LineScan::msLeft() const
{
    double ms = 0;
    // Assumes every remaining try goes unanswered and waits its full time.
    for (qsizetype i = m_next; i < m_tries.size(); ++i)
        ms += tryWaitMs(m_job.lines[m_tries[i].line], m_job.answerMs);
    return qint64(ms);
}

void LineScan::next()
{
    // The stop is checked only between tries, so the try in flight finishes first.
    if (m_job.stop.stopRequested()) {
        m_result.stopped = true;
        end();
        return;
    }
    if (m_next >= m_tries.size()) {
        end();
        return;
    }
    // m_next is advanced first, so it counts the tries made; progress reports it as the done
    // count.
    m_current = m_tries[m_next++];
    if (m_openLine != m_current.line && !openLine()) {
        end();
        return;
    }
    const ScanProbe &probe = m_job.probes[m_current.probe];
    ++m_result.tries;
    // The answer arrives later, queued, through onAnswered().
    m_link->read(probe.station, probe.area, probe.address, 1);
}

// The first answer came on line: what is left to try is that line's stations of the same round.
void LineScan::keepLine(int line)
{
    // The tries already made are kept so that m_next still points just past them.
    QList<ScanTry> kept = m_tries.mid(0, m_next);
    for (qsizetype i = m_next; i < m_tries.size(); ++i)
        if (m_tries[i].line == line && m_tries[i].round == m_current.round)
            kept << m_tries[i];
    m_tries = kept;
}

void LineScan::onAnswered(const ModbusAnswer &answer)
{
    // An answer queued before end() ran is dropped.
    if (!m_running)
        return;
    if (answer.kind == ModbusAnswer::Kind::Failed) {
        m_result.failure = answer.error;
        end();
        return;
    }
    // Frames that arrived late are credited to the current line. That is right because the link is
    // reopened whenever the line changes.
    for (const QByteArray &frame : answer.strayFrames)
        if (const std::optional<unsigned> station = lateStation(frame))
            addFind(*station);
    // An exception still shows that a PLC is listening at that station.
    if (answer.kind == ModbusAnswer::Kind::Data || answer.kind == ModbusAnswer::Kind::Exception)
        addFind(m_job.probes[m_current.probe].station);
    else if (answer.bytesCame && !m_noisy.contains(m_current.line))
        m_noisy << m_current.line;
    emit progress(int(m_next), int(m_tries.size()), msLeft());
    next();
}

// A whole frame that came after its try had ended: the late answer of a station asked on this line.
std::optional<unsigned> LineScan::lateStation(const QByteArray &frame) const
{
    // The exception bit is masked off, and only read functions 1 to 4 from a probed station count
    // as an answer.
    const unsigned station = quint8(frame[0]);
    const int function = quint8(frame[1]) & 0x7F;
    for (const ScanProbe &probe : m_job.probes)
        if (probe.station == station && function >= 1 && function <= 4)
            return station;
    return std::nullopt;
}

void LineScan::addFind(unsigned station)
{
    const ScanFound hit{m_job.lines[m_current.line], station};
    // The same station found twice on a line, for example once as a late frame and once as an
    // answer, is reported once.
    if (m_result.found.contains(hit))
        return;
    m_result.found << hit;
    if (!m_answered.contains(m_current.line))
        m_answered << m_current.line;
    // The try list is narrowed only on the first find.
    if (!m_job.allLines && m_result.found.size() == 1)
        keepLine(m_current.line);
    emit found(hit);
}

void LineScan::end()
{
    // The port is released before finished is emitted, so a receiver can open it again.
    m_link->close();
    m_running = false;
    m_result.ms = m_clock.elapsed();
    // Sorting by index puts the noisy lines in the order they were tried; lines that produced a
    // find are left out.
    std::sort(m_noisy.begin(), m_noisy.end());
    for (int line : m_noisy)
        if (!m_answered.contains(line))
            m_result.noisyLines << m_job.lines[line];
    emit finished(m_result);
}
