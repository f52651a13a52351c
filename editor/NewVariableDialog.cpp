/*
 * The New Variable dialog begins the base dialog with own index -1, and its controls are never
 * reset between uses. showPlace and startAtStation overwrite only some fields of the draft already
 * shown.
 */
#include "NewVariableDialog.h"

NewVariableDialog::NewVariableDialog(QWidget *parent) : VariableDialog(tr("新建变量"), parent)
{
    setObjectName(QStringLiteral("FormNew"));
    // The register type opens at its first item, a bit register, so the data type stays fixed
    // until a word register is picked.
    setDataTypeEnabled(false);
}

void NewVariableDialog::prepare(const VariableTable &table)
{
    begin(table, -1);
}

void NewVariableDialog::startAtStation(unsigned station)
{
    // Reading the controls first lets every field but the station keep what it shows.
    VariableDraft shown = draft();
    shown.station = QString::number(station);
    showDraft(shown);
}

std::optional<TVariableRecord> NewVariableDialog::ask(const VariableTable &table)
{
    prepare(table);
    return runModal();
}

void NewVariableDialog::showPlace(const VariableDraft &place)
{
    VariableDraft d = draft();
    d.station = place.station;
    d.registerType = place.registerType;
    d.dataType = place.dataType;
    d.address = place.address;
    d.wordOrder = place.wordOrder;
    showDraft(d);
}

const TVariableRecord *NewVariableDialog::baseRecord() const
{
    // A full storage has no slot to write.
    if (table()->Count >= VariableTable::Capacity)
        return nullptr;
    return &newEntryBase(*table());
}
