/*
 * Builds the report's texts for a read. readoutLines() walks readingsByRow() for the round and
 * passes each row's table entry to readoutLine(). readoutLine() copies the entry's name, station
 * and address text, and formats the reading through valueWithUnit() and the value helpers.
 */
#include "TestReadout.h"

#include "Gbk.h"
#include "RowTexts.h"
#include "SerialLine.h"

#include <QCoreApplication>

namespace {

// The texts of this file are translated under the context "TestReadout".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(TestReadout)
};

} // namespace

QString readoutSourceText(const SerialLine &line)
{
    return Tr::tr("从 %1（%2）读取。").arg(line.port, serialLineText(line));
}

QString valueWithUnit(const TVariableRecord &entry, const PlcVariable &variable, double value)
{
    const QString unit = gbk::decode(entry.VarUnit.text());
    // An empty unit adds nothing, not even the space.
    return valueText(variable, value) + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

ReadoutLine readoutLine(const TVariableRecord &entry, const RowReading &r, const QDateTime &at)
{
    ReadoutLine line;
    line.row = r.row;
    line.name = gbk::decode(entry.VarName.text());
    line.station = QString::number(entry.StationAddress());
    line.address = variableRowTexts(entry).at(2);
    line.at = at;
    // A value is set only when the reading succeeded and both the variable and the value exist;
    // otherwise value stays empty.
    if (r.reading.ok() && r.variable && r.reading.value)
        line.value = valueWithUnit(entry, *r.variable, *r.reading.value);
    line.error = r.reading.error;
    if (r.variable && !r.reading.raw.isEmpty())
        line.raw = rawText(*r.variable, r.reading.raw);
    if (r.variable && r.reading.otherOrder)
        line.otherOrder = otherOrderText(*r.variable, *r.reading.otherOrder);
    return line;
}

QList<ReadoutLine> readoutLines(const VariableTable &table, const TableReadList &list, const ReadRound &round,
                                const QDateTime &at)
{
    QList<ReadoutLine> lines;
    for (const RowReading &r : readingsByRow(list, round))
        if (r.row >= 0 && r.row < table.Count)
            lines.append(readoutLine(table.Entries[size_t(r.row)], r, at));
    return lines;
}
