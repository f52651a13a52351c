/*
 * TFormModify works on VariableDialogBase over the shared ProjectState. FormShow clears
 * EditAccepted and, when EditIndex names a stored entry, fills every control from that entry,
 * making each selection quietly. targetIndex and ownIndex tell the base which entry OK rewrites
 * and whose name may stay.
 */
#include "Unitmodify.h"

#include "Gbk.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

TFormModify::TFormModify(ProjectState &state, QWidget *parent)
    : VariableDialogBase(state, QString::fromUtf8("修改变量"), 88, parent)
{
    setObjectName(QStringLiteral("FormModify"));
}

int TFormModify::targetIndex() const
{
    const int index = State.EditIndex;
    // The index must lie below both Count and Capacity; otherwise -1 is returned, and FormShow
    // leaves the controls as they were.
    return index >= 0 && index < std::min<int>(State.Table.Count, VariableTable::Capacity) ? index : -1;
}

void TFormModify::FormShow()
{
    // EditAccepted is cleared on every show, so closing without OK never leaves an earlier
    // acceptance standing.
    State.EditAccepted = false;
    const int index = targetIndex();
    if (index < 0)
        return;
    const TVariableRecord &e = State.Table.Entries[size_t(index)];

    EditPlcAddr->setText(QString::number(e.StationAddress()));
    // Codes no list item stands for (a damaged file) select nothing; OK then keeps them.
    selectQuietly(ComboBoxRegType, e.RegisterType() < unsigned(ComboBoxRegType->count()) ? int(e.RegisterType()) : -1);
    selectQuietly(ComboBoxDataType, e.DataType() < unsigned(ComboBoxDataType->count()) ? int(e.DataType()) : -1);
    EditAddr->setText(QString::number(e.RegisterAddress()));
    selectQuietly(ComboBoxDecimal,
                  e.DecimalPlaces() < unsigned(ComboBoxDecimal->count()) ? int(e.DecimalPlaces()) : -1);
    selectQuietly(ComboBoxAli32Bit, int(e.WordOrder()));
    EditVarName->setText(gbk::decode(e.VarName.text()));
    // Any non-zero flag reads as set, as the list shows it.
    selectQuietly(ComboBoxWrite, e.ReadWrite != 0 ? 1 : 0);
    selectQuietly(ComboBoxSafe, e.SafeConfig != 0 ? 1 : 0);
    selectQuietly(ComboBoxStore, e.StoreMode != 0 ? 1 : 0);
    // The period is editable only while the entry is stored, matching the store box just selected.
    EditPeriod->setEnabled(e.StoreMode != 0);
    EditUnit->setText(gbk::decode(e.VarUnit.text()));
    EditPeriod->setText(gbk::decode(e.Period.text()));
    // The data type can be changed only for word registers (3X and 4X, combo index 2 and up), as
    // when the user picks one; the quiet selections above ran no rule slot that would set this.
    ComboBoxDataType->setEnabled(ComboBoxRegType->currentIndex() >= 2);
    applyDataTypeVisibility();
}
