// lint: the variable table of a project file checked as a whole; and the same check before a download.
#include "Cli.h"

#include "TableCheck.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

// The texts of this file are translated under the context "LintCommand".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(LintCommand)
};

const char *const LintHelp =
    "Usage: cloudcfg-cli lint FILE [--json]\n"
    "\n"
    "Checks the variable table of the project file FILE as a whole, as the program does before a download,\n"
    "and prints one line per problem on standard output: errors (the gateway would read wrong or nothing,\n"
    "e.g. a 32-bit value at 65535, station 0) and warnings (probably a mistake, e.g. two variables on the\n"
    "same registers, a one-based address such as 40001, read-write on 1X or 3X, stations 248-255, storage\n"
    "without a whole number of minutes). A count goes to standard error. FILE is only read.\n"
    "\n"
    "Exit status: 0 no problem; 1 warnings only; 2 errors, or a file that cannot be read.\n";

constexpr int WarningsOnly = 1;

QString levelId(TableProblem::Level level)
{
    return level == TableProblem::Level::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

// One problem on one line: its level, its text and its rule, the last for a script or a search.
QString problemLine(const TableProblem &p)
{
    const QString line = p.level == TableProblem::Level::Error ? Tr::tr("错误：%1 [%2]") : Tr::tr("警告：%1 [%2]");
    return line.arg(escapeField(p.text), p.rule);
}

QByteArray problemsJson(const QList<TableProblem> &problems)
{
    QJsonArray list;
    for (const TableProblem &p : problems)
        list.append(QJsonObject{{QStringLiteral("level"), levelId(p.level)},
                                {QStringLiteral("row"), p.row},
                                {QStringLiteral("VarName"), p.name},
                                {QStringLiteral("rule"), p.rule},
                                {QStringLiteral("text"), p.text}});
    return QJsonDocument(QJsonObject{{QStringLiteral("problems"), list}}).toJson(QJsonDocument::Indented);
}

QString countText(const QList<TableProblem> &problems)
{
    if (problems.isEmpty())
        return Tr::tr("变量表没有发现问题。");
    const qsizetype errors = problemsOfLevel(problems, TableProblem::Level::Error).size();
    return Tr::tr("变量表有 %1 个错误、%2 个警告。").arg(errors).arg(problems.size() - errors);
}

} // namespace

int runLint(const QStringList &args)
{
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("Write {\"problems\": [{\"level\": \"error\"|\"warning\", \"row\": N, \"VarName\": \"...\", "
                       "\"rule\": \"...\", \"text\": \"...\"}]} instead; rows count from 1 in table order."));
    CommandLine line(QStringLiteral("lint"), QString::fromUtf8(LintHelp));
    line.add(json);
    line.setPositional(1);
    std::unique_ptr<OpenedProject> project;
    if (const int early = parseWithProject(line, args, project); early != GoOn)
        return early;
    const QList<TableProblem> problems = checkTable(project->table);
    QString lines;
    for (const TableProblem &p : problems)
        lines += problemLine(p) + QLatin1Char('\n');
    if (!(line.isSet(json) ? writeOut(problemsJson(problems)) : printOut(lines)))
        return Unusable;
    printErr(countText(problems));
    if (hasErrors(problems))
        return Unusable;
    return problems.isEmpty() ? int(Done) : WarningsOnly;
}

int checkTableBeforeDownload(const VariableTable &table, bool strict)
{
    const QList<TableProblem> problems = checkTable(table);
    for (const TableProblem &p : problems)
        printErr(problemLine(p));
    if (strict && hasErrors(problems)) {
        printErr(Tr::tr("变量表有错误，按 --strict 的要求没有发送任何命令。"));
        return Unusable;
    }
    return GoOn;
}

} // namespace cli
