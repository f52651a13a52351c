#include "PendingEdits.h"

#include "NumericEdit.h"

#include <QAbstractSpinBox>
#include <QWidget>

void commitPendingEdits(QWidget *root)
{
    // interpretText() takes the text as the value, or shows the value again where the text is none.
    for (QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>())
        box->interpretText();
    for (NumericEdit *edit : root->findChildren<NumericEdit *>())
        edit->commit();
}
