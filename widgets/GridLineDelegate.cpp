/*
 * Paints each cell as the base delegate does, then draws the cell's right and bottom borders in
 * one fixed colour.
 */
#include "GridLineDelegate.h"

#include <QPainter>

GridLineDelegate::GridLineDelegate(QObject *parent, const QColor &line) : QStyledItemDelegate(parent), m_line(line) {}

void GridLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // save() and restore() keep the pen change from reaching later painting with the same painter.
    painter->save();
    painter->setPen(m_line);
    // The right and bottom edges: neighbouring cells draw the others.
    const QRect r = option.rect;
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->restore();
}
