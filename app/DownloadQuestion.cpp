/*
 * Runs the table check before a download and turns its result into a question asked through
 * ModalUi, or into a plain yes when nothing is found.
 */
#include "DownloadQuestion.h"

#include "ModalUi.h"
#include "TableCheck.h"

#include <QCoreApplication>

namespace {

// The texts of this file are translated under the context "DownloadQuestion".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DownloadQuestion)
};

} // namespace

bool askBeforeDownload(QWidget *parent, const VariableTable &table)
{
    const QList<TableProblem> problems = checkTable(table);
    if (problems.isEmpty())
        return true;
    // Any error outweighs the warnings, which are then left out of the list.
    if (hasErrors(problems))
        return ModalUi::askToGoOn(parent, Tr::tr("变量表有以下错误，网关会读错或读不到这些变量："),
                                  problemTexts(problemsOfLevel(problems, TableProblem::Level::Error)),
                                  Tr::tr("仍然下载"), false);
    return ModalUi::askToGoOn(parent, Tr::tr("变量表有以下可能的问题，请确认后再下载："), problemTexts(problems),
                              Tr::tr("下载"), true);
}
