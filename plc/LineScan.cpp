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

QList<ScanLine> scanLines()
{
    QList<ScanLine> lines;
    for (const char *item : BaudItems) {
        const qint32 baud = QByteArray(item).toInt();
        for (QSerialPort::Parity parity : {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity})
            lines << ScanLine{baud, parity, QSerialPort::OneStop};
    }
    for (const char *item : BaudItems)
        lines << ScanLine{QByteArray(item).toInt(), QSerialPort::NoParity, QSerialPort::TwoStop};
    return lines;
}

QList<unsigned> tableStations(const VariableTable &table)
{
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

QList<ScanProbe> scanProbes(const VariableTable &table, const QList<unsigned> &stations)
{
    QList<ScanProbe> probes;
    for (unsigned station : stations) {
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

int tryWaitMs(const ScanLine &line, double answerMs)
{
    const int bits = bitsPerCharacter(ScanLine::DataBits, line.parity != QSerialPort::NoParity,
                                      line.stopBits != QSerialPort::OneStop);
    const double characterMs = 1000.0 * bits / std::max(1, line.baud);
    const double chars = RequestChars + AnswerChars + 2 * SilenceChars;
    return int(std::ceil(chars * characterMs + answerMs));
}

LineScan::LineScan(QObject *parent) : QObject(parent), m_link(new ModbusLink(this))
{
    connect(m_link, &ModbusLink::answered, this, &LineScan::onAnswered);
}

LineScan::~LineScan() = default;

void LineScan::setTrafficLog(TrafficLog *log)
{
    m_link->setTrafficLog(log);
}

void LineScan::run(const ScanJob &job)
{
    if (m_running)
        return;
    m_job = job;
    m_result = ScanResult{};
    m_lineIndex = 0;
    m_probeIndex = 0;
    m_lineOpen = false;
    m_running = true;
    m_stopRequested.store(false);
    m_clock.start();
    next();
}

bool LineScan::openLine()
{
    const ScanLine &scan = m_job.lines[m_lineIndex];
    SerialLine line;
    line.port = m_job.port;
    line.baud = scan.baud;
    line.parity = scan.parity;
    line.dataBits = QSerialPort::Data8;
    line.stopBits = scan.stopBits;
    QString error;
    if (!m_link->open(line, std::max(10, tryWaitMs(scan, m_job.answerMs)), &error)) {
        m_result.failure = error;
        return false;
    }
    m_lineOpen = true;
    return true;
}

void LineScan::next()
{
    if (m_stopRequested.load()) {
        m_result.stopped = true;
        end();
        return;
    }
    if (m_probeIndex >= m_job.probes.size()) {
        m_probeIndex = 0;
        ++m_lineIndex;
        m_lineOpen = false;
    }
    if (m_lineIndex >= m_job.lines.size() || m_job.probes.isEmpty()) {
        end();
        return;
    }
    if (!m_lineOpen && !openLine()) {
        end();
        return;
    }
    const ScanProbe &probe = m_job.probes[m_probeIndex];
    ++m_result.tries;
    m_link->read(probe.station, probe.area, probe.address, 1);
}

void LineScan::onAnswered(const ModbusAnswer &answer)
{
    if (!m_running)
        return;
    if (answer.kind == ModbusAnswer::Kind::Failed) {
        m_result.failure = answer.error;
        end();
        return;
    }
    if (answer.kind == ModbusAnswer::Kind::Data || answer.kind == ModbusAnswer::Kind::Exception) {
        const ScanFound hit{m_job.lines[m_lineIndex], m_job.probes[m_probeIndex].station};
        m_result.found << hit;
        emit found(hit);
    }
    ++m_probeIndex;
    emit progress(m_result.tries, int(m_job.lines.size() * m_job.probes.size()));
    next();
}

void LineScan::end()
{
    m_link->close();
    m_running = false;
    m_result.ms = m_clock.elapsed();
    emit finished(m_result);
}
