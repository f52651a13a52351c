/*
 * The base dialog's controls describe the first variable, and two extra spin boxes give the count
 * and the address step. OK builds the whole series with variableseries::make against the table and
 * accepts only a series without problems. ask() returns m_series, which prepare() empties, so a
 * cancelled use yields an empty list.
 */
#include "SeriesDialog.h"

#include "ControlNames.h"
#include "ModalUi.h"
#include "VariableSeries.h"

#include <QLabel>
#include <QSpinBox>

using controlnames::named;

namespace {

QSpinBox *spin(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text)
{
    return named(new QLabel(text, parent), name);
}

} // namespace

SeriesDialog::SeriesDialog(QWidget *parent) : VariableDialog(tr("批量新建"), parent)
{
    setObjectName(QStringLiteral("FormSeries"));
    setDataTypeEnabled(false);
    m_countSpin = spin(this, "SpinCount", 1, VariableTable::MaxVariables, 10);
    addDetailsRow(caption(this, "LabelCount", tr("个数")), m_countSpin);
    // The step starts at the register width of the data type shown; dataTypeChanged resets it to
    // that width on each type change, though the user may still set another value.
    m_stepSpin = spin(this, "SpinStep", 1, 65535, variableseries::registerWidth(draft().dataType));
    addDetailsRow(caption(this, "LabelStep", tr("地址间隔")), m_stepSpin);
}

void SeriesDialog::prepare(const VariableTable &table)
{
    begin(table, -1);
    m_series.clear();
}

QList<TVariableRecord> SeriesDialog::ask(const VariableTable &table)
{
    prepare(table);
    // runModal's result is ignored here: only onOkClicked fills m_series.
    runModal();
    return m_series;
}

const TVariableRecord *SeriesDialog::baseRecord() const
{
    // Entries of a series start from empty records, as imported ones do.
    return nullptr;
}

void SeriesDialog::dataTypeChanged()
{
    m_stepSpin->setValue(variableseries::registerWidth(draft().dataType));
}

void SeriesDialog::onOkClicked()
{
    // Without a prepared table there is nothing to check the series against, so the dialog closes
    // as cancelled.
    if (!table()) {
        reject();
        return;
    }
    const variableworkbook::Import series =
        variableseries::make(draft(), m_countSpin->value(), m_stepSpin->value(), *table());
    if (!series.ok()) {
        ModalUi::showProblems(this, tr("这批变量有以下问题，一个也没有新建："), series.problems);
        return;
    }
    m_series = series.entries;
    accept();
}
