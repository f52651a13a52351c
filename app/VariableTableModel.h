#pragma once
// The rows of the variable list: the project's table as the list shows it, one row per entry, with the table
// check's marks and the latest value read from the PLC. It follows the document by itself: another project
// resets it and forgets the values read; a change of the table inserts, removes or redraws only the rows it
// touched, so the rows it kept keep their values and the view its selection. No widgets: the marks' icons
// are handed in.
#include "ProjectDocument.h"
#include "TestReadout.h"
#include "VariableWatch.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <optional>

class VariableTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The entry's eleven texts in the table's order (shownVariableRowTexts), then the value read from the PLC.
    enum Column {
        StationColumn,
        DataTypeColumn,
        RegisterColumn,
        DecimalsColumn,
        WordOrderColumn,
        NameColumn,
        UnitColumn,
        AccessColumn,
        SafetyColumn,
        StorageColumn,
        PeriodColumn,
        ValueColumn,
        ColumnCount
    };
    enum Role {
        MarkRole = Qt::UserRole + 1, // a Mark, in every column of the row
        ReadingStateRole,            // a ReadingState, in the value column
    };
    // What the table check found in a row: the worst of its problems.
    enum class Mark { None, Warning, Error };
    // What the value column shows: nothing yet, a value, why the read failed (in red), or the last good
    // value of a row that later reads could not update (greyed).
    enum class ReadingState { None, Fresh, Failed, Stale };

    explicit VariableTableModel(const ProjectDocument &document, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The icons a marked row shows in its first column.
    void setMarkIcons(const QIcon &error, const QIcon &warning);

public slots:
    // The latest reading of row (what it read, or why it failed); it shows until the row changes, the
    // project is replaced or clearReadings().
    void setReading(int row, const ReadoutLine &line);
    // What the watch knows of row since the first read: a stale value greyed, the counts in the tooltip.
    // Belongs to the row's reading, so a later setReading() drops it until it is given again.
    void setHealth(int row, const VariableHealth &health);
    void clearReadings();

private:
    struct Reading {
        ReadoutLine line;
        std::optional<VariableHealth> health;
    };
    struct Row {
        TVariableRecord entry{}; // as shown, to tell which rows a change of the table touched
        QStringList texts;
        Mark mark = Mark::None;
        QString problems; // the check's texts, one a line
        std::optional<Reading> reading;
    };

    Row rowOf(const TVariableRecord &entry) const;
    // Every row anew from the document's table, nothing read.
    void resetRows();
    void onReplaced();
    // Brings the rows in step with the document's table, with the fewest model signals.
    void followTable();
    // Takes the rows the table no longer has out of the middle old[first, first + oldCount), when the table's
    // middle is those rows with some taken out; false when it is not.
    bool removeTakenOut(int first, int oldCount, int newCount);
    void markProblems();
    QVariant valueData(const Row &row, int role) const;
    QString valueText(const Row &row) const;
    QString valueTip(const Reading &reading) const;
    ReadingState readingState(const Row &row) const;
    void emitValueChanged(int row);

    const ProjectDocument &m_document;
    QList<Row> m_rows;
    QIcon m_errorIcon;
    QIcon m_warningIcon;
};
