#pragma once
// The New Variable dialog: writes the first free entry (index Count); the caller then raises Count.
// Its controls keep their state from one use to the next, so a series of similar variables is quick.
#include "VariableDialogBase.h"

class TFormNew : public VariableDialogBase {
    Q_OBJECT
public:
    explicit TFormNew(ProjectState &state, QWidget *parent = nullptr);

protected:
    void FormShow() override;
    int targetIndex() const override;
    int ownIndex() const override { return -1; }
};
