#pragma once
// Where the register browser is opened on the variable page: the button "寄存器浏览…" beside the test read's
// buttons, and the list's context menu, which opens it at the selected row's station, area and address.
// The browser's "加为变量…" hands its place to addVariable (the page's New dialog, filled in). The list's
// address column gets a tooltip with the address the ways manuals write it (offset, one-based number, hex),
// before whatever tooltip the row has.
#include "RegisterBrowserWindow.h"

#include <QObject>
#include <QPointer>

class PlcReadControls;
class VariableListView;

class RegisterBrowserEntry : public QObject {
    Q_OBJECT
public:
    using AddVariable = std::function<void(const VariableDraft &place)>;

    RegisterBrowserEntry(QWidget *page, VariableListView *list, const VariableTable &table, PlcReadControls *controls,
                         AddVariable addVariable);

    // Opens (or raises) the browser; at a row's place when row is a readable entry of the table.
    RegisterBrowserWindow *open(int row = -1);
    RegisterBrowserWindow *window() const { return m_window; }
    // The address tooltip of the list's cell at row, column of the model (empty outside the address column).
    QString addressTip(int row, int column) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_page;
    VariableListView *m_list;
    const VariableTable &m_table;
    PlcReadControls *m_controls;
    AddVariable m_addVariable;
    QPointer<RegisterBrowserWindow> m_window;
};
