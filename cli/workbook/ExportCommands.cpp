// export and export-variables: the cloud workbook and the variable table written as spreadsheets.
#include "Cli.h"

#include "CloudExport.h"
#include "VariableWorkbookFile.h"

#include <QCoreApplication>

namespace cli {

namespace {

const char *const ExportHelp =
    "Usage: cloudcfg-cli export FILE OUT.xlsx\n"
    "\n"
    "Writes the cloud platform's variable workbook of the project file FILE to OUT.xlsx (an existing file\n"
    "is replaced).\n";

const char *const ExportVariablesHelp =
    "Usage: cloudcfg-cli export-variables FILE OUT.xlsx|OUT.csv\n"
    "\n"
    "Writes the variable table of the project file FILE as a spreadsheet: row 1 holds the eleven column\n"
    "captions of the variable list, each further row one variable with the list's texts (the word order\n"
    "always written out, the period whenever it is set). .csv files are UTF-8 with a byte-order mark.\n"
    "An existing OUT is replaced.\n";

} // namespace

int runExport(const QStringList &args)
{
    CommandLine line(QStringLiteral("export"), QString::fromUtf8(ExportHelp));
    // Exactly two positionals: FILE and the output path.
    line.setPositional(2);
    std::unique_ptr<OpenedProject> project;
    // Opens FILE; help, usage or file problems return their status here.
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    // positional(1) is OUT.xlsx; the workbook is built from the project's variable table.
    const WorkbookResult result = exportCloudWorkbook(project->table, line.positional().at(1));
    // On failure the workbook's own message is printed and the status is Unusable.
    if (!result.ok) {
        printErr(result.message);
        return Unusable;
    }
    // The success note goes to stderr, translated under the "CloudExport" context.
    printErr(QCoreApplication::translate("CloudExport", ExportSucceededText));
    return Done;
}

int runExportVariables(const QStringList &args)
{
    CommandLine line(QStringLiteral("export-variables"), QString::fromUtf8(ExportVariablesHelp));
    line.setPositional(2);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    // Here the path comes first and the table second, the other way round from
    // exportCloudWorkbook.
    const WorkbookResult result = variableworkbookfile::write(line.positional().at(1), project->table);
    if (!result.ok) {
        printErr(result.message);
        return Unusable;
    }
    // The count reported is the table's Count, the number of variable rows written.
    printErr(QCoreApplication::translate("VariableCommands", "已导出 %1 个变量。").arg(project->table.Count));
    return Done;
}

} // namespace cli
