#pragma once
// The eleven texts of one variable's row in the list (station address, data type, register, decimals,
// word order, name, unit, access, safety, storage, period).
#include "Model.h"

#include <QStringList>

// In the program's own Chinese, whatever the language: the texts the variable workbook stores and reads
// back, and what cloudcfg-cli shows as a result.
QStringList variableRowTexts(const TVariableRecord &entry);

// Column captions of the variable list, in order, in the program's own Chinese.
QStringList variableColumnCaptions();

// The same texts as the window's list shows them, in the language installed (the user's name, unit and
// period stay as stored).
QStringList shownVariableRowTexts(const TVariableRecord &entry);
QStringList shownVariableColumnCaptions();
