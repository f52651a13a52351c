/*
 * Puts the register browser on the variable page and reuses one browser window for it. Two things
 * open() the window: a button added to the read controls' button row, and an action in the list's
 * row menu that uses the first selected row. The window's add-variable requests go to the callback
 * given at construction. An event filter on the list's viewport takes tooltip events over the
 * address column and shows the address forms above the row's own tooltip.
 */
#include "RegisterBrowserEntry.h"

#include "ControlNames.h"
#include "PlcReadControls.h"
#include "VariableListView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>

using controlnames::named;

RegisterBrowserEntry::RegisterBrowserEntry(QWidget *page, VariableListView *list, const VariableTable &table,
                                           PlcReadControls *controls, AddVariable addVariable)
    : QObject(page), m_page(page), m_list(list), m_table(table), m_controls(controls),
      m_addVariable(std::move(addVariable))
{
    auto *button = named(new QPushButton(tr("寄存器浏览…"), page), "ButtonRegisterBrowser");
    button->setToolTip(tr("直接查看PLC的寄存器，每个寄存器按各种类型和字序解读"));
    QHBoxLayout *row = controls->buttonRow();
    row->insertWidget(row->count() - 1, button); // before the row's closing stretch
    connect(button, &QPushButton::clicked, this, [this] { open(); });

    auto *atRow = named(new QAction(tr("寄存器浏览…"), list), "ActionRegisterBrowser");
    atRow->setToolTip(tr("在这个变量的地址打开寄存器浏览"));
    controls->rowMenu()->addAction(atRow);
    // Item views deliver a cell's tooltip events to their viewport, so the filter watches the
    // viewport and not the view itself.
    m_list->viewport()->installEventFilter(this);
    connect(atRow, &QAction::triggered, this, [this] {
        const QList<int> rows = m_list->selectedRows();
        // With no selection, -1 opens the browser without moving it to a place.
        open(rows.isEmpty() ? -1 : rows.constFirst());
    });
}

RegisterBrowserWindow *RegisterBrowserEntry::open(int row)
{
    // m_window is a QPointer and the window deletes itself on close, so after a close the pointer
    // is null and the next open() builds and connects a fresh window.
    if (!m_window) {
        m_window = new RegisterBrowserWindow(*m_controls->controller(), m_page);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &RegisterBrowserWindow::addVariableRequested, this,
                [this](const VariableDraft &place) { m_addVariable(place); });
    }
    // Rows out of the table, or entries plcVariableOf gives no variable for, leave the browser at
    // whatever place it already shows.
    if (row >= 0 && row < m_table.Count) {
        const PlcVariableCheck check = plcVariableOf(m_table.Entries[size_t(row)], row);
        if (check.variable)
            m_window->showPlace(check.variable->station, check.variable->area, check.variable->address);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

QString RegisterBrowserEntry::addressTip(int row, int column) const
{
    if (row < 0 || row >= m_table.Count || column != VariableTableModel::RegisterColumn)
        return {};
    const PlcVariableCheck check = plcVariableOf(m_table.Entries[size_t(row)], row);
    if (!check.variable)
        return {};
    return tr("偏移 · 编号 · 十六进制：%1").arg(addressFormsText(check.variable->area, check.variable->address));
}

bool RegisterBrowserEntry::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false leaves every other event, and cells without an address tip, to the view's
    // normal handling.
    if (event->type() != QEvent::ToolTip || watched != m_list->viewport())
        return false;
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = m_list->indexAt(help->pos());
    const QString tip = index.isValid() ? addressTip(index.row(), index.column()) : QString();
    if (tip.isEmpty())
        return false;
    const QString rowTip = index.data(Qt::ToolTipRole).toString();
    // The address forms come first; a non-empty row tooltip follows on its own line.
    QToolTip::showText(help->globalPos(), rowTip.isEmpty() ? tip : tip + QLatin1Char('\n') + rowTip,
                       m_list->viewport());
    return true;
}
