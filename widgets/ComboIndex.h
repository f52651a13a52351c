#pragma once
#include <QComboBox>

// The selected item index of a combo box as the program reads it: an editable box whose typed text
// matches no item has no selected item (-1).
inline int selectedIndex(const QComboBox *box)
{
    if (!box->isEditable())
        return box->currentIndex();
    const int index = box->currentIndex();
    if (index >= 0 && box->itemText(index) == box->currentText())
        return index;
    return box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
}
