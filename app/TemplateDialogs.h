#pragma once
// The two small dialogs of the own templates: "保存为模板…" asks for the name, the PLC model and a note;
// "插入模板…" lets the user pick a template and the station and address offset it goes to. Both only turn
// controls into values; the template files and the placing are the core's.
#include "VariableTemplate.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QListWidget;
class QSpinBox;
class QLabel;

class TemplateSaveDialog : public QDialog {
    Q_OBJECT
public:
    explicit TemplateSaveDialog(QWidget *parent = nullptr);
    // The template of entries with what the user typed; nothing when cancelled.
    std::optional<variabletemplate::Template> ask(const QList<TVariableRecord> &entries);

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_model = nullptr;
    QLineEdit *m_note = nullptr;
};

class TemplateInsertDialog : public QDialog {
    Q_OBJECT
public:
    explicit TemplateInsertDialog(QWidget *parent = nullptr);

    struct Choice {
        variabletemplate::Template chosen;
        int station = 1;
        int offset = 0;
    };
    // Shows templates to pick from; the one picked with its station and offset, nothing when cancelled.
    std::optional<Choice> ask(const QList<variabletemplate::Template> &templates);

private:
    void onPicked(int index);

    QList<variabletemplate::Template> m_templates;
    QListWidget *m_list = nullptr;
    QLabel *m_note = nullptr;
    QSpinBox *m_station = nullptr;
    QSpinBox *m_offset = nullptr;
};
