#pragma once
// The commissioning report handed to the customer: the project's settings (secrets masked), its variable
// table, the check of that table, the last values read from the PLC and the downloads recorded for the project, as a
// PDF made with Qt's own PDF writer. Needs a QGuiApplication (fonts); no widgets.
//
// The report is laid out here, page by page: text wraps between words (a word wider than the whole page
// is the only one broken), a table row never splits across pages and every page of a table starts with its
// header, and a row that cannot fit on a page makes the report fail instead of coming out cut.
#include "DownloadRecord.h"
#include "Model.h"
#include "TestReadout.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The report lists at most this many downloads of its project, the newest, and says how many older ones
// there are and how to list them all.
inline constexpr int ReportRecordLimit = 200;
// A text of a record in the report (the device's answer, a failed command) is cut to this many characters,
// ending in "…".
inline constexpr int ReportCellCharacters = 160;

struct ReportContents {
    QString projectPath;
    TProjectSettings settings; // as a download collects them
    VariableTable table;
    QList<DownloadRecord> records; // this project's, newest first, at most ReportRecordLimit
    int olderRecords = 0;          // this project's records past the limit, not listed
    QString recordProblem;         // why the records could not be read; empty when they could
    QList<ReadoutLine> readout;    // the last test read of each row, in table order; empty when none was made
    QString readoutNote;           // how the values were read (port, line) or why they are missing
    QDateTime madeAt;
};

// Fills the records of contents.projectPath (the newest ReportRecordLimit and the count of the rest) from
// the record at locationText (empty: the configured one), after writing the records the local queue keeps
// for it; or says in recordProblem why they are missing. A project never saved has no records.
void loadReportRecords(ReportContents &contents, const QString &locationText = {});

// What is wrong with the table as a whole (the table check) and why it could not be downloaded, one line
// each; empty when it passes.
QStringList tableCheckProblems(const TProjectSettings &settings, const VariableTable &table);

struct ReportPdf {
    QByteArray bytes; // the PDF; empty when it could not be made whole
    QString error;    // why not; empty when it was made
    int pages = 0;
    QString missingGlyphs; // characters of the report no font of the system can draw, each once
};
// The report laid out on A4 pages.
ReportPdf renderReportPdf(const ReportContents &contents);

// Writes the report to path. False with *error when it cannot be made whole or the file cannot be written;
// *missingGlyphs (when given) gets the characters that could not be drawn.
bool writeReportPdf(const ReportContents &contents, const QString &path, QString *error,
                    QString *missingGlyphs = nullptr);
