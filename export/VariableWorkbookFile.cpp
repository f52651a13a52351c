/*
 * Chooses how a variable workbook is read by the path's extension alone, compared without letter
 * case. A .xlsx path goes to the workbook reader and a .csv path to the CSV reader. Any other path
 * gets the refusal sentence and no rows, and the file's content is never looked at to decide.
 */
#include "VariableWorkbookFile.h"

#include "Csv.h"
#include "VariableWorkbook.h"
#include "XlsxReader.h"

#include <QCoreApplication>
#include <QDir>

namespace variableworkbookfile {

namespace {

// The texts of this file are translated under the context "VariableWorkbookFile".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableWorkbookFile)
};

} // namespace

bool isXlsx(const QString &path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}
bool isCsv(const QString &path)
{
    return path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
}

QString notASheetName(const QString &path)
{
    return Tr::tr("文件“%1”不是 .xlsx 或 .csv 文件。").arg(QDir::toNativeSeparators(path));
}

bool isSheetFile(const QString &path)
{
    return isXlsx(path) || isCsv(path);
}

SheetRead read(const QString &path)
{
    if (isXlsx(path))
        return xlsxreader::readFile(path);
    if (isCsv(path))
        return csv::readFile(path);
    return {notASheetName(path), {}};
}

} // namespace variableworkbookfile
