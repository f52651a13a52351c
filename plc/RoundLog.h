#pragma once
// The CSV log of a continuous reading: a header of the variables' names with their units, then one line
// per round, the round's time (ISO 8601 with the offset from UTC) and each value, or the error text in its
// cell. The file grows by whole lines only and each line reaches the system before the next round starts,
// so a program that is killed leaves every round it logged, and nothing cut short. Cells are written as the
// program's CSV files write them: UTF-8 with a byte-order mark, quoted as RFC 4180 says, CRLF, and an
// apostrophe before a name or an error text a spreadsheet would run as a formula. Values are the program's
// own numbers and stay numbers ("-12.5" is not marked).
#include "PlcReader.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

// The header's cells: "时间" (kept as data in every language), then "name (unit)" per row read.
QStringList roundLogHeader(const VariableTable &table, const TableReadList &list);
// One round's cells at `at`, in the header's order.
QStringList roundLogCells(const TableReadList &list, const ReadRound &round, const QDateTime &at);
// "2026-12-16T21:30:00.125+08:00"
QString roundLogTime(const QDateTime &at);

class RoundLogFile {
public:
    RoundLogFile() = default;
    RoundLogFile(const RoundLogFile &) = delete;
    RoundLogFile &operator=(const RoundLogFile &) = delete;

    // Creates or empties the file at path and writes the header; on failure *error says why, naming the file.
    bool open(const QString &path, const QStringList &header, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    // Adds one line and hands it to the system. A line that cannot be written whole is taken back, so the
    // file keeps whole lines; *error then names the file.
    bool append(const QStringList &cells, QString *error);
    void close() { m_file.close(); }

private:
    bool writeWhole(const QByteArray &bytes, QString *error);

    QFile m_file;
};
