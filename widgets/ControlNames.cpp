#include "ControlNames.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace controlnames {

QString nameFromCaption(const QString &caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    while (name.endsWith(QChar(0xFF1A)) || name.endsWith(QLatin1Char(':'))) // "：" or ":"
        name.chop(1);
    return name.trimmed();
}

void nameControl(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    QLineEdit *field = nullptr;
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        field = box->lineEdit();
        // The list that drops down is a window of its own to a screen reader: it carries the name too.
        box->view()->setAccessibleName(name);
    } else if (qobject_cast<QAbstractSpinBox *>(control)) {
        field = control->findChild<QLineEdit *>();
    }
    if (field)
        field->setAccessibleName(name);
}

void labelControl(QLabel *label, QWidget *control)
{
    label->setBuddy(control);
    nameControl(control, nameFromCaption(label->text()));
}

} // namespace controlnames
