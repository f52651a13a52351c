#include "PlcController.h"

#include "ProjectDocument.h"

#include <QDateTime>
#include <QTimer>

#include <cstring>

namespace {

// How long the register browser waits for each answer.
constexpr int BlockAnswerTimeoutMs = 1000;

} // namespace

PlcController::PlcController(ProjectDocument &document, QObject *parent) : QObject(parent), m_document(document)
{
    qRegisterMetaType<ScanJob>();
    qRegisterMetaType<ScanFound>();
    qRegisterMetaType<ScanResult>();
    qRegisterMetaType<WriteJob>();
    qRegisterMetaType<WriteOutcome>();
    m_watch = new VariableWatch(this);
    m_nextRound = new QTimer(this);
    m_nextRound->setSingleShot(true);
    connect(m_nextRound, &QTimer::timeout, this, [this] { startRound(m_roundRows); });
    // The rows of another project are not the ones read.
    connect(&m_document, &ProjectDocument::replaced, this, &PlcController::forgetReadings);
    connect(&m_document, &ProjectDocument::tableChanged, this, &PlcController::dropReadingsOfChangedRows);

    // Each worker is told its log before it is moved: nothing runs on the thread yet.
    m_reader = new PlcReader;
    m_reader->setTrafficLog(&m_trafficLog);
    m_readThread.run(m_reader);
    connect(m_reader, &PlcReader::variableRead, this, &PlcController::onVariableRead);
    connect(m_reader, &PlcReader::finished, this, &PlcController::onRoundFinished);

    m_scan = new LineScan;
    m_scan->setTrafficLog(&m_trafficLog);
    m_scanThread.run(m_scan);
    connect(m_scan, &LineScan::progress, this, &PlcController::scanProgress);
    connect(m_scan, &LineScan::found, this, &PlcController::scanFound);
    connect(m_scan, &LineScan::finished, this, [this](const ScanResult &result) {
        m_scanning = false;
        emit scanFinished(result);
    });

    m_writer = new PlcWriter;
    m_writer->setTrafficLog(&m_trafficLog);
    m_writeThread.run(m_writer);
    connect(m_writer, &PlcWriter::written, this, [this](int, const WriteOutcome &outcome) { onWritten(outcome); });
    connect(m_writer, &PlcWriter::finished, this, &PlcController::onWriteFinished);

    qRegisterMetaType<ModbusAnswer>();
    m_blockLink = new ModbusLink;
    m_blockLink->setUse(PortUse::RegisterBrowser);
    m_blockLink->setTrafficLog(&m_trafficLog);
    m_browseThread.run(m_blockLink);
    connect(m_blockLink, &ModbusLink::answered, this, [this](const ModbusAnswer &answer) {
        if (!m_blockReading) // the port was given back meanwhile
            return;
        m_blockReading = false;
        if (answer.kind == ModbusAnswer::Kind::Failed)
            m_blockPortOpen = false; // the link has closed itself
        emit blockRead(answer);
    });
}

PlcController::~PlcController()
{
    // Every job ends after its request in flight; the threads are then ended and waited for.
    m_readStop.requestStop();
    m_scanStop.requestStop();
}

std::optional<SerialLine> PlcController::line(QString *problem) const
{
    return m_lineSource ? m_lineSource(problem) : std::nullopt;
}

bool PlcController::isActive() const
{
    return m_reading || m_continuous || m_nextRound->isActive();
}

void PlcController::read(const QList<int> &rows)
{
    if (m_reading) {
        emit busy();
        return;
    }
    startRound(rows);
}

void PlcController::readContinuously(int periodMs)
{
    m_periodMs = periodMs;
    m_continuous = true;
    if (!m_reading)
        startRound({});
    settle();
}

void PlcController::stop()
{
    m_readStop.requestStop();
    endContinuous();
    settle();
    tellIfIdle();
}

void PlcController::endContinuous()
{
    m_continuous = false;
    m_nextRound->stop();
}

void PlcController::startRound(const QList<int> &rows)
{
    // A round asked for while the next of a continuous reading is due takes its place; the continuous
    // reading goes on from its end.
    m_nextRound->stop();
    QString problem;
    const std::optional<SerialLine> line = this->line(&problem);
    if (!line) {
        endContinuous();
        settle();
        tellIfIdle();
        emit refused(problem);
        return;
    }
    m_roundRows = rows;
    m_round = tableReadList(m_document.table(), rows);
    if (rows.isEmpty()) { // a read of the whole table replaces every value kept before
        m_readout.clear();
        m_readEntries.clear();
    }
    m_readoutNote = readoutSourceText(*line);
    for (const auto &[row, why] : m_round.problems)
        keepReading(row, std::nullopt, PlcReading{{}, {}, {}, why});
    if (m_round.variables.isEmpty()) {
        endContinuous();
        settle();
        tellIfIdle();
        emit nothingToRead(!m_round.problems.isEmpty());
        return;
    }
    ReadJob job;
    job.variables = m_round.variables;
    job.line = *line;
    job.keepPortOpen = m_continuous;
    m_readStop = job.stop; // a round of its own: a stop asked now holds even before it has begun
    m_reading = true;
    emit readStarted();
    settle();
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, job] { reader->read(job); }, Qt::QueuedConnection);
}

void PlcController::onVariableRead(int index, const PlcReading &reading)
{
    if (index >= 0 && index < m_round.variables.size())
        keepReading(m_round.variables[index].row, m_round.variables[index], reading);
}

