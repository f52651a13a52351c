#pragma once
// Building controls at the pixel places of the window designs.
#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace design {

// The control with its objectName set; returns the control.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Places a control at its design place. Labels and check boxes grow to their text when the font needs more
// room than the design's pixels (kept centred on the design's 13-pixel line), so no caption is cut.
inline void place(QWidget *w, int x, int y, int width, int height)
{
    if (qobject_cast<QLabel *>(w) || qobject_cast<QCheckBox *>(w)) {
        const QSize hint = w->sizeHint();
        width = std::max(width, hint.width());
        height = std::max(height, hint.height());
        y -= std::max(0, (height - 13) / 2);
    }
    w->setGeometry(x, y, width, height);
}

// A label with its text at its design place.
inline QLabel *label(QWidget *parent, const char *name, const QString &text, int x, int y, int width, int height = 13)
{
    auto *l = named(new QLabel(text, parent), name);
    place(l, x, y, width, height);
    return l;
}

} // namespace design
