#pragma once
// Names a control carries: its objectName (the form's name, by which tests and readers find it) and the
// name a screen reader says for it (the text of the label in front of it).
#include <QString>

class QLabel;
class QWidget;

namespace controlnames {

// The control with its objectName set; returns the control.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// label names control: it becomes the label's buddy and the control's accessible name is the label's text
// without its accelerator mark and its closing colon.
void labelControl(QLabel *label, QWidget *control);

// A control without a label in front of it, named for screen readers. An editable combo box and a spin box
// get the name on their text field too, which the accessibility tree shows as a control of its own.
void nameControl(QWidget *control, const QString &name);

// A label's text as a control's name: "&波特率：" gives "波特率".
QString nameFromCaption(const QString &caption);

} // namespace controlnames
