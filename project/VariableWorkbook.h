#pragma once
// The variable table as a spreadsheet: the rows a workbook or CSV file holds, and the entries read back from
// such rows. Row 1 holds the eleven captions of the variable list in its order; each further row is one
// entry with the texts the list shows, except that the word order is always written out (the list's "NULL"
// hides a bit the download sends) and the period is written whenever it is not empty, whatever the storage.
//
// Reading finds the columns by caption in any order and ignores other columns. Each cell takes the list's
// text or the dialog's item text for the same choice, and every row is checked by the rules of the variable
// dialogs. All problems are collected, one line each: the row number the spreadsheet shows, the column
// caption, what is wrong. Nothing is taken unless there is no problem at all.
#include "Model.h"
#include "SheetRows.h"

#include <QList>
#include <QStringList>

namespace variableworkbook {

// The columns of the sheet that hold numbers (0-based).
inline constexpr int StationColumn = 0;
inline constexpr int DecimalsColumn = 3;

// The eleven column captions, in the list's order.
QStringList header();

// The eleven cell texts of one entry.
QStringList row(const TVariableRecord &entry);

// The header row followed by one row per entry 0 to Count - 1.
QList<QStringList> sheet(const VariableTable &table);

// Whether the entries read replace the table or follow its entries.
enum class Mode { Replace, Append };

struct Import {
    QStringList problems;           // one line each, in the order of the sheet; empty when all is well
    QList<TVariableRecord> entries; // the entries read, in row order (only when there is no problem)

    bool ok() const { return problems.isEmpty(); }
};

// At most this many problems are listed; a line saying how many more follows them.
inline constexpr int MaxProblems = 200;

// Reads the entries of rows (the first non-empty row is the header) and checks them against each other,
// against the table's entries when appending, and against the limit of MaxVariables entries in all.
Import read(const SheetRows &rows, const VariableTable &table, Mode mode);

// Reads rows pasted from a spreadsheet, to be appended: with the header row, or without it, when the cells are
// then in the list's column order. Rows of a single cell each (lines of text) are no variable rows: one
// problem says so.
Import readPasted(const SheetRows &rows, const VariableTable &table);

// Puts the entries of a successful read into table: in place of its entries, or after them.
void apply(const Import &import, VariableTable &table, Mode mode);

} // namespace variableworkbook
