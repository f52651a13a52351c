#pragma once
// The Edit Variable dialog: shows an entry of the table and hands back its new form; the entry may keep
// its name.
#include "VariableDialog.h"

class EditVariableDialog : public VariableDialog {
    Q_OBJECT
public:
    explicit EditVariableDialog(QWidget *parent = nullptr);

    // Shows entry index of table in the controls; an index that names no entry shows nothing, and OK then
    // accepts nothing.
    void prepare(const VariableTable &table, int index);
    // prepare() and run: the edited record, or nothing when cancelled.
    std::optional<TVariableRecord> ask(const VariableTable &table, int index);
    // The entry of the current or last use.
    int entryIndex() const { return m_index; }

protected:
    const TVariableRecord *baseRecord() const override;

private:
    int m_index = -1;
};
