/*
 * Writes one value to the PLC for one row of the variable table. It shows the entry's name,
 * address and writable range, and as the user types it recomputes with planWrite the frame that
 * would be sent, enabling the write button only for a valid plan while no write of its own runs.
 * Sending asks for confirmation, copies the plan into m_sent and starts the write on the shared
 * PlcController; writeFinished reaches every dialog connected to it, and m_running lets only the
 * one that started a write answer. onFinished shows the outcome and the read-back value, then
 * emits written.
 */
#include "WriteValueDialog.h"

#include "ControlNames.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "PlcController.h"
#include "RowTexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using controlnames::named;

WriteValueDialog::WriteValueDialog(const TVariableRecord &entry, int row, PlcController &plc, QWidget *parent)
    : QDialog(parent), m_entry(entry), m_row(row), m_plc(plc)
{
    setObjectName(QStringLiteral("FormWriteValue"));
    setWindowTitle(tr("写入"));
    build();
    connect(&m_plc, &PlcController::writeFinished, this, [this](const WriteOutcome &outcome, const QString &failure) {
        if (m_running) // not a write another dialog started
            onFinished(outcome, failure);
    });
    // Run once at the start so the frame label and the write button match the empty edit: no plan,
    // button disabled.
    showPlan();
}

void WriteValueDialog::build()
{
    const QStringList texts = shownVariableRowTexts(m_entry);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(tr("变量："), named(new QLabel(gbk::decode(m_entry.VarName.text()), this), "LabelWriteName"));
    // Row texts 0, 2 and 1 are station, register and data type, in the order of the table's
    // columns.
    form->addRow(tr("地址："),
                 named(new QLabel(tr("站%1  %2  %3").arg(texts.value(0), texts.value(2), texts.value(1)), this),
                       "LabelWriteAddress"));
    QString range;
    // The range is shown only when plcVariableOf gives a variable for the entry; otherwise the
    // label stays empty.
    if (const auto v = plcVariableOf(m_entry, m_row).variable)
        range = writeRangeText(*v);
    form->addRow(tr("范围："), named(new QLabel(range, this), "LabelWriteRange"));
    auto *valueRow = new QHBoxLayout;
    m_valueEdit = named(new QLineEdit(this), "EditWriteValue");
    valueRow->addWidget(m_valueEdit);
    valueRow->addWidget(new QLabel(gbk::decode(m_entry.VarUnit.text()), this));
    auto *valueLabel = new QLabel(tr("数值："), this);
    controlnames::labelControl(valueLabel, m_valueEdit);
    form->addRow(valueLabel, valueRow);
    layout->addLayout(form);
    m_frameLabel = named(new QLabel(this), "LabelWriteFrame");
    m_frameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_frameLabel);
    m_resultLabel = named(new QLabel(this), "LabelWriteResult");
    m_resultLabel->setWordWrap(true);
    layout->addWidget(m_resultLabel);
    auto *buttons = new QHBoxLayout;
    m_sendButton = named(new QPushButton(tr("写入"), this), "ButtonWriteSend");
    auto *closeButton = named(new QPushButton(tr("关闭"), this), "ButtonWriteClose");
    buttons->addStretch();
    buttons->addWidget(m_sendButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    resize(420, 220);
    connect(m_valueEdit, &QLineEdit::textChanged, this, &WriteValueDialog::showPlan);
    connect(m_sendButton, &QPushButton::clicked, this, &WriteValueDialog::send);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void WriteValueDialog::showPlan()
{
    QString error;
    // Empty or blank input gives no plan and no error, so the label is cleared and not red;
    // planWrite fills error when the text cannot be written.
    m_plan =
        m_valueEdit->text().trimmed().isEmpty() ? std::nullopt : planWrite(m_entry, m_row, m_valueEdit->text(), &error);
    if (m_plan) {
        m_frameLabel->setStyleSheet(QString());
        m_frameLabel->setText(tr("将发送：%1").arg(frameText(m_plan->frame)));
    } else {
        m_frameLabel->setStyleSheet(error.isEmpty() ? QString() : QStringLiteral("color: red"));
        m_frameLabel->setText(error);
    }
    // The button stays off while this dialog's write runs, even with a valid plan, so one dialog
    // never starts a second write.
    m_sendButton->setEnabled(m_plan.has_value() && !m_running);
}

void WriteValueDialog::send()
{
    // Replans from the edit's current text, so what is confirmed and sent is what the edit holds
    // now.
    showPlan();
    if (!m_plan || m_running)
        return;
    const QString question = tr("向站%1发送：\n%2\n写入 %3 吗？")
                                 .arg(m_plan->variable.station)
                                 .arg(frameText(m_plan->frame), writtenValueText(*m_plan));
    if (ModalUi::ask(this, tr("写入"), question) != ModalUi::Button::Yes)
        return;
    m_running = true;
    // m_sent keeps the sent plan, so the result texts describe what went out even if the edit
    // changes during the write.
    m_sent = *m_plan;
    m_outcome = WriteOutcome{};
    m_resultLabel->setStyleSheet(QString());
    m_resultLabel->setText(tr("正在写入……"));
    // With m_running now set, this disables the button for the time of the write.
    showPlan();
    QString problem;
    // A true return means the write started; its result arrives later through writeFinished and
    // onFinished.
    if (m_plc.write(m_sent, &problem))
        return;
    // Nothing was sent: no line (the reason, when there is one), or a write of another dialog runs.
    m_running = false;
    m_resultLabel->setStyleSheet(QStringLiteral("color: red"));
    m_resultLabel->setText(problem);
    showPlan();
}

void WriteValueDialog::onFinished(const WriteOutcome &outcome, const QString &failure)
{
    m_running = false;
    m_outcome = outcome;
    const QString unit = gbk::decode(m_entry.VarUnit.text());
    const QString withUnit = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    // The result label is red unless there was no failure and the outcome is proven; the branches
    // below pick only the text.
    const bool ok = failure.isEmpty() && m_outcome.proven();
    if (!failure.isEmpty())
        m_resultLabel->setText(failure);
    else if (!m_outcome.ok())
        m_resultLabel->setText(tr("写入失败：%1").arg(m_outcome.error));
    else if (!m_outcome.readBack.ok())
        m_resultLabel->setText(tr("已写入 %1，%2").arg(writtenValueText(m_sent) + withUnit, m_outcome.readBack.error));
    else if (m_outcome.readBackDiffers)
        m_resultLabel->setText(tr("已写入 %1，读回 %2，与写入的数值不符")
                                   .arg(writtenValueText(m_sent) + withUnit,
                                        valueText(m_sent.variable, *m_outcome.readBack.value) + withUnit));
    else
        m_resultLabel->setText(tr("已写入 %1，读回 %2")
                                   .arg(writtenValueText(m_sent) + withUnit,
                                        valueText(m_sent.variable, *m_outcome.readBack.value) + withUnit));
    m_resultLabel->setStyleSheet(ok ? QString() : QStringLiteral("color: red"));
    showPlan();
    // Emitted for every write this dialog started that finished, failed ones included, with the
    // failure text passed on.
    emit written(m_outcome, failure);
}
