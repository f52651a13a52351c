/*
 * sheetFixtureDir holds one static temporary folder that python3 fills by running make_sheets.py
 * on the first call, and sheetFixture joins a file name onto that folder's path.
 */
#pragma once
// The spreadsheet fixtures of tests/export/make_sheets.py, made once per test program in a temporary folder.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

inline const QTemporaryDir &sheetFixtureDir()
{
    static QTemporaryDir dir;
    // A failed or timed-out run is reported once, and callers still get the folder, whose files
    // may then be absent.
    static const bool made = [] {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QDir::cleanPath(QStringLiteral(CLOUDCFG_TEST_DATA "/../export/make_sheets.py")), dir.path()});
        const bool ok =
            python.waitForFinished(120000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "make_sheets.py failed: " << python.readAllStandardError().toStdString();
        return ok;
    }();
    (void)made;
    return dir;
}

inline QString sheetFixture(const char *name)
{
    return sheetFixtureDir().filePath(QString::fromUtf8(name));
}
