/*
 * Runs a test read of a variable table over one ModbusLink, one request in flight at a time.
 * read() resets the round, opens the link (reopening it when the line changed), plans the requests
 * and queues them. next() sends the front request, and onAnswered() settles it and calls next()
 * again. settle() decodes each member's words or fails them, and on exception 02 pushes the halves
 * of a merged request back onto the queue. Every path ends in end(): a stop, an empty queue, a
 * failed open or a failed port. The free helpers turn table rows into variables and map readings
 * back to rows.
 */
#include "PlcReader.h"

#include "SerialPortDevice.h"
#include "TrafficLog.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcRead)
};

} // namespace

// A failed or stopped round is never all read, even when every reading so far is ok. An empty
// round with no failure counts as all read.
bool ReadRound::allRead() const
{
    if (!failure.isEmpty() || stopped)
        return false;
    for (const PlcReading &r : readings)
        if (!r.ok())
            return false;
    return true;
}

// Matching is by text: each reading must carry the silence text of one of the silent stations. A
// single ok reading, exception or other error gives false.
bool ReadRound::nothingAnswered() const
{
    if (!failure.isEmpty() || stopped || readings.isEmpty() || silentStations.isEmpty())
        return false;
    QStringList silences;
    for (unsigned station : silentStations)
        silences << silentStationText(station);
    for (const PlcReading &r : readings)
        if (r.ok() || !silences.contains(r.error))
            return false;
    return true;
}

// A port that is empty or only blanks gets the translated NoPortChosenText in the SerialPortDevice
// context, so problem must not be null here.
std::optional<SerialLine> plcLine(const TProjectSettings &settings, const QString &port, QString *problem)
{
    if (port.trimmed().isEmpty()) {
        *problem = QCoreApplication::translate("SerialPortDevice", NoPortChosenText);
        return std::nullopt;
    }
    return plcSerialLine(port, settings.SerialWord, problem);
}

// Parity counts only when it is set and is not NoParity, and any stop setting other than OneStop
// is passed as the longer one. If bitsPerCharacter gives 11, then 9600 baud costs 1000*11/9600 ≈
// 1.15 ms a character. The max guards against a baud of 0.
LineCost lineCostOf(const SerialLine &line, double answerMs)
{
    const bool parity = line.parity.value_or(QSerialPort::NoParity) != QSerialPort::NoParity;
    const int bits = bitsPerCharacter(int(line.dataBits), parity, line.stopBits != QSerialPort::OneStop);
    LineCost cost;
    cost.characterMs = 1000.0 * bits / std::max(1, line.baud);
    cost.answerMs = answerMs;
    return cost;
}

// Rows outside the table are skipped without a problem, and a row named twice is listed twice.
TableReadList tableReadList(const VariableTable &table, const QList<int> &rows)
{
    QList<int> chosen = rows;
    if (chosen.isEmpty())
        for (int i = 0; i < table.Count; ++i)
            chosen << i;
    TableReadList list;
    for (int row : chosen) {
        if (row < 0 || row >= table.Count)
            continue;
        const PlcVariableCheck check = plcVariableOf(table.Entries[size_t(row)], row);
        if (check.variable)
            list.variables << *check.variable;
        else
            list.problems << qMakePair(row, check.problem);
    }
    return list;
}

// Readings are matched by position, so round must come from a job whose variables are
// list.variables in this order; value(i) gives an empty reading when the round is shorter. The
// stable sort keeps a read entry ahead of a problem entry of the same row.
QList<RowReading> readingsByRow(const TableReadList &list, const ReadRound &round)
{
    QList<RowReading> rows;
    for (int i = 0; i < list.variables.size(); ++i)
        rows.append({list.variables[i].row, list.variables[i], round.readings.value(i)});
    for (const auto &[row, problem] : list.problems) {
        RowReading r;
        r.row = row;
        r.reading.error = problem;
        rows.append(r);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const RowReading &a, const RowReading &b) { return a.row < b.row; });
    return rows;
}

// Registered so that these types can pass through queued connections between threads.
PlcReader::PlcReader(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ReadJob>();
    qRegisterMetaType<ReadRound>();
    qRegisterMetaType<PlcReading>();
}

PlcReader::~PlcReader() = default;

// Reaches a link that already exists; otherwise read() hands the log over when it creates the
// link.
void PlcReader::setTrafficLog(TrafficLog *log)
{
    m_log = log;
    if (m_link)
        m_link->setTrafficLog(log);
}

