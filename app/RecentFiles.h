#pragma once
// The projects opened or saved last, newest first, kept between runs in the program's settings.
#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int MaxCount = 8;

    static QStringList list();
    // Puts path first (as an absolute path); an earlier entry for the same file goes, and the list keeps
    // the newest MaxCount.
    static void add(const QString &path);
    static void remove(const QString &path);
};
