#pragma once
// The preview of a register map or a template before anything reaches the table: every row the gateway can
// read with a check box (all ticked while the table has room for them), the name and unit each ticked row
// gets and what the name rule changed, the rows skipped with their reasons, and the table check's result
// for the table as it would become. Nothing is added before OK; ask() returns what to add.
#include "Model.h"
#include "RegisterMap.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class MapPreviewDialog : public QDialog {
    Q_OBJECT
public:
    MapPreviewDialog(const registermap::MapRead &read, const VariableTable &table, const QString &title,
                     QWidget *parent = nullptr);

    // Runs the dialog: the ticked rows placed after the table's entries, or nothing when cancelled.
    std::optional<registermap::Placement> ask();

    // The rows ticked now, placed after the table's entries.
    const registermap::Placement &placement() const { return m_placement; }

private:
    void buildRows();
    void buildSkipped();
    // Places the ticked rows again and shows what they become, the count and the table check.
    void refresh();
    void showPlacement();
    void showProblems();
    void setAllTicked(bool ticked);

    registermap::MapRead m_read;
    const VariableTable &m_table;
    registermap::Placement m_placement;
    bool m_refreshing = false;
    QTreeWidget *m_rows = nullptr;
    QTreeWidget *m_skipped = nullptr;
    QTreeWidget *m_problems = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_ok = nullptr;
};
