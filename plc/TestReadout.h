#pragma once
// What a test read gave, as texts that outlive the round: for each variable the name, station and address
// it had when it was read, the value with its unit or why it failed, the raw words, the value under the
// other word order, and the time of the read. The window keeps the latest line of each row; the command
// line makes the lines of one round; the commissioning report prints them.
#include "Model.h"
#include "PlcReader.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct ReadoutLine {
    int row = 0; // of the table at the time of the read
    QString name;
    QString station;
    QString address;    // as the variable list shows it, e.g. "4X(D)100"
    QString value;      // with the unit; empty when the read failed
    QString raw;        // the register words in hex, or the bit
    QString otherOrder; // 32-bit values only
    QString error;      // empty when read
    QDateTime at;

    bool ok() const { return error.isEmpty(); }
    bool operator==(const ReadoutLine &) const = default;
};

// "从 COM3（9600 8N1）读取。": where a test read was made, for the report.
QString readoutSourceText(const SerialLine &line);

// "123.4 kPa": a value with the variable's decimals and the entry's unit.
QString valueWithUnit(const TVariableRecord &entry, const PlcVariable &variable, double value);

// One row's reading as a line read at `at`.
ReadoutLine readoutLine(const TVariableRecord &entry, const RowReading &reading, const QDateTime &at);

// A round over list as lines in table order, read at `at`.
QList<ReadoutLine> readoutLines(const VariableTable &table, const TableReadList &list, const ReadRound &round,
                                const QDateTime &at);
