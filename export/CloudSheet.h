#pragma once
// The cloud platform's variable sheet as texts: a header row of ten titles and one row of ten texts per
// entry of the table. The workbook writer puts these texts into cells; nothing here knows about files.
#include "Model.h"

#include <QList>
#include <QStringList>

namespace cloudsheet {

constexpr int ColumnCount = 10;

// The ten column titles of row 1.
QStringList header();

// The platform's name for the entry's data type: "float32" whenever the entry has decimal places, else by
// its data type; empty for the codes 6 and 7, which no editor produces.
QString dataTypeName(const TVariableRecord &entry);

// The ten cell texts of one entry, in column order; empty texts stand for empty cells.
QStringList row(const TVariableRecord &entry);

// The header followed by the rows of entries 0 to Count - 1, in table order.
QList<QStringList> sheet(const VariableTable &table);

} // namespace cloudsheet