void PlcController::onRoundFinished(const ReadRound &round)
{
    m_reading = false;
    if (!round.failure.isEmpty()) {
        endContinuous();
        // The port is gone: no value kept is current any more.
        for (auto it = m_readout.begin(); it != m_readout.end(); ++it) {
            if (!it->ok())
                continue;
            it->error = tr("已过期（%1）：%2").arg(it->value, round.failure);
            emit variableRead(it.key(), *it);
        }
    } else {
        m_watch->noteRound(m_round, round, QDateTime::currentDateTime());
        if (round.nothingAnswered())
            endContinuous(); // the line is the likely fault: repeating it helps nothing
        else if (m_continuous && !round.stopped)
            m_nextRound->start(int(std::max<qint64>(0, m_periodMs - round.ms)));
        else
            endContinuous();
    }
    // The port is given back before the end is told, so whoever hears it may open the port at once.
    const TableReadList list = m_round;
    settle();
    emit roundFinished(round, list);
    tellIfIdle();
}

void PlcController::settle()
{
    // A reading holds its port only while it runs or its next round is due. The reader is idle when no
    // round runs, so the hand-over is immediate; a round that ends closes its port itself unless it was
    // asked to keep it for the next.
    if (!isActive())
        QMetaObject::invokeMethod(m_reader, &PlcReader::closePort, Qt::BlockingQueuedConnection);
    m_wasActive = m_wasActive || isActive();
    emit stateChanged();
}

void PlcController::tellIfIdle()
{
    if (m_wasActive && !isActive()) {
        m_wasActive = false;
        emit idle();
    }
}

void PlcController::keepReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading)
{
    const VariableTable &table = m_document.table();
    if (row < 0 || row >= table.Count)
        return;
    const ReadoutLine line =
        readoutLine(table.Entries[size_t(row)], RowReading{row, variable, reading}, QDateTime::currentDateTime());
    m_readout.insert(row, line);
    m_readEntries.insert(row, table.Entries[size_t(row)]);
    emit variableRead(row, line);
    m_watch->noteReading(row, variable, reading, line.at);
}

void PlcController::dropReadingsOfChangedRows()
{
    const VariableTable &table = m_document.table();
    for (auto it = m_readEntries.begin(); it != m_readEntries.end();) {
        const int row = it.key();
        if (row < table.Count && std::memcmp(&table.Entries[size_t(row)], &it.value(), sizeof(TVariableRecord)) == 0) {
            ++it;
            continue;
        }
        m_readout.remove(row);
        it = m_readEntries.erase(it);
    }
}

void PlcController::forgetReadings()
{
    m_readout.clear();
    m_readEntries.clear();
    m_readoutNote.clear();
    m_watch->clear();
}

bool PlcController::scan(const QString &port, bool allLines)
{
    if (m_scanning) {
        emit busy();
        return false;
    }
    ScanJob job = likelyFirstScan(port, m_document.table());
    job.allLines = allLines;
    m_scanStop = job.stop;
    m_scanning = true;
    emit scanStarted(int(scanOrder(job).size()));
    QMetaObject::invokeMethod(
        m_scan, [scan = m_scan, job] { scan->run(job); }, Qt::QueuedConnection);
    return true;
}

void PlcController::stopScan()
{
    m_scanStop.requestStop();
}

bool PlcController::write(const WritePlan &plan, QString *problem)
{
    if (m_writing) {
        emit busy();
        return false;
    }
    const std::optional<SerialLine> line = this->line(problem);
    if (!line)
        return false;
    m_writing = true;
    m_written = plan;
    m_writeOutcome = WriteOutcome{};
    WriteJob job;
    job.plans = {plan};
    job.line = *line;
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer, job] { writer->write(job); }, Qt::QueuedConnection);
    return true;
}

void PlcController::readBlock(unsigned station, PlcArea area, quint16 start, quint16 count)
{
    if (m_blockReading) {
        emit busy();
        return;
    }
    std::optional<SerialLine> line; // set: the port is opened first
    if (!m_blockPortOpen) {
        QString problem;
        line = this->line(&problem);
        if (!line) {
            emit blockRefused(problem);
            return;
        }
    }
    m_blockReading = true;
    m_blockPortOpen = true;
    QMetaObject::invokeMethod(
        m_blockLink,
        [this, link = m_blockLink, line, station, area, start, count] {
            QString error;
            if (line && !link->open(*line, BlockAnswerTimeoutMs, &error)) {
                QMetaObject::invokeMethod(this, [this, error] { onBlockOpenFailed(error); });
                return;
            }
            link->read(station, area, start, count);
        },
        Qt::QueuedConnection);
}

void PlcController::onBlockOpenFailed(const QString &error)
{
    if (!m_blockReading) // given back meanwhile: nothing is waited for
        return;
    m_blockReading = false;
    m_blockPortOpen = false;
    emit blockRefused(error);
}

void PlcController::releaseBlockPort()
{
    m_blockReading = false;
    m_blockPortOpen = false;
    // After whatever was queued to the link (an open runs and is closed again): the port is free on return.
    QMetaObject::invokeMethod(m_blockLink, &ModbusLink::close, Qt::BlockingQueuedConnection);
}

void PlcController::onWritten(const WriteOutcome &outcome)
{
    m_writeOutcome = outcome;
}

void PlcController::onWriteFinished(const QString &failure)
{
    m_writing = false;
    // The value read back after a write is the row's latest reading.
    if (failure.isEmpty() && m_writeOutcome.ok())
        keepReading(m_written.variable.row, m_written.variable, m_writeOutcome.readBack);
    emit writeFinished(m_writeOutcome, failure);
}
