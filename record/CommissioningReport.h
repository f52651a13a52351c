#pragma once
// The commissioning report handed to the customer: the project's settings (secrets masked), its variable
// table, the check of that table, the last values read from the PLC and the downloads recorded for the project, as a
// PDF made with Qt's own PDF writer. Needs a QGuiApplication (fonts); no widgets.
#include "DownloadRecord.h"
#include "Model.h"
#include "TestReadout.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct ReportContents {
    QString projectPath;
    TProjectSettings settings; // as a download collects them
    VariableTable table;
    QList<DownloadRecord> records; // this project's, newest first
    QString recordProblem;         // why the records could not be read; empty when they could
    QList<ReadoutLine> readout;    // the last test read of each row, in table order; empty when none was made
    QString readoutNote;           // how the values were read (port, line) or why they are missing
    QDateTime madeAt;
};

// Fills the records of contents.projectPath from the record at locationText (empty: the configured one),
// after writing the records the local queue keeps for it; or says in recordProblem why they are missing. A
// project never saved has no records.
void loadReportRecords(ReportContents &contents, const QString &locationText = {});

// What is wrong with the table as a whole (the table check) and why it could not be downloaded, one line
// each; empty when it passes.
QStringList tableCheckProblems(const TProjectSettings &settings, const VariableTable &table);

// The report as rich text (HTML that QTextDocument lays out).
QString reportHtml(const ReportContents &contents);

// Writes the report to path (A4). False with *error when the file cannot be written.
bool writeReportPdf(const ReportContents &contents, const QString &path, QString *error);
