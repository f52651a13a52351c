#pragma once
// The page "变量管理": the variable list with the commands New, Edit (also a double-click on a row) and
// Delete. The list shows the project's table row for row; the commands ask the variable dialogs for a
// record and change the table through the core's table operations.
#include "Model.h"

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class NewVariableDialog;
class EditVariableDialog;

class VariablePage : public QWidget {
    Q_OBJECT
public:
    VariablePage(VariableTable &table, QWidget *parent = nullptr);

    // Shows the whole table anew (after a project was opened).
    void showTable();
    // Takes extra room beyond the design size: the list grows by it, the buttons keep their places.
    void growBy(const QSize &extra);

    // Draws one entry into a row of the list.
    static void fillRow(QTreeWidgetItem *row, const TVariableRecord &entry);

signals:
    // The user added, edited or deleted a variable (showTable does not count).
    void edited();

private:
    void buildList();
    // Columns widen to fit what their rows show.
    void fitColumnsToRows();
    void onNewClicked();
    void onEditClicked();
    void onDeleteClicked();
    int selectedRow() const;
    void clearSelection();

    VariableTable &m_table;
    QTreeWidget *m_list = nullptr;
    // The dialogs live as long as the page: New keeps its controls from one use to the next.
    NewVariableDialog *m_newDialog = nullptr;
    EditVariableDialog *m_editDialog = nullptr;
};
