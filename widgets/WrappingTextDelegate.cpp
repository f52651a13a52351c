/*
 * Draws a cell's text wrapped to the column and reports the height those lines need, so the view
 * can size each row. paint lets the style draw everything but the text, then lays the text out
 * with the same wrap rules that sizeHint uses to measure it. wrapTextOf installs the delegate and
 * makes the view measure rows again after each column resize.
 */
#include "WrappingTextDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextLayout>
#include <QTextOption>
#include <QTreeView>

#include <cmath>

namespace {

// Room left and right of the text inside a cell, as the style keeps it.
int textMargin(const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
}

// Gives 0 for any other view, which makes textWidth fall back on the option's rect.
int columnWidthOf(const QWidget *widget, int column)
{
    if (const auto *tree = qobject_cast<const QTreeView *>(widget))
        return tree->columnWidth(column);
    if (const auto *table = qobject_cast<const QTableView *>(widget))
        return table->columnWidth(column);
    return 0;
}

// The lines of text laid out in width; returns the height they take.
qreal layOut(QTextLayout &layout, qreal width)
{
    QTextOption option;
    // Breaks at word boundaries first, and inside a word only when that word is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    // createLine gives an invalid line once all the text is placed; each line sits below the last,
    // so height is the sum of line heights.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

int WrappingTextDelegate::textWidth(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The live column width is used when the view has one; for example, a column of 200 with a
    // margin of 3 leaves 194 pixels of text, and max keeps at least 1.
    const int column = columnWidthOf(option.widget, index.column());
    const int width = column > 0 ? column : option.rect.width();
    return std::max(1, width - 2 * textMargin(option.widget));
}

void WrappingTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so the style draws only background, selection and focus.
    opt.text.clear();
    // Background, selection and focus as the style draws them; the text on top, wrapped.
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextLayout layout(text, opt.font);
    const int margin = textMargin(opt.widget);
    layOut(layout, opt.rect.width() - 2 * margin);
    painter->save();
    const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    QColor colour =
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    // A foreground from the model wins, except in selected cells, which keep the highlighted-text
    // colour.
    if (const QVariant foreground = index.data(Qt::ForegroundRole);
        foreground.canConvert<QBrush>() && !(opt.state & QStyle::State_Selected))
        colour = foreground.value<QBrush>().color();
    painter->setPen(colour);
    // Keeps lines beyond the row's height out of the next row.
    painter->setClipRect(opt.rect);
    // One pixel down, half of the 2 extra pixels sizeHint adds.
    layout.draw(painter, QPointF(opt.rect.left() + margin, opt.rect.top() + 1));
    painter->restore();
}

QSize WrappingTextDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextLayout layout(opt.text, opt.font);
    const int width = textWidth(opt, index);
    const qreal height = layOut(layout, width);
    const QSize plain = QStyledItemDelegate::sizeHint(option, index);
    // Never shorter than the plain delegate's row; text 37.2 pixels tall gives 38 + 2 = 40.
    return QSize(width + 2 * textMargin(opt.widget), std::max(plain.height(), int(std::ceil(height)) + 2));
}

WrappingTextDelegate *WrappingTextDelegate::wrapTextOf(QAbstractItemView *view, int column)
{
    auto *delegate = new WrappingTextDelegate(view);
    // A new width gives new line breaks: the rows are measured again.
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        tree->setItemDelegateForColumn(column, delegate);
        // Wrapped rows differ in height, so each row is measured on its own.
        tree->setUniformRowHeights(false);
        tree->setWordWrap(true);
        // doItemsLayout asks for every row's size hint again at the new width.
        QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [tree] { tree->doItemsLayout(); });
    } else if (auto *table = qobject_cast<QTableView *>(view)) {
        table->setItemDelegateForColumn(column, delegate);
        table->setWordWrap(true);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, table,
                         [table] { table->resizeRowsToContents(); });
    }
    return delegate;
}
