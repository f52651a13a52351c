#include "Unitnew.h"

#include <QComboBox>

TFormNew::TFormNew(ProjectState &state, QWidget *parent)
    : VariableDialogBase(state, QString::fromUtf8("新建变量"), 96, parent)
{
    setObjectName(QStringLiteral("FormNew"));
    // Register type 0X holds bits only, so the data type starts fixed.
    ComboBoxDataType->setEnabled(false);
}

void TFormNew::FormShow() { State.EditAccepted = false; }

int TFormNew::targetIndex() const { return State.Table.Count; }
