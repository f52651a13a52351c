#include "RoundLog.h"

#include "Csv.h"
#include "Gbk.h"
#include "PlcValue.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(RoundLog)
};

QString headerCellOf(const TVariableRecord &entry)
{
    const QString name = gbk::decode(entry.VarName.text());
    const QString unit = gbk::decode(entry.VarUnit.text()).trimmed();
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, unit);
}

// Outside text (a name, an error that may quote a device) gets the CSV files' formula mark.
QString markedCell(const QString &text)
{
    return csv::markedAsText({{text}}).constFirst().constFirst();
}

QString fileProblem(const QFile &file)
{
    return Tr::tr("无法写入日志文件 %1：%2").arg(file.fileName(), file.errorString());
}

} // namespace

QStringList roundLogHeader(const VariableTable &table, const TableReadList &list)
{
    QStringList header{QStringLiteral("时间")};
    for (const RowReading &r : readingsByRow(list, ReadRound{}))
        header << markedCell(headerCellOf(table.Entries[size_t(r.row)]));
    return header;
}

QString roundLogTime(const QDateTime &at)
{
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QStringList roundLogCells(const TableReadList &list, const ReadRound &round, const QDateTime &at)
{
    QStringList cells{roundLogTime(at)};
    for (const RowReading &r : readingsByRow(list, round)) {
        if (r.variable && r.reading.ok() && r.reading.value)
            cells << valueText(*r.variable, *r.reading.value);
        else
            // A round the port ended early has no reading for the rest: the port's failure is their error.
            cells << markedCell(!r.reading.ok()            ? r.reading.error
                                : !round.failure.isEmpty() ? round.failure
                                                           : Tr::tr("未读取"));
    }
    return cells;
}

bool RoundLogFile::open(const QString &path, const QStringList &header, QString *error)
{
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each line goes to the system in the write that adds it, never half in a buffer.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        *error = fileProblem(m_file);
        return false;
    }
    if (!writeWhole(QByteArray("\xEF\xBB\xBF") + csv::format({header}).toUtf8(), error)) {
        m_file.close();
        return false;
    }
    return true;
}

bool RoundLogFile::append(const QStringList &cells, QString *error)
{
    if (!m_file.isOpen()) {
        *error = fileProblem(m_file);
        return false;
    }
    return writeWhole(csv::format({cells}).toUtf8(), error);
}

bool RoundLogFile::writeWhole(const QByteArray &bytes, QString *error)
{
    const qint64 before = m_file.size();
    if (m_file.write(bytes) != bytes.size() || !m_file.flush()) {
        *error = fileProblem(m_file);
        m_file.resize(before); // a full disk took part of the line: the file ends with the last whole one
        m_file.seek(before);
        return false;
    }
#ifdef Q_OS_UNIX
    ::fsync(m_file.handle()); // a power cut keeps the rounds logged too; a failure here loses nothing written
#endif
    return true;
}
