#pragma once
// Draws the grid lines of a list view around each cell after the cell itself, so the style's own
// selection highlight (and its contrasting text colour) stays as the platform draws it.
#include <QColor>
#include <QStyledItemDelegate>

class GridLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridLineDelegate(QObject *parent = nullptr, const QColor &line = QColor(0xd0, 0xd0, 0xd0));

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QColor m_line;
};
