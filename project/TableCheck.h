#pragma once
// The variable table checked as a whole, before it reaches the gateway. The dialogs check one variable at a
// time; this finds what only shows across rows (two variables on the same registers) and values the gateway
// takes without a word but reads wrong or not at all. It names each problem and changes nothing: the
// engineer decides.
#include "Model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TableProblem {
    enum class Level {
        Error,  // the gateway would read wrong or nothing
        Warning // probably a mistake
    };
    Level level = Level::Warning;
    int row = 0;      // 1-based, in table order
    int otherRow = 0; // the earlier row a clash names (1-based), 0 for a problem of one row
    QString name;     // the variable's name
    QString rule;     // a short English id, stable for scripts (the README lists them)
    QString text;     // in the program's language: "第3个变量“Temp”：..."
};

// Every problem of the table's entries in use, by row in table order; within a row, errors first. A clash
// between two rows is reported once, at the later row, naming the first earlier row it clashes with.
QList<TableProblem> checkTable(const VariableTable &table);

// More entries than the gateway takes (VariableTable::MaxVariables): the error lint lists and the reason a
// download refuses the table, as the window's list refuses a variable past the limit. Nothing otherwise.
std::optional<TableProblem> variableLimitProblem(const VariableTable &table);

// The ids of every rule, in the order they are checked.
QStringList tableRuleIds();

bool hasErrors(const QList<TableProblem> &problems);
// The problems of one level.
QList<TableProblem> problemsOfLevel(const QList<TableProblem> &problems, TableProblem::Level level);
// The problems whose row is at or after firstRow (1-based): those of rows just added.
QList<TableProblem> problemsFromRow(const QList<TableProblem> &problems, int firstRow);
// The texts of problems, in order.
QStringList problemTexts(const QList<TableProblem> &problems);
