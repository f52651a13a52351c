/*
 * Path of "cloudcfg" under the platform's generic writable data location; the path is not created
 * here.
 */
#include "DataFolder.h"

#include <QDir>
#include <QStandardPaths>

QString programDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("cloudcfg"));
}
