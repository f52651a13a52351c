#include "ReportLibrary.h"

#include "ReportModule.h"
#include "Version.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstring>

namespace cli {

namespace {

struct Loaded {
    const ReportModule *module = nullptr;
    QString error = QStringLiteral("the report library was not loaded");
};

Loaded &loaded()
{
    static Loaded result;
    return result;
}

// The folder of the running program, before a QCoreApplication exists to say it.
QString programFolder(const char *argv0)
{
#if defined(Q_OS_LINUX)
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}

// Only these two places, both fixed relative to the program: never the working folder or a search path,
// so what runs is what was installed with the program.
QStringList candidates(const QString &folder)
{
    const QString name = QStringLiteral(CLOUDCFG_REPORT_MODULE_FILE);
    return {QDir(folder).filePath(name),
            QDir::cleanPath(folder + QLatin1Char('/') + QStringLiteral(CLOUDCFG_REPORT_MODULE_FROM_BIN) +
                            QLatin1Char('/') + name)};
}

} // namespace

void loadReportModule(const char *argv0)
{
    Loaded &result = loaded();
    QStringList tried;
    for (const QString &path : candidates(programFolder(argv0))) {
        if (!QFileInfo::exists(path)) {
            tried << path;
            continue;
        }
        QLibrary library(path); // never unloaded: the application it makes lives until the program ends
        const auto entry = reinterpret_cast<const ReportModule *(*)()>(library.resolve(ReportModuleEntry));
        if (!entry) {
            result.error = QStringLiteral("the report library cannot be loaded: %1").arg(library.errorString());
            return;
        }
        const ReportModule *module = entry();
        if (std::strcmp(module->version, CloudcfgVersion) != 0) {
            result.error = QStringLiteral("the report library %1 belongs to version %2, not %3")
                               .arg(QDir::toNativeSeparators(path), QString::fromUtf8(module->version),
                                    QString::fromUtf8(CloudcfgVersion));
            return;
        }
        result.module = module;
        result.error.clear();
        return;
    }
    result.error = QStringLiteral("the report library is missing; looked for %1")
                       .arg(QDir::toNativeSeparators(tried.join(QStringLiteral(", "))));
}

const ReportModule *reportModule(QString *error)
{
    const Loaded &result = loaded();
    if (!result.module)
        *error = result.error;
    return result.module;
}

} // namespace cli
