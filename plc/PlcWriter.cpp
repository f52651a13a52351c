/*
 * Runs a write job as a chain driven by answers. write() opens the link and calls next(), which
 * sends the current plan's write or its read-back. Each answered signal comes to onAnswered(),
 * which either moves to the read-back, reports the outcome through written(), or ends. m_index and
 * m_readingBack together are the cursor: each plan passes write, then read, then the index moves
 * on. end() closes the link and emits finished() when the plans run out, a stop is asked for, or
 * the link fails.
 */
#include "PlcWriter.h"

#include <QCoreApplication>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcWrite)
};

} // namespace

PlcWriter::PlcWriter(QObject *parent) : QObject(parent), m_link(new ModbusLink(this))
{
    m_link->setUse(PortUse::PlcWrite); // named so when another part of the program asks for the port
    connect(m_link, &ModbusLink::answered, this, &PlcWriter::onAnswered);
}

PlcWriter::~PlcWriter() = default;

void PlcWriter::setTrafficLog(TrafficLog *log)
{
    m_link->setTrafficLog(log);
}

void PlcWriter::write(const WriteJob &job)
{
    // A second job while one runs is dropped, not queued.
    if (m_running)
        return;
    m_job = job;
    m_index = 0;
    m_readingBack = false;
    QString error;
    if (!m_link->open(job.line, job.timeoutMs, &error)) {
        emit finished(error);
        return;
    }
    m_running = true;
    next();
}

void PlcWriter::next()
{
    // The stop is checked only here, between requests, so a stop never cuts off the request in
    // flight.
    if (m_index >= m_job.plans.size() || m_job.stop.stopRequested()) {
        end({});
        return;
    }
    const WritePlan &plan = m_job.plans[m_index];
    const PlcVariable &v = plan.variable;
    if (!m_readingBack)
        m_link->write(v.station, v.area, v.address, plan.words);
    else
        m_link->read(v.station, v.area, v.address, quint16(widthOf(v.type)));
}

QString PlcWriter::errorOf(const ModbusAnswer &answer) const
{
    return answerErrorText(answer, m_job.plans[m_index].variable.station);
}

void PlcWriter::onAnswered(const ModbusAnswer &answer)
{
    if (!m_running)
        return;
    if (answer.kind == ModbusAnswer::Kind::Failed) {
        end(answer.error);
        return;
    }
    // Only a Data answer to the write leads to its read-back; any other answer to a write falls
    // through and is reported as that write's error.
    if (!m_readingBack && answer.kind == ModbusAnswer::Kind::Data) {
        m_readingBack = true;
        next();
        return;
    }
    WriteOutcome outcome;
    const WritePlan &plan = m_job.plans[m_index];
    if (!m_readingBack) {
        outcome.error = errorOf(answer);
    } else if (answer.kind == ModbusAnswer::Kind::Data) {
        // A bit's answer comes as a whole byte of bits: the first is the one asked for.
        outcome.readBack = decodeReading(plan.variable, answer.values.mid(0, widthOf(plan.variable.type)));
        outcome.readBackDiffers = outcome.readBack.ok() && !readBackMatches(plan, outcome.readBack);
    } else {
        outcome.readBack.error = Tr::tr("读回失败：%1").arg(errorOf(answer));
    }
    emit written(int(m_index), outcome);
    m_readingBack = false;
    ++m_index;
    next();
}

void PlcWriter::end(const QString &failure)
{
    m_link->close();
    m_running = false;
    emit finished(failure);
}
