/*
 * Two dialogs share two helpers: okCancel adds named OK and Cancel buttons wired to accept and
 * reject, and labelled adds a captioned form row tied to its control. The save dialog keeps OK
 * enabled only while the name is non-blank, and its ask() returns the trimmed fields together with
 * the entries it was given. The insert dialog fills its list from the templates passed to ask().
 * Picking a template shows its note and presets the station from the template's first entry, and
 * ask() returns the template with both spin values. Both ask() methods return nothing when the
 * dialog is cancelled.
 */
#include "TemplateDialogs.h"

#include "ControlNames.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using controlnames::named;

namespace {

// The buttons are named so callers can find OK by its name, as the save dialog does.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    named(buttons->addButton(QCoreApplication::translate("TemplateDialogs", "确定"), QDialogButtonBox::AcceptRole),
          "ButtonOk");
    named(buttons->addButton(QCoreApplication::translate("TemplateDialogs", "取消"), QDialogButtonBox::RejectRole),
          "ButtonCancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Returns the control with its own type, so the result can be assigned straight to a typed member.
template <typename W> W *labelled(QFormLayout *form, QWidget *parent, const QString &caption, W *control)
{
    auto *label = new QLabel(caption, parent);
    controlnames::labelControl(label, control);
    form->addRow(label, control);
    return control;
}

} // namespace

TemplateSaveDialog::TemplateSaveDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSaveTemplate"));
    setWindowTitle(tr("保存为模板"));
    auto *form = new QFormLayout;
    m_name = labelled(form, this, tr("模板名称："), named(new QLineEdit(this), "EditTemplateName"));
    m_model = labelled(form, this, tr("PLC型号："), named(new QLineEdit(this), "EditPlcModel"));
    m_note = labelled(form, this, tr("说明："), named(new QLineEdit(this), "EditTemplateNote"));
    m_name->setMinimumWidth(280);
    auto *buttons = okCancel(this);
    auto *ok = buttons->findChild<QPushButton *>(QStringLiteral("ButtonOk"));
    ok->setEnabled(false);
    // Each edit re-enables OK only if the trimmed name is non-empty; a name of spaces keeps OK
    // off.
    connect(m_name, &QLineEdit::textChanged, ok,
            [ok](const QString &text) { ok->setEnabled(!text.trimmed().isEmpty()); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::optional<variabletemplate::Template> TemplateSaveDialog::ask(const QList<TVariableRecord> &entries)
{
    // A blank name gives nothing, just as a cancel does.
    if (exec() != QDialog::Accepted || m_name->text().trimmed().isEmpty())
        return std::nullopt;
    return variabletemplate::Template{m_name->text().trimmed(), m_model->text().trimmed(), m_note->text().trimmed(),
                                      entries};
}

TemplateInsertDialog::TemplateInsertDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInsertTemplate"));
    setWindowTitle(tr("插入模板"));
    m_list = named(new QListWidget(this), "ListTemplates");
    controlnames::nameControl(m_list, tr("模板"));
    m_note = named(new QLabel(this), "LabelTemplateNote");
    m_note->setWordWrap(true);
    auto *form = new QFormLayout;
    m_station = labelled(form, this, tr("站地址："), named(new QSpinBox(this), "SpinStation"));
    // The station can range from 1 to 247.
    m_station->setRange(1, 247);
    m_offset = labelled(form, this, tr("地址偏移："), named(new QSpinBox(this), "SpinOffset"));
    // The offset may shift addresses by up to 65535 either way.
    m_offset->setRange(-65535, 65535);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_note);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    connect(m_list, &QListWidget::currentRowChanged, this, &TemplateInsertDialog::onPicked);
    resize(420, 360);
}

void TemplateInsertDialog::onPicked(int index)
{
    // Index -1 comes when the list is cleared or empty; the note is cleared then.
    if (index < 0 || index >= m_templates.size()) {
        m_note->clear();
        return;
    }
    const variabletemplate::Template &t = m_templates.at(index);
    m_note->setText(t.note);
    // The station the template was made at, until the user picks another.
    if (!t.entries.isEmpty())
        m_station->setValue(int(t.entries.constFirst().StationAddress()));
}

// m_templates is replaced before the list is refilled, so row indices match it in onPicked().
// Clearing the list empties the note. The offset is reset to 0, and setCurrentRow(0) presets the
// station from the first template. An item reads, for example, "A（B，12 个变量）" for name A, model B
// and 12 entries.
std::optional<TemplateInsertDialog::Choice>
TemplateInsertDialog::ask(const QList<variabletemplate::Template> &templates)
{
    m_templates = templates;
    m_list->clear();
    for (const variabletemplate::Template &t : templates)
        m_list->addItem(tr("%1（%2，%3 个变量）").arg(t.name, t.plcModel).arg(t.entries.size()));
    m_offset->setValue(0);
    m_list->setCurrentRow(0);
    // With an empty list the current row stays -1, so accepting still gives nothing.
    if (exec() != QDialog::Accepted || m_list->currentRow() < 0)
        return std::nullopt;
    // The station and offset come from the spin boxes as they are at acceptance.
    return Choice{m_templates.at(m_list->currentRow()), m_station->value(), m_offset->value()};
}
