#pragma once
// The variable list: a view on VariableTableModel with the form's look (objectName "ListView1", the
// design's column widths, grid lines, whole rows selected, several with Shift and Ctrl). The value read from
// the PLC stands right after the variable's name; columns widen to their captions and to what their rows
// show, the value's only up to a value's width (a longer text ends in "…", whole in its tooltip).
#include "VariableTableModel.h"

#include <QTreeView>

class VariableListView : public QTreeView {
    Q_OBJECT
public:
    VariableListView(VariableTableModel *model, QWidget *parent = nullptr);

    VariableTableModel *tableModel() const { return m_model; }
    // The selected rows, in table order.
    QList<int> selectedRows() const;
    // The current row when it is selected, else the first selected one; -1 when none is.
    int editedRow() const;
    // No row selected and no current row, so the next command acts on nothing until the user picks.
    void clearRows();
    // What the columns take side by side.
    int columnsWidth() const;

private:
    void fitColumnsToCaptions();
    // Widens the columns firstColumn..lastColumn so that the texts of rows firstRow..lastRow show whole;
    // never narrows one.
    void fitColumns(int firstRow, int lastRow, int firstColumn, int lastColumn);
    int valueColumnMaxWidth() const;

    VariableTableModel *m_model;
};