// A call made while a round runs is dropped, and no finished() follows it.
void PlcReader::read(const ReadJob &job)
{
    if (m_running)
        return;
    m_job = job;
    m_round = ReadRound{};
    // Sized to the job up front, so settle() and failAll() can index the readings by member.
    m_round.readings.resize(job.variables.size());
    m_clock.start();
    m_running = true;
    if (!m_link) {
        m_link = new ModbusLink(this);
        m_link->setTrafficLog(m_log);
        connect(m_link, &ModbusLink::answered, this, &PlcReader::onAnswered);
    }
    // A link open on another line is closed and reopened with the new settings; on the same line
    // it keeps its port.
    if (m_link->isOpen() && !(m_link->line() == job.line))
        m_link->close();
    QString error;
    // On a failed open every reading carries the message, and the round ends without a request.
    if (!m_link->isOpen() && !m_link->open(job.line, job.timeoutMs, &error)) {
        m_round.failure = error;
        for (PlcReading &r : m_round.readings)
            r.error = error;
        end();
        return;
    }
    const QList<ReadRequest> plan = planReads(job.variables, lineCostOf(job.line, job.answerMs));
    m_queue.assign(plan.begin(), plan.end());
    next();
}

// Ignored during a round; end() gives the port back itself unless keepPortOpen is set.
void PlcReader::closePort()
{
    if (m_link && !m_running)
        m_link->close();
}

void PlcReader::next()
{
    // The stop is checked before each send, so a stop takes effect after the request in flight.
    // The requests still queued fail as not read.
    if (m_job.stop.stopRequested()) {
        m_round.stopped = true;
        for (const ReadRequest &r : m_queue)
            failAll(r, Tr::tr("未读取（已停止）"));
        end();
        return;
    }
    if (m_queue.empty()) {
        end();
        return;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    // Counts every send, the halves of a split request included.
    ++m_round.requests;
    m_link->read(m_current.station, m_current.area, m_current.start, m_current.count);
}

void PlcReader::onAnswered(const ModbusAnswer &answer)
{
    // An answer that arrives after end() has nothing to settle.
    if (!m_running)
        return;
    // The link is already closed; the request in flight and every queued one fail with the port's
    // message.
    if (answer.kind == ModbusAnswer::Kind::Failed) {
        m_round.failure = answer.error;
        failAll(m_current, answer.error);
        for (const ReadRequest &r : m_queue)
            failAll(r, answer.error);
        end();
        return;
    }
    settle(m_current, answer);
    next();
}

void PlcReader::settle(const ReadRequest &request, const ModbusAnswer &answer)
{
    switch (answer.kind) {
    case ModbusAnswer::Kind::Data:
        for (int m : request.members) {
            const PlcVariable &v = m_job.variables[m];
            // For a request from 100 with a Float at 102, the offset is 2 and the words are
            // values[2..3]. A short answer gives fewer words, which decodeReading reports as a
            // length error.
            const int offset = v.address - request.start;
            const QList<quint16> words = answer.values.mid(offset, widthOf(v.type));
            m_round.readings[m] = decodeReading(v, words);
            emit variableRead(m, m_round.readings[m]);
        }
        return;
    case ModbusAnswer::Kind::Exception:
        // One bad address must not blank its neighbours: find it by halves.
        if (answer.exceptionCode == 2 && request.members.size() > 1) {
            const QList<ReadRequest> halves = splitRequest(request, m_job.variables);
            // The halves are pushed in reverse, so the first half is the next request sent.
            for (auto it = halves.rbegin(); it != halves.rend(); ++it)
                m_queue.push_front(*it);
            return;
        }
        failAll(request, exceptionText(answer.exceptionCode));
        return;
    case ModbusAnswer::Kind::NoAnswer:
        // The station is recorded once, however many of its requests went unanswered.
        if (!m_round.silentStations.contains(request.station))
            m_round.silentStations << request.station;
        failAll(request, silentStationText(request.station));
        return;
    default:
        failAll(request, answerErrorText(answer, request.station));
        return;
    }
}

void PlcReader::failAll(const ReadRequest &request, const QString &error)
{
    for (int m : request.members) {
        // The reading is reset first, so no value or raw words from an earlier state remain beside
        // the error.
        m_round.readings[m] = PlcReading{};
        m_round.readings[m].error = error;
        emit variableRead(m, m_round.readings[m]);
    }
}

void PlcReader::end()
{
    // The port is given back before finished() is emitted, so a receiver may claim it at once. A
    // stopped round always gives it back.
    m_queue.clear();
    m_running = false;
    m_round.ms = m_clock.elapsed();
    if (m_link && (!m_job.keepPortOpen || m_round.stopped))
        m_link->close();
    emit finished(m_round);
}
