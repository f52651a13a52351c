#include "SeriesDialog.h"

#include "DesignPlace.h"
#include "ModalUi.h"
#include "VariableSeries.h"

#include <QLabel>
#include <QSpinBox>

using design::named;

namespace {

QSpinBox *spin(QWidget *parent, const char *name, int minimum, int maximum, int value, int x)
{
    auto *s = named(new QSpinBox(parent), name);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setGeometry(x, 300, 73, 21);
    return s;
}

void caption(QWidget *parent, const char *name, const QString &text, int x)
{
    design::place(named(new QLabel(text, parent), name), x, 304, 57, 13);
}

} // namespace

SeriesDialog::SeriesDialog(QWidget *parent) : VariableDialog(tr("批量新建"), 96, parent)
{
    setObjectName(QStringLiteral("FormSeries"));
    setDataTypeEnabled(false);
    caption(this, "LabelCount", tr("个数"), 24);
    m_countSpin = spin(this, "SpinCount", 1, VariableTable::MaxVariables, 10, 88);
    caption(this, "LabelStep", tr("地址间隔"), 184);
    m_stepSpin = spin(this, "SpinStep", 1, 65535, variableseries::registerWidth(draft().dataType), 248);
}

void SeriesDialog::prepare(const VariableTable &table)
{
    begin(table, -1);
    m_series.clear();
}

QList<TVariableRecord> SeriesDialog::ask(const VariableTable &table)
{
    prepare(table);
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
