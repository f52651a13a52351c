#include "VariableListView.h"

#include "GridLineDelegate.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace {

// The form's widths, by column.
constexpr int DesignWidths[VariableTableModel::ColumnCount] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60, 110};

} // namespace

VariableListView::VariableListView(VariableTableModel *model, QWidget *parent) : QTreeView(parent), m_model(model)
{
    setObjectName(QStringLiteral("ListView1"));
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection); // Shift and Ctrl pick several rows
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setItemDelegate(new GridLineDelegate(this)); // grid lines that keep the selection visible
    model->setMarkIcons(style()->standardIcon(QStyle::SP_MessageBoxCritical),
                        style()->standardIcon(QStyle::SP_MessageBoxWarning));
    for (int column = 0; column < VariableTableModel::ColumnCount; ++column) {
        // The value's column starts as wide as it may grow, so the window opens wide enough for it.
        setColumnWidth(column,
                       column == VariableTableModel::ValueColumn ? valueColumnMaxWidth() : DesignWidths[column]);
    }
    // The value read from the PLC stands right after the name, so it is in sight without scrolling; a text
    // longer than its column ends in "…" and shows whole in its tooltip.
    header()->moveSection(VariableTableModel::ValueColumn, VariableTableModel::NameColumn + 1);
    setTextElideMode(Qt::ElideRight);
    // Every column at least as wide as its caption; the last one takes what is left.
    header()->setStretchLastSection(true);
    header()->setSectionsMovable(false);
    fitColumnsToCaptions();

    // The design's widths were made for another font: a register address such as 4X(D)65535 or a long
    // period would be cut short at them, so a column grows when a row needs more room.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (!parent.isValid())
            fitColumns(first, last, 0, VariableTableModel::ColumnCount - 1);
    });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!from.parent().isValid())
            fitColumns(from.row(), to.row(), from.column(), to.column());
    });
    connect(model, &QAbstractItemModel::modelReset, this,
            [this] { fitColumns(0, m_model->rowCount() - 1, 0, VariableTableModel::ColumnCount - 1); });
    fitColumns(0, model->rowCount() - 1, 0, VariableTableModel::ColumnCount - 1);
}

QList<int> VariableListView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int VariableListView::editedRow() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current.siblingAtColumn(0)))
        return current.row();
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst();
}

void VariableListView::clearRows()
{
    clearSelection();
    selectionModel()->clearCurrentIndex();
}

int VariableListView::columnsWidth() const
{
    int width = 0;
    for (int column = 0; column < VariableTableModel::ColumnCount; ++column)
        width += columnWidth(column);
    return width;
}

int VariableListView::valueColumnMaxWidth() const
{
    // The widest the value column grows to fit its rows: a long failure is elided rather than pushing the
    // columns after it out of sight.
    return fontMetrics().horizontalAdvance(QStringLiteral("-2147483648.000 mm")) + 16;
}

void VariableListView::fitColumnsToCaptions()
{
    for (int column = 0; column < VariableTableModel::ColumnCount; ++column)
        setColumnWidth(column, std::max(columnWidth(column), header()->sectionSizeHint(column)));
}

void VariableListView::fitColumns(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    const QFontMetrics metrics = fontMetrics();
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    // A marked row's station still shows whole beside its icon.
    const int iconMargin = iconSize().width() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    const int rows = m_model->rowCount();
    for (int column = std::max(firstColumn, 0); column <= lastColumn && column < VariableTableModel::ColumnCount;
         ++column) {
        int needed = 0;
        for (int row = std::max(firstRow, 0); row <= lastRow && row < rows; ++row) {
            const QModelIndex index = m_model->index(row, column);
            const int text = metrics.horizontalAdvance(index.data().toString());
            needed = std::max(needed, index.data(Qt::DecorationRole).isValid() ? text + iconMargin : text + margin);
        }
        if (column == VariableTableModel::ValueColumn)
            needed = std::min(needed, std::max(valueColumnMaxWidth(), header()->sectionSizeHint(column)));
        if (needed > columnWidth(column))
            setColumnWidth(column, needed);
    }
}
