#pragma once
// The dialog "批量新建": one variable as a template (the New dialog's controls), how many to make and the
// address step between them. OK makes the series with the core's series rule; any problem is listed in one
// message and the dialog stays open. Its controls keep their state from one use to the next.
#include "VariableDialog.h"

#include <QList>

class QSpinBox;

class SeriesDialog : public VariableDialog {
    Q_OBJECT
public:
    explicit SeriesDialog(QWidget *parent = nullptr);

    // Readies the dialog for entries to follow those of table; the controls keep what they show.
    void prepare(const VariableTable &table);
    // prepare() and run: the entries of the series, or none when cancelled.
    QList<TVariableRecord> ask(const VariableTable &table);

protected:
    const TVariableRecord *baseRecord() const override;
    void onOkClicked() override;
    // The step follows the data type: the next entry lies on the register after the previous one.
    void dataTypeChanged() override;

private:
    QSpinBox *m_countSpin = nullptr;
    QSpinBox *m_stepSpin = nullptr;
    QList<TVariableRecord> m_series;
};
