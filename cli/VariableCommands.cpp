// import-variables: the variable table of a project file from a spreadsheet.
#include "Cli.h"

#include "ProjectFile.h"
#include "VariableWorkbook.h"
#include "VariableWorkbookFile.h"

#include <QCoreApplication>
#include <QDir>

namespace cli {

namespace {

// The command's help text, handed to CommandLine; the steps below keep what it promises, such as
// changing nothing while any row has a problem.
const char *const ImportVariablesHelp =
    "Usage: cloudcfg-cli import-variables FILE IN.xlsx|IN.csv [--append]\n"
    "\n"
    "Replaces the variable table of the project file FILE with the variables of a spreadsheet (the first\n"
    "worksheet of an .xlsx file, or a .csv file in UTF-8 or GBK with comma, semicolon or tab separators).\n"
    "Columns are found by their captions in any order; other columns are ignored; empty rows are skipped.\n"
    "Every row is checked by the rules of the variable dialogs. On any problem nothing is changed: every\n"
    "problem goes to standard error, one a line (row, column, what is wrong), and the exit status is 2.\n"
    "Otherwise FILE is rewritten through a temporary file, with its settings as they were.\n";

} // namespace

int runImportVariables(const QStringList &args)
{
    const QCommandLineOption append(QStringLiteral("append"),
                                    QStringLiteral("Add the variables after those of FILE instead of replacing them."));
    CommandLine line(QStringLiteral("import-variables"), QString::fromUtf8(ImportVariablesHelp));
    line.add(append);
    line.setPositional(2);
    std::unique_ptr<OpenedProject> project;
    // Parses the arguments and opens FILE; any status other than GoOn (help shown, a usage error,
    // a project that cannot be opened) is the command's result.
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    const QString projectPath = line.positional().at(0);
    // The spreadsheet is read before any row is checked against the table; a file that cannot be
    // read stops the command with its message.
    const SheetRead sheet = variableworkbookfile::read(line.positional().at(1));
    if (!sheet.ok()) {
        printErr(sheet.message);
        return Unusable;
    }
    const auto mode = line.isSet(append) ? variableworkbook::Mode::Append : variableworkbook::Mode::Replace;
    // Checks every row against the table in the chosen mode and gathers all the problems, so one
    // run reports every problem rather than just the first.
    const variableworkbook::Import import = variableworkbook::read(sheet.rows, project->table, mode);
    for (const QString &problem : import.problems)
        printErr(problem);
    if (!import.ok())
        return Unusable;
    if (import.entries.isEmpty()) {
        // Captions followed by empty rows only would empty the table without a word.
        printErr(QCoreApplication::translate("VariableCommands", "“%1”中没有变量，项目文件没有改动。")
                     .arg(QDir::toNativeSeparators(line.positional().at(1))));
        return Unusable;
    }

    // The table is applied only here, after every check has passed, so any error above returns
    // before anything is applied or written.
    variableworkbook::apply(import, project->table, mode);
    // The settings go back exactly as they were read; only the table changes.
    const projectfile::Result written = projectfile::writeFile(projectPath, project->stored, project->table);
    if (!written.ok()) {
        printErr(written.message);
        return Unusable;
    }
    // With --append, 3 rows added to a table of 10 report 3 and 13, since Count is read after
    // apply.
    printErr(QCoreApplication::translate("VariableCommands", "已导入 %1 个变量，变量表共 %2 个。")
                 .arg(import.entries.size())
                 .arg(project->table.Count));
    return Done;
}

} // namespace cli
