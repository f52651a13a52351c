// The variable list commands: new, edit and delete a variable.
#include "TFormMain.h"

#include "ModalUi.h"
#include "Unitmodify.h"
#include "Unitnew.h"

#include <QItemSelectionModel>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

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

// Widens the columns first..last so that the texts of rows first..last show whole; never narrows one.
void fitColumns(QTreeWidget *list, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const QFontMetrics metrics = list->fontMetrics();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 8;
    for (int column = std::max(firstColumn, 0); column <= lastColumn && column < list->columnCount(); ++column) {
        int needed = 0;
        for (int row = std::max(firstRow, 0); row <= lastRow && row < list->topLevelItemCount(); ++row)
            needed = std::max(needed, metrics.horizontalAdvance(list->topLevelItem(row)->text(column)) + margin);
        if (needed > list->columnWidth(column))
            list->setColumnWidth(column, needed);
    }
}

} // namespace

void TFormMain::setupVariableList()
{
    // The design's widths were made for another font: a register address such as 4X(D)65535 or a long
    // period would be cut short at them, so a column grows when a row needs more room.
    QAbstractItemModel *model = ListView1->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            fitColumns(ListView1, first, last, 0, ListView1->columnCount() - 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!from.parent().isValid())
            fitColumns(ListView1, from.row(), to.row(), from.column(), to.column());
    });
}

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
