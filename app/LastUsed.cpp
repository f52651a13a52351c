/*
 * Keeps the remembered folders and ports in ProgramSettings, one key per dialog or port, and picks
 * a starting folder that exists for the file dialogs.
 */
#include "LastUsed.h"

#include "ProgramSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Export, and any value the switch does not name, share the export key that is returned after the
// switch.
QString folderKey(LastUsed::Dialog dialog)
{
    switch (dialog) {
    case LastUsed::Dialog::Open:
        return QStringLiteral("folders/open");
    case LastUsed::Dialog::Save:
        return QStringLiteral("folders/save");
    case LastUsed::Dialog::Sheet:
        return QStringLiteral("folders/sheet");
    case LastUsed::Dialog::TrafficLog:
        return QStringLiteral("folders/trafficLog");
    case LastUsed::Dialog::Export:
        break;
    }
    return QStringLiteral("folders/export");
}

const QString PortKey = QStringLiteral("lastPort");
const QString PlcPortKey = QStringLiteral("lastPlcPort");

} // namespace

QString LastUsed::folder(Dialog dialog)
{
    return ProgramSettings().value(folderKey(dialog)).toString();
}

void LastUsed::setFolderOf(Dialog dialog, const QString &file)
{
    ProgramSettings settings;
    // Only the folder is kept: for C:/p/a.cloudv2 the key holds C:/p.
    settings.setValue(folderKey(dialog), QFileInfo(file).absolutePath());
}

QString LastUsed::port()
{
    return ProgramSettings().value(PortKey).toString();
}

void LastUsed::setPort(const QString &port)
{
    ProgramSettings settings;
    settings.setValue(PortKey, port);
}

QString LastUsed::plcPort()
{
    const QString port = ProgramSettings().value(PlcPortKey).toString();
    return port.isEmpty() ? LastUsed::port() : port;
}

void LastUsed::setPlcPort(const QString &port)
{
    // An empty port never overwrites a stored one, so plcPort() keeps its fallback.
    if (port.isEmpty())
        return;
    ProgramSettings settings;
    settings.setValue(PlcPortKey, port);
}

QString LastUsed::existingFolder(const QStringList &candidates)
{
    for (const QString &folder : candidates) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString LastUsed::nearestExistingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Climbs one level per pass: for D:/a/b/c where only D:/a exists, c and b fail and D:/a is
    // returned.
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        // At the root path() returns the path itself, so a missing root ends the climb with an
        // empty result.
        if (up == path)
            return QString();
        path = up;
    }
    return path;
}
