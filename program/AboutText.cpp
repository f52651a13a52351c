/*
 * Builds the About box's version text and the one-line --version answer from the version
 * constants.
 */
#include "AboutText.h"

#include "Version.h"

#include <QCoreApplication>

QString aboutText()
{
    return QCoreApplication::translate("About", "版本V%1 %2")
        .arg(QLatin1String(CloudcfgVersion), QLatin1String(CloudcfgReleaseDate));
}

QString versionLine(const QString &programName)
{
    return programName + QLatin1Char(' ') + QLatin1String(CloudcfgVersion);
}
