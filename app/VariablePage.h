#pragma once
// The page "变量管理": the variable list with the commands New, Edit (also a double-click on a row), Delete
// and "批量新建". The list is a view on VariableTableModel, which follows the project document by itself; the
// commands ask the variable dialogs for records and change the table through the document with the core's
// table operations. The list is also a spreadsheet: rows are copied and pasted as tab-separated text, and a
// dropped .xlsx or .csv file is imported.
#include "Model.h"
#include "ProjectDocument.h"

#include <QWidget>

#include <functional>

class QDragEnterEvent;
class QDropEvent;
class NewVariableDialog;
class EditVariableDialog;
class SeriesDialog;
namespace variableworkbook {
struct Import;
}

class PlcReadControls;
class RegisterBrowserEntry;
class PlcMonitor;
class VariableListView;
class VariableTableModel;

class VariablePage : public QWidget {
    Q_OBJECT
public:
    // The page shows document's table and makes its changes through document.
    explicit VariablePage(ProjectDocument &document, QWidget *parent = nullptr);

    // Imports the variable workbook at path (.xlsx or .csv): asks whether to replace the table or append to
    // it when the table has entries; on any problem lists them all and changes nothing.
    void importFile(const QString &path);

    // The test read of the PLC on this page.
    PlcReadControls *plcRead() const { return m_plcRead; }
    RegisterBrowserEntry *registerBrowser() const { return m_registerBrowser; }
    PlcMonitor *monitor() const { return m_monitor; }
    // The list's rows: the table, the check's marks and the values read.
    VariableTableModel *listModel() const { return m_model; }
    // Wide enough to show every column of the list whole.
    QSize sizeHint() const override;

    // The selected rows of the list (0-based, in table order).
    QList<int> selectedRows() const;

protected:
    // A single .xlsx or .csv file may be dropped; anything else is left to the window.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addShortcuts();
    void onNewClicked();
    void onEditClicked();
    void onDeleteClicked();
    void onSeriesClicked();
    void copyRows();
    void pasteRows();
    // Appends the entries of a successful read or series to the table.
    void appendEntries(const QList<TVariableRecord> &entries);
    // Says what is wrong with a read (intro, then one problem a line); true when there was nothing wrong.
    bool acceptable(const variableworkbook::Import &import, const QString &intro);
    // Every change of the table the page makes goes through here, to the document.
    bool changeTable(const std::function<bool(VariableTable &)> &change);
    // After rows were added from firstRow (1-based) on: lists the problems of the new rows once.
    void reportProblemsFrom(int firstRow, const QString &intro);

    ProjectDocument &m_document;
    const VariableTable &m_table; // the document's
    VariableTableModel *m_model = nullptr;
    VariableListView *m_list = nullptr;
    // The dialogs live as long as the page: New and the series keep their controls from one use to the next.
    NewVariableDialog *m_newDialog = nullptr;
    EditVariableDialog *m_editDialog = nullptr;
    SeriesDialog *m_seriesDialog = nullptr;
    PlcReadControls *m_plcRead = nullptr;
    RegisterBrowserEntry *m_registerBrowser = nullptr;
    PlcMonitor *m_monitor = nullptr;
};
