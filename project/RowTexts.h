#pragma once
// The eleven texts of one variable's row in the list (station address, data type, register, decimals,
// word order, name, unit, access, safety, storage, period).
#include "Model.h"

#include <QStringList>

QStringList variableRowTexts(const TVariableRecord &entry);

// Column captions of the variable list, in order.
QStringList variableColumnCaptions();
