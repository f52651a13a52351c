#pragma once
// Rows of a spreadsheet as texts, as the CSV reader and the .xlsx reader give them. Each row keeps the number
// the spreadsheet shows for it, so that messages about a row point where the user looks.
#include <QList>
#include <QString>
#include <QStringList>

struct SheetRow {
    int number = 0;    // 1-based, as a spreadsheet program numbers its rows
    QStringList cells; // column 1 first; a missing cell and an empty cell are both an empty text

    QString cell(int column) const { return column >= 0 && column < cells.size() ? cells.at(column) : QString(); }
    bool isEmpty() const
    {
        for (const QString &c : cells)
            if (!c.trimmed().isEmpty())
                return false;
        return true;
    }
};

using SheetRows = QList<SheetRow>;

// What a sheet reader gives: the rows, or why the file could not be read.
struct SheetRead {
    QString message; // a sentence for the user naming the file; empty on success
    SheetRows rows;

    bool ok() const { return message.isEmpty(); }
};
