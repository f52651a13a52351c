/*
 * Remembers, in a function-local static, the report module pointer and its load error;
 * reportModule() loads on its first call if loadReportModule() has not run, then returns what was
 * remembered.
 */
#include "ReportLibrary.h"

#include "ModuleLibrary.h"
#include "ReportModule.h"

#include <optional>

namespace cli {

namespace {

struct Loaded {
    const ReportModule *module = nullptr;
    QString error;
};

std::optional<Loaded> &loaded()
{
    static std::optional<Loaded> result;
    return result;
}

} // namespace

void loadReportModule()
{
    Loaded result;
    result.module =
        loadModule<ReportModule>(QStringLiteral(CLOUDCFG_REPORT_MODULE_FILE), ReportModuleEntry, &result.error);
    loaded() = result;
}

const ReportModule *reportModule(QString *error)
{
    if (!loaded())
        loadReportModule();
    // Writes *error only on failure, so error must point to a QString then.
    if (!loaded()->module)
        *error = loaded()->error;
    return loaded()->module;
}

} // namespace cli
