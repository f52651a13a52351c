#pragma once
// Reads an item view the way a user sees it (a cell's text, tooltip, colour and icon; which rows are
// selected) and selects its rows as a click does, through the view's model and selection model, so a test
// does not depend on how the view keeps its rows.
#include <QAbstractItemView>
#include <QBrush>
#include <QIcon>
#include <QItemSelectionModel>
#include <QStringList>

#include <algorithm>

namespace listlookup {

inline int rowCount(const QAbstractItemView *view)
{
    return view->model()->rowCount();
}

inline QModelIndex cell(const QAbstractItemView *view, int row, int column)
{
    return view->model()->index(row, column);
}

inline QString text(const QAbstractItemView *view, int row, int column)
{
    return cell(view, row, column).data().toString();
}

inline QString toolTip(const QAbstractItemView *view, int row, int column)
{
    return cell(view, row, column).data(Qt::ToolTipRole).toString();
}

// The colour the cell's text is drawn in: its own, else the view's text colour.
inline QColor foreground(const QAbstractItemView *view, int row, int column)
{
    const QVariant brush = cell(view, row, column).data(Qt::ForegroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : view->palette().color(QPalette::Text);
}

inline QIcon icon(const QAbstractItemView *view, int row, int column)
{
    return cell(view, row, column).data(Qt::DecorationRole).value<QIcon>();
}

inline QString caption(const QAbstractItemView *view, int column)
{
    return view->model()->headerData(column, Qt::Horizontal).toString();
}

inline QStringList rowTexts(const QAbstractItemView *view, int row)
{
    QStringList texts;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        texts << text(view, row, column);
    return texts;
}

// Adds row to the selection, the other rows staying as they are (Ctrl and a click).
inline void select(QAbstractItemView *view, int row)
{
    view->selectionModel()->select(cell(view, row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Makes row the current one and the only one selected (a click).
inline void setCurrentRow(QAbstractItemView *view, int row)
{
    view->setCurrentIndex(cell(view, row, 0));
}

// The rows with a selected cell, in order.
inline QList<int> selectedRows(const QAbstractItemView *view)
{
    QList<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace listlookup
