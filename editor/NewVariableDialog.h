#pragma once
// The New Variable dialog. Its controls keep their state from one use to the next, so a series of similar
// variables is quick.
#include "VariableDialog.h"

class NewVariableDialog : public VariableDialog {
    Q_OBJECT
public:
    explicit NewVariableDialog(QWidget *parent = nullptr);

    // Readies the dialog for a new entry of table; the controls keep what they show.
    void prepare(const VariableTable &table);
    // prepare() and run: the new record, or nothing when cancelled.
    std::optional<TVariableRecord> ask(const VariableTable &table);
    // Shows a place found on the PLC (station, register type, address, data type, word order) in the
    // controls; the others keep what they show, so the next ask() offers a variable at that place.
    void showPlace(const VariableDraft &place);
    // The station the dialog shows when it opens next (the other controls keep what they show).
    void startAtStation(unsigned station);

protected:
    const TVariableRecord *baseRecord() const override;
};
