#pragma once
// The commissioning report as cloudcfg-cli loads it: a library of its own (cloudcfg_report_module) that only
// the report command loads, because laying the report out takes Qt GUI (fonts, the platform plugin) and every
// other command starts faster without it. The library offers one C entry point, ReportModuleEntry, which
// returns this table.
#include "CommissioningReport.h"

class QCoreApplication;
struct UnitLabel;

struct ReportModule {
    // The version of the program the library was built with: the loader and the library pass Qt and project
    // types between them, so they must come from one build.
    const char *version;
    // A QGuiApplication (on the offscreen platform when there is no display), made before any other Qt
    // object, in place of the QCoreApplication the other commands run in. argc must outlive it.
    QCoreApplication *(*makeApplication)(int &argc, char **argv);
    // loadReportRecords() and writeReportPdf() of CommissioningReport.h.
    void (*loadRecords)(ReportContents &contents, const QString &locationText);
    bool (*writePdf)(const ReportContents &contents, const QString &path, QString *error, QString *missingGlyphs);
    // The production station's labels, drawn with the same Qt GUI: saveLabel() and printLabel() of
    // station/label/LabelPdf.h.
    bool (*saveLabel)(const UnitLabel &label, const QString &folder, const QString &fileName, QString *error);
    bool (*printLabel)(const UnitLabel &label, const QString &printer, QString *error);
};

inline constexpr char ReportModuleEntry[] = "cloudcfgReportModule";
