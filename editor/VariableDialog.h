#pragma once
// What the New Variable and Edit Variable dialogs share: the controls, the rules that tie them together,
// and OK, which checks the controls' draft with the core's variable rules. A dialog shows a record and
// hands back the edited one; it never changes the table itself.
#include "Model.h"
#include "VariableRules.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class VariableDialog : public QDialog {
    Q_OBJECT
public:
    // The record the last OK accepted; empty after Cancel and until OK accepts one.
    const std::optional<TVariableRecord> &editedRecord() const { return m_edited; }

protected:
    VariableDialog(const QString &caption, QWidget *parent);

    // Starts a use: OK checks the draft against table as it stands then, leaving out entry ownIndex.
    void begin(const VariableTable &table, int ownIndex);
    // The record OK writes the draft over, as the table holds it when OK is pressed; null when there is
    // none (the storage is full or the entry is gone), and OK then accepts nothing.
    virtual const TVariableRecord *baseRecord() const = 0;
    const VariableTable *table() const { return m_table; }
    // Runs the dialog modally and returns the record OK accepted.
    std::optional<TVariableRecord> runModal();
    // Shows a draft in the controls without running their change rules.
    void showDraft(const VariableDraft &draft);
    // New starts with the data type fixed, as register type 0X holds bits only.
    void setDataTypeEnabled(bool on);
    // What the controls hold.
    VariableDraft draft() const;
    // OK: checks the draft and accepts its record, or says what is wrong.
    virtual void onOkClicked();
    // Called after the data type changed, by the user or by the register type's rule.
    virtual void dataTypeChanged() {}
    // Adds a row under the others: label names control, note (if any) stands after it.
    void addDetailsRow(QLabel *label, QWidget *control, QLabel *note = nullptr);

private:
    void buildAddressGroups(QVBoxLayout *layout);
    QGroupBox *buildLinkGroup();
    void buildDetails();
    void buildButtons(QVBoxLayout *layout);
    void report(const DraftProblem &problem);
    QLineEdit *editOf(DraftField field) const;
    // Decimals and word order follow the data type.
    void applyDataTypeVisibility();
    // Selects an item without running the change rules.
    static void selectQuietly(QComboBox *box, int index);

    void onRegisterTypeChanged();
    void onDataTypeChanged();
    void onStoreModeChanged();

    const VariableTable *m_table = nullptr;
    int m_ownIndex = -1;
    std::optional<TVariableRecord> m_edited;

    QGridLayout *m_details = nullptr;
    QLineEdit *m_stationEdit = nullptr;
    QComboBox *m_registerTypeBox = nullptr;
    QComboBox *m_dataTypeBox = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLabel *m_decimalsLabel = nullptr;
    QComboBox *m_decimalsBox = nullptr;
    QLabel *m_wordOrderLabel = nullptr;
    QComboBox *m_wordOrderBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QComboBox *m_accessBox = nullptr;
    QComboBox *m_safetyBox = nullptr;
    QComboBox *m_storeModeBox = nullptr;
    QLineEdit *m_unitEdit = nullptr;
    QLineEdit *m_periodEdit = nullptr;
};
