#pragma once
// Shows a cell's whole text, wrapped to the column's width: at spaces where it can, inside a long run of
// characters (a command without spaces, escaped bytes) where it must. The row grows to the lines it needs.
// The view should lay out its rows again when the column's width changes (wrapTextOf does that).
#include <QStyledItemDelegate>

class QAbstractItemView;

class WrappingTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Installs a delegate on column of view (a QTreeView or a QTableView) and lays the rows out again
    // whenever a column changes width.
    static WrappingTextDelegate *wrapTextOf(QAbstractItemView *view, int column);

private:
    int textWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
