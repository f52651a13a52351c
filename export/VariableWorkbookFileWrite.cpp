// The writing half of VariableWorkbookFile.h, in a file of its own so that a program that only reads sheets
// (cloudcfg-cli import-variables) does not link the .xlsx writer and the libraries it loads.
#include "VariableWorkbookFile.h"

#include "Csv.h"
#include "VariableWorkbook.h"

#include <QCoreApplication>

namespace variableworkbookfile {

namespace {

// The texts of this file are translated under the context "VariableWorkbookFile".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(VariableWorkbookFile)
};

} // namespace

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
