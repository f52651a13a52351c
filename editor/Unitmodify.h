#pragma once
// The Edit Variable dialog: shows the entry at EditIndex and rewrites it; the entry may keep its name.
#include "VariableDialogBase.h"

class TFormModify : public VariableDialogBase {
    Q_OBJECT
public:
    explicit TFormModify(ProjectState &state, QWidget *parent = nullptr);

protected:
    void FormShow() override;
    int targetIndex() const override;
    int ownIndex() const override { return State.EditIndex; }
};
