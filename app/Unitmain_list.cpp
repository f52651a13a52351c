// The variable list commands: new, edit and delete a variable.
#include "TFormMain.h"

#include "ModalUi.h"
#include "Unitmodify.h"
#include "Unitnew.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace {

// The table index of the selected row, -1 when no row is selected.
int selectedRow(const QTreeWidget *list)
{
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.constFirst());
}

// Leaves no row selected and no current row, so the next command acts on nothing until the user picks.
void clearListSelection(QTreeWidget *list)
{
    list->clearSelection();
    list->selectionModel()->clearCurrentIndex();
}

} // namespace

void TFormMain::ButtonNewClick()
{
    VariableTable &table = State.Table;
    if (table.Count >= VariableTable::MaxVariables) {
        ModalUi::showMessage(this, QString::fromUtf8("数据变量个数已达到最大！"));
        return;
    }
    if (!FormNew)
        return;
    State.EditAccepted = false;
    FormNew->exec();
    if (!State.EditAccepted)
        return;
    auto *row = new QTreeWidgetItem;
    FillVariableRow(row, table.Entries[table.Count]);
    ListView1->addTopLevelItem(row);
    ++table.Count;
}

void TFormMain::ButtonModifyClick()
{
    const int index = selectedRow(ListView1);
    if (index < 0 || index >= State.Table.Count || !FormModify)
        return;
    State.EditIndex = qint16(index);
    State.EditAccepted = false;
    FormModify->exec();
    if (!State.EditAccepted)
        return;
    delete ListView1->takeTopLevelItem(index);
    auto *row = new QTreeWidgetItem;
    FillVariableRow(row, State.Table.Entries[size_t(index)]);
    ListView1->insertTopLevelItem(index, row);
    clearListSelection(ListView1);
}

void TFormMain::ButtonDelClick()
{
    const int index = selectedRow(ListView1);
    if (index < 0 || index >= State.Table.Count)
        return;
    State.EditIndex = qint16(index);
    delete ListView1->takeTopLevelItem(index);
    VariableTable &table = State.Table;
    --table.Count;
    // Close the gap; the entry that was last keeps its bytes in the storage beyond Count.
    for (int i = index; i < table.Count; ++i)
        table.Entries[size_t(i)] = table.Entries[size_t(i) + 1];
    clearListSelection(ListView1);
}
