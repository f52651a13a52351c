#include "ModuleLibrary.h"

#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

namespace cli {

namespace {

// The folder of the running program, also before a QCoreApplication exists to say it.
QString programFolder()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

} // namespace

const void *loadModuleTable(const QString &fileName, const char *entry, const char *(*versionOf)(const void *table),
                            QString *error)
{
    const QString folder = programFolder();
    const QStringList candidates{QDir(folder).filePath(fileName),
                                 QDir::cleanPath(folder + QLatin1Char('/') +
                                                 QStringLiteral(CLOUDCFG_MODULE_DIR_FROM_BIN) + QLatin1Char('/') +
                                                 fileName)};
    QStringList tried;
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path)) {
            tried << QDir::toNativeSeparators(path);
            continue;
        }
        QLibrary library(path); // never unloaded: what it made may live until the program ends
        const auto table = reinterpret_cast<const void *(*)()>(library.resolve(entry));
        if (!table) {
            *error = QStringLiteral("the library %1 cannot be loaded: %2")
                         .arg(QDir::toNativeSeparators(path), library.errorString());
            return nullptr;
        }
        const void *result = table();
        const char *version = versionOf(result);
        if (std::strcmp(version, CloudcfgVersion) != 0) {
            *error = QStringLiteral("the library %1 belongs to version %2, not %3")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(version),
                              QString::fromUtf8(CloudcfgVersion));
            return nullptr;
        }
        return result;
    }
    *error = QStringLiteral("the library %1 is missing; looked for %2").arg(fileName, tried.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace cli
