// The entry point of the drawing library that cloudcfg-cli loads for its report and station commands.
#include "ReportModule.h"

#include "LabelPdf.h"

#include "Version.h"

#include <QGuiApplication>

namespace {

QCoreApplication *makeGuiApplication(int &argc, char **argv)
{
    // The report shows no window: without a display the offscreen platform lays out its text.
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return new QGuiApplication(argc, argv);
}

const ReportModule Module{CloudcfgVersion, makeGuiApplication, loadReportRecords,
                          writeReportPdf,  saveLabel,          printLabel};

} // namespace

extern "C" Q_DECL_EXPORT const ReportModule *cloudcfgReportModule()
{
    return &Module;
}
