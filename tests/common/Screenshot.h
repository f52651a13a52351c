#pragma once
// With CLOUDCFG_SCREENSHOTS naming a folder, a window as a test sees it is saved there as name.png, to be
// looked at by eye (under Xvfb or the offscreen platform).
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

inline void saveScreenshot(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("CLOUDCFG_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
