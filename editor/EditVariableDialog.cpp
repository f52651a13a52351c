/*
 * prepare() records the index, begins the base dialog with it as its own index, then shows that
 * entry. baseRecord() later hands OK the same entry, or null when the index names none.
 */
#include "EditVariableDialog.h"

#include <algorithm>

namespace {

bool namesEntry(const VariableTable &table, int index)
{
    // Count and Capacity both bound the index, so a count above capacity still gives no entry past
    // the storage.
    return index >= 0 && index < std::min<int>(table.Count, VariableTable::Capacity);
}

} // namespace

EditVariableDialog::EditVariableDialog(QWidget *parent) : VariableDialog(tr("修改变量"), parent)
{
    setObjectName(QStringLiteral("FormModify"));
}

void EditVariableDialog::prepare(const VariableTable &table, int index)
{
    m_index = index;
    begin(table, index);
    if (namesEntry(table, index))
        showDraft(draftOf(table.Entries[size_t(index)]));
}

std::optional<TVariableRecord> EditVariableDialog::ask(const VariableTable &table, int index)
{
    prepare(table, index);
    return runModal();
}

const TVariableRecord *EditVariableDialog::baseRecord() const
{
    return namesEntry(*table(), m_index) ? &table()->Entries[size_t(m_index)] : nullptr;
}
