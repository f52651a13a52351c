#pragma once
// The caption as the title bar shows it: the window title with Qt's "[*]" marker turned into "*" while the
// window is modified, and removed while it is not.
#include <QWidget>
#include <QWindow>

inline QString shownCaption(QWidget *window)
{
    window->winId(); // the platform window carries the caption as shown
    return window->windowHandle()->title();
}
