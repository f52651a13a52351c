#pragma once
// Reads a written workbook back through openpyxl (testsupport/read_workbook.py run by the system's
// /usr/bin/python3), so the tests check the file with a reader that shares no code with the writer.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

struct ReadWorkbook {
    QString error; // empty when the file was read
    QStringList sheets;
    int maxRow = 0;
    int maxColumn = 0;
    QJsonArray rows;
    QJsonObject widths; // column letter -> width, for the columns given one

    QJsonValue cell(int row, int column) const // 1-based, as a spreadsheet counts
    {
        const QJsonArray r = rows.at(row - 1).toArray();
        return r.at(column - 1);
    }
    // The cell's text; empty for a blank cell.
    QString text(int row, int column) const { return cell(row, column).toArray().at(0).toString(); }
    // openpyxl's data type: "s" for a string cell; empty for a blank cell.
    QString type(int row, int column) const { return cell(row, column).toArray().at(1).toString(); }
    bool blank(int row, int column) const { return !cell(row, column).isArray(); }
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 1; c <= maxColumn; ++c)
            texts << text(row, c);
        return texts;
    }
};

inline ReadWorkbook readWorkbook(const QString &path)
{
    ReadWorkbook book;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QDir::cleanPath(QStringLiteral(CLOUDCFG_TEST_DATA "/../../testsupport/read_workbook.py")), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        book.error = QStringLiteral("openpyxl could not read %1: %2 %3")
                         .arg(path, python.errorString(), QString::fromUtf8(python.readAllStandardError()));
        return book;
    }
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        book.error = parseError.errorString();
        return book;
    }
    for (const QJsonValue &name : root.value(QStringLiteral("sheets")).toArray())
        book.sheets << name.toString();
    book.maxRow = root.value(QStringLiteral("max_row")).toInt();
    book.maxColumn = root.value(QStringLiteral("max_column")).toInt();
    book.rows = root.value(QStringLiteral("rows")).toArray();
    book.widths = root.value(QStringLiteral("widths")).toObject();
    return book;
}
