#pragma once
// What the New Variable and Edit Variable dialogs share: the controls, the field rules and the OK steps.
// The two dialogs are twins; TFormNew and TFormModify only say what happens on show, which entry is
// written and which entry the name check leaves out.
#include "Model.h"
#include "VariableRules.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class VariableDialogBase : public QDialog {
    Q_OBJECT
public:
    // The editors' own limits, in GBK bytes (narrower than the record's fields).
    static constexpr int NameLimit = 10;
    static constexpr int UnitLimit = 8;
    static constexpr int PeriodLimit = 8;

    ProjectState &State;

    QGroupBox *GroupBoxPlcAddr = nullptr;
    QLabel *Label12 = nullptr;
    QLineEdit *EditPlcAddr = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QComboBox *ComboBoxRegType = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QComboBox *ComboBoxDataType = nullptr;
    QGroupBox *GroupBoxByte = nullptr;
    QLabel *Label10 = nullptr;
    QLineEdit *EditAddr = nullptr;
    QLabel *LabelDecimal = nullptr;
    QComboBox *ComboBoxDecimal = nullptr;
    QLabel *LabelAli32Bit = nullptr;
    QComboBox *ComboBoxAli32Bit = nullptr;
    QLabel *Label9 = nullptr;
    QLineEdit *EditVarName = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *ComboBoxWrite = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *ComboBoxSafe = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *ComboBoxStore = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *EditUnit = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *EditPeriod = nullptr;
    QLabel *Label11 = nullptr;
    QPushButton *ButtonOk = nullptr;
    QPushButton *ButtonCancel = nullptr;

public slots:
    // Rules run when the user changes a selection (selections the dialog makes itself run none).
    void ComboBoxRegTypeChange();
    void ComboBoxDataTypeChange();
    void ComboBoxStoreChange();
    // Validates, writes the target entry, sets EditAccepted and closes; on a failed check it says why
    // and leaves the dialog open with the entry untouched.
    void ButtonOkClick();
    void ButtonCancelClick();

protected:
    VariableDialogBase(ProjectState &state, const QString &caption, int okButtonLeft, QWidget *parent);

    // Runs each time the dialog is shown.
    virtual void FormShow() = 0;
    // The entry OK writes.
    virtual int targetIndex() const = 0;
    // The entry the name check leaves out (-1 for none).
    virtual int ownIndex() const = 0;

    // Decimals and word order follow the data type.
    void applyDataTypeVisibility();
    // Selects an item without running the change rules.
    static void selectQuietly(QComboBox *box, int index);

    void showEvent(QShowEvent *event) override;

private:
    bool nameTaken(const QByteArray &name) const;
    void refuse(QWidget *field, const QString &title, const QString &text);
};
