#include "VariablePage.h"

#include "DesignPlace.h"
#include "EditVariableDialog.h"
#include "GridLineDelegate.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "RowTexts.h"
#include "VariableRules.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>

using design::named;
using design::place;

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption, int x)
{
    auto *b = named(new QPushButton(VariablePage::tr(caption), parent), name);
    place(b, x, 512, 129, 25);
    return b;
}

Qt::Alignment columnAlignment(int column)
{
    return ((column == 0 || column == 2) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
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

VariablePage::VariablePage(VariableTable &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setObjectName(QStringLiteral("TabSheet1"));
    buildList();
    auto *newButton = button(this, "ButtonNew", QT_TR_NOOP("新建变量"), 120);
    auto *editButton = button(this, "ButtonModify", QT_TR_NOOP("编辑变量"), 356);
    auto *deleteButton = button(this, "ButtonDel", QT_TR_NOOP("删除变量"), 592);
    fitColumnsToRows();
    m_newDialog = new NewVariableDialog(this);
    m_editDialog = new EditVariableDialog(this);

    connect(newButton, &QPushButton::clicked, this, &VariablePage::onNewClicked);
    connect(editButton, &QPushButton::clicked, this, &VariablePage::onEditClicked);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &VariablePage::onEditClicked);
    connect(deleteButton, &QPushButton::clicked, this, &VariablePage::onDeleteClicked);
}

void VariablePage::buildList()
{
    m_list = named(new QTreeWidget(this), "ListView1");
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSortingEnabled(false);
    m_list->setAllColumnsShowFocus(true);
    m_list->setItemDelegate(new GridLineDelegate(m_list)); // grid lines that keep the selection visible
    const QStringList captions = shownVariableColumnCaptions();
    m_list->setColumnCount(int(captions.size()));
    m_list->setHeaderLabels(captions);
    static constexpr int widths[] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60};
    for (int i = 0; i < int(captions.size()); ++i) {
        m_list->setColumnWidth(i, widths[i]);
        m_list->headerItem()->setTextAlignment(i, columnAlignment(i));
    }
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    growBy(QSize(0, 0));
}

void VariablePage::growBy(const QSize &extra)
{
    place(m_list, 6, 7, 819 + extra.width(), 489 + extra.height());
}

void VariablePage::fitColumnsToRows()
{
    // The design's widths were made for another font: a register address such as 4X(D)65535 or a long
    // period would be cut short at them, so a column grows when a row needs more room.
    QAbstractItemModel *model = m_list->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            fitColumns(m_list, first, last, 0, m_list->columnCount() - 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!from.parent().isValid())
            fitColumns(m_list, from.row(), to.row(), from.column(), to.column());
    });
}

void VariablePage::fillRow(QTreeWidgetItem *row, const TVariableRecord &entry)
{
    const QStringList texts = shownVariableRowTexts(entry);
    for (int i = 0; i < int(texts.size()); ++i) {
        row->setText(i, texts.at(i));
        row->setTextAlignment(i, columnAlignment(i));
    }
}

void VariablePage::showTable()
{
    m_list->clear();
    for (int i = 0; i < m_table.Count; ++i)
        fillRow(new QTreeWidgetItem(m_list), m_table.Entries[size_t(i)]);
}

int VariablePage::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.constFirst());
}

void VariablePage::clearSelection()
{
    // No row selected and no current row, so the next command acts on nothing until the user picks.
    m_list->clearSelection();
    m_list->selectionModel()->clearCurrentIndex();
}

void VariablePage::onNewClicked()
{
    if (m_table.Count >= VariableTable::MaxVariables) {
        ModalUi::showMessage(this, tr("数据变量个数已达到最大！"));
        return;
    }
    const std::optional<TVariableRecord> record = m_newDialog->ask(m_table);
    if (!record || !appendVariable(m_table, *record))
        return;
    auto *row = new QTreeWidgetItem;
    fillRow(row, *record);
    m_list->addTopLevelItem(row);
    emit edited();
}

void VariablePage::onEditClicked()
{
    const int index = selectedRow();
    if (index < 0 || index >= m_table.Count)
        return;
    const std::optional<TVariableRecord> record = m_editDialog->ask(m_table, index);
    if (!record || !replaceVariable(m_table, index, *record))
        return;
    delete m_list->takeTopLevelItem(index);
    auto *row = new QTreeWidgetItem;
    fillRow(row, *record);
    m_list->insertTopLevelItem(index, row);
    clearSelection();
    emit edited();
}

void VariablePage::onDeleteClicked()
{
    const int index = selectedRow();
    if (index < 0 || index >= m_table.Count)
        return;
    delete m_list->takeTopLevelItem(index);
    removeVariable(m_table, index);
    clearSelection();
    emit edited();
}
