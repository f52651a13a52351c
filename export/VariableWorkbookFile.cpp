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

} // namespace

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

WorkbookResult write(const QString &path, const VariableTable &table)
{
    const QString failureTitle = Tr::tr("变量表导出失败");
    if (isXlsx(path)) {
        // The station and the decimals are numbers in a spreadsheet, as the import also reads them.
        const workbookwriter::SheetLayout layout{{variableworkbook::StationColumn, variableworkbook::DecimalsColumn},
                                                 true};
        return workbookwriter::write(path, variableworkbook::sheet(table), failureTitle, layout);
    }
    if (isCsv(path)) {
        const QString problem = csv::writeFile(path, variableworkbook::sheet(table));
        return {problem.isEmpty(), problem.isEmpty() ? problem : failureTitle + Tr::tr("：") + problem};
    }
    return {false, failureTitle + Tr::tr("：") + notASheetName(path)};
}

} // namespace variableworkbookfile
