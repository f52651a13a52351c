/*
 * Keeps the recent files as one string list under a single key of ProgramSettings. The list is
 * read fresh on each call, and add and remove write it back whole. Paths are compared without case
 * on Windows and with case elsewhere.
 */
#include "RecentFiles.h"

#include "ProgramSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Key = QStringLiteral("recentFiles");

// Windows file names do not distinguish case.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity FileNameCase = Qt::CaseSensitive;
#endif

QString normalized(const QString &path)
{
    // Absolute and cleaned, so "a/./b/../p.cfg" and "a/p.cfg" become the same entry.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void store(const QStringList &files)
{
    ProgramSettings settings;
    settings.setValue(Key, files);
}

QStringList without(QStringList files, const QString &path)
{
    files.removeIf([&](const QString &entry) { return entry.compare(path, FileNameCase) == 0; });
    return files;
}

} // namespace

QStringList RecentFiles::list()
{
    const QStringList stored = ProgramSettings().value(Key).toStringList();
    // A hand-edited settings file may hold empty entries or more than fit.
    QStringList files;
    for (const QString &entry : stored) {
        // The size test means the entry is not already in the list, so for a duplicate only the
        // earlier, newer occurrence is kept.
        if (!entry.isEmpty() && files.size() < MaxCount && without(files, entry).size() == files.size())
            files.append(entry);
    }
    return files;
}

void RecentFiles::add(const QString &path)
{
    const QString entry = normalized(path);
    QStringList files = without(list(), entry);
    files.prepend(entry);
    // After the new path is put first, only the first MaxCount (8) entries are stored.
    store(files.mid(0, MaxCount));
}

void RecentFiles::remove(const QString &path)
{
    // Normalizing lets a relative path match the absolute entry stored by add.
    store(without(list(), normalized(path)));
}
