#pragma once
// A series of variables made from one template: the same settings, the register address stepped from one
// entry to the next and the name numbered ("Temp" gives "Temp1", "Temp2", ...; "Temp5" goes on from its
// number: "Temp5", "Temp6", ...). The series is checked the
// way an imported sheet is: every problem at once, and no entry unless there is no problem at all.
#include "Model.h"
#include "VariableRules.h"
#include "VariableWorkbook.h"

namespace variableseries {

// The address step that puts each entry on the register after the previous one: 1 for bits and 16-bit
// types, 2 for 32-bit types and floats (they take two registers).
int registerWidth(int dataType);

// The name of entry number (1-based) of a series named like pattern.
QString numberedName(const QString &pattern, int number);

// Makes count entries from pattern (the New dialog's draft): entry n has the address of pattern plus
// (n - 1) * step and the name numberedName(pattern.name, n). They are checked by the variable rules against
// the entries of table and each other, against the name edit's limits, and against the limit of
// MaxVariables entries in all. Problems name the entry (its number and name) and the column caption; a
// problem of a setting all entries share is named once.
variableworkbook::Import make(const VariableDraft &pattern, int count, int step, const VariableTable &table);

} // namespace variableseries
