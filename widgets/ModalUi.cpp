/*
 * Routes every message box and file dialog through one process-wide state. In normal mode each
 * call builds a QMessageBox or QFileDialog and runs it modally. In test mode the same call records
 * what would have been shown and takes its answer from queues filled beforehand by setNextAnswer,
 * setNextChoice and setNextFileName. Each queue is consumed oldest first, and an empty queue
 * yields the cancelling answer. setTestMode resets the whole state, so a test calls it first.
 */
#include "ModalUi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace {

// The state behind the test seam. seam() creates its single instance on first use, and every
// function here reads and writes it.
struct SeamState {
    bool testMode = false;
    QList<QString> nextFileNames;
    QList<ModalUi::Button> nextAnswers;
    QList<int> nextChoices;
    QList<ModalUi::Shown> shown;
    QList<QString> dialogTitles;
    QList<ModalUi::FileDialogRun> dialogRuns;
    QString applicationTitle; // empty: the program's name in the language installed
};

SeamState &seam()
{
    static SeamState s;
    return s;
}

// A file dialog given a folder that does not exist opens somewhere else with the folder's name as the file
// name: start in the nearest folder that exists instead (the home folder at worst).
QString existingFolder(const QString &folder)
{
    if (folder.isEmpty())
        return folder; // the dialog's own choice
    // Relative folders are taken against the working directory, and cleanPath removes "." and ".."
    // so the upward walk ends. Example: /home/u/missing/sub tries /home/u/missing, then /home/u,
    // the first that is a directory.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo(path).isDir()) {
        const QString up = QFileInfo(path).path();
        // A root's parent path is the root itself, so reaching it without finding a folder falls
        // back to the home folder.
        if (up == path)
            return QDir::homePath();
        path = up;
    }
    return path;
}

// Icon::None, and any value outside the enum, falls through to NoIcon.
QMessageBox::Icon toQt(ModalUi::Icon icon)
{
    switch (icon) {
    case ModalUi::Icon::Information:
        return QMessageBox::Information;
    case ModalUi::Icon::Warning:
        return QMessageBox::Warning;
    case ModalUi::Icon::Error:
        return QMessageBox::Critical;
    case ModalUi::Icon::Question:
        return QMessageBox::Question;
    case ModalUi::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The title is recorded even when no answer is queued. An empty queue gives an empty name, which
// the callers return as Cancel.
QString takeFileName(const QString &title)
{
    seam().dialogTitles.append(title);
    return seam().nextFileNames.isEmpty() ? QString() : seam().nextFileNames.takeFirst();
}

} // namespace

QString ModalUi::applicationTitle()
{
    // The title is translated at each call, so it follows the translator installed at that moment.
    if (seam().applicationTitle.isEmpty())
        return QCoreApplication::translate("ModalUi", "云网关配置");
    return seam().applicationTitle;
}

void ModalUi::setApplicationTitle(const QString &title)
{
    seam().applicationTitle = title;
}

void ModalUi::fitTitle(QMessageBox &box)
{
    // The title bar's font is the window system's; the application font is a close measure. Room is left for
    // the window's icon and buttons on the title bar.
    constexpr int TitleBarRoom = 140;
    constexpr int MostWidth = 640;
    // Only a grid layout can take the spacer; with any other layout the box is left unchanged.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    // Example: a title 300 px wide gives a spacer of 440 px, while one 600 px wide is capped at
    // 640.
    const int width = std::min(box.fontMetrics().horizontalAdvance(box.windowTitle()) + TitleBarRoom, MostWidth);
    // A zero-height spacer on a new bottom row, spanning every column, raises the box's minimum
    // width without adding height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void ModalUi::showBox(QWidget *parent, const QString &title, const QString &text, Icon icon)
{
    // The test record carries no button captions: the single OK button is implied.
    if (seam().testMode) {
        seam().shown.append({title, text, icon, {}});
        return;
    }
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

void ModalUi::showMessage(QWidget *parent, const QString &text)
{
    showBox(parent, applicationTitle(), text, Icon::None);
}

void ModalUi::showError(QWidget *parent, const QString &text)
{
    showBox(parent, applicationTitle(), text, Icon::Error);
}

ModalUi::Button ModalUi::ask(QWidget *parent, const QString &title, const QString &text)
{
    if (seam().testMode) {
        seam().shown.append({title, text, Icon::Question, {}});
        // An unqueued answer is No, so a question a test did not expect leads to nothing being
        // done.
        return seam().nextAnswers.isEmpty() ? Button::No : seam().nextAnswers.takeFirst();
    }
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    fitTitle(box);
    return box.exec() == QMessageBox::Yes ? Button::Yes : Button::No;
}

ModalUi::Button ModalUi::askSaveChanges(QWidget *parent, const QString &text)
{
    // With access letters: the question comes often, and the keyboard answers it.
    const QStringList captions = {QCoreApplication::translate("ModalUi", "保存(&S)"),
                                  QCoreApplication::translate("ModalUi", "不保存(&N)"),
                                  QCoreApplication::translate("ModalUi", "取消")};
    if (seam().testMode) {
        seam().shown.append({applicationTitle(), text, Icon::Question, captions});
        // The queued answer is returned as it is, so a test may queue any Button. Without one the
        // answer is Cancel.
        return seam().nextAnswers.isEmpty() ? Button::Cancel : seam().nextAnswers.takeFirst();
    }
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, parent);
    // The roles let the style order the buttons. The result is found by comparing clickedButton(),
    // because exec() returns no button code for buttons added this way.
    QPushButton *save = box.addButton(captions.at(0), QMessageBox::AcceptRole);
    QPushButton *discard = box.addButton(captions.at(1), QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(captions.at(2), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    // Escape and the close box click cancel, so those cases reach the final return.
    box.setEscapeButton(cancel);
    fitTitle(box);
    box.exec();
    if (box.clickedButton() == save)
        return Button::Save;
    if (box.clickedButton() == discard)
        return Button::Discard;
    return Button::Cancel;
}

int ModalUi::choose(QWidget *parent, const QString &text, const QStringList &choices)
{
    if (seam().testMode) {
        seam().shown.append({applicationTitle(), text, Icon::Question, {}});
        // The queued index is returned unchecked, even if it lies outside the range of choices.
        return seam().nextChoices.isEmpty() ? -1 : seam().nextChoices.takeFirst();
    }
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons << box.addButton(choice, QMessageBox::AcceptRole);
    // cancel is not in buttons, so indexOf gives -1 for it.
    QAbstractButton *cancel = box.addButton(QCoreApplication::translate("ModalUi", "取消"), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    fitTitle(box);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

namespace {

// A box listing problems: text, then one problem a line; a long list in part, every line in the details.
void fillProblemsBox(QMessageBox &box, const QString &text, const QStringList &problems)
{
    // Example: 25 problems show their first 20 lines, then a line with the count 25, and all 25 go
    // into the details.
    constexpr int ShownLines = 20;
    if (problems.size() <= ShownLines) {
        box.setText(text + QLatin1Char('\n') + problems.join(QLatin1Char('\n')));
        return;
    }
    box.setText(
        text + QLatin1Char('\n') + problems.mid(0, ShownLines).join(QLatin1Char('\n')) +
        QCoreApplication::translate("ModalUi", "\n……共 %1 个问题，全部问题见“详细信息”。").arg(problems.size()));
    box.setDetailedText(problems.join(QLatin1Char('\n')));
}

} // namespace

void ModalUi::showProblems(QWidget *parent, const QString &text, const QStringList &problems)
{
    // The test record joins every problem whatever the length, so tests see the full list rather
    // than the shortened text.
    if (seam().testMode) {
        seam().shown.append(
            {applicationTitle(), text + QLatin1Char('\n') + problems.join(QLatin1Char('\n')), Icon::Warning, {}});
        return;
    }
    QMessageBox box(QMessageBox::Warning, applicationTitle(), QString(), QMessageBox::Ok, parent);
    fillProblemsBox(box, text, problems);
    fitTitle(box);
    box.exec();
}

bool ModalUi::askToGoOn(QWidget *parent, const QString &text, const QStringList &problems, const QString &goOn,
                        bool goOnIsDefault)
{
    const QString cancelCaption = QCoreApplication::translate("ModalUi", "取消");
    if (seam().testMode) {
        seam().shown.append({applicationTitle(),
                             text + QLatin1Char('\n') + problems.join(QLatin1Char('\n')),
                             Icon::Warning,
                             {goOn, cancelCaption}});
        // Only a queued Yes goes on. Any other answer, or an empty queue, counts as cancel.
        return !seam().nextAnswers.isEmpty() && seam().nextAnswers.takeFirst() == Button::Yes;
    }
    QMessageBox box(QMessageBox::Warning, applicationTitle(), QString(), QMessageBox::NoButton, parent);
    fillProblemsBox(box, text, problems);
    QPushButton *goOnButton = box.addButton(goOn, QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(goOnIsDefault ? goOnButton : cancel);
    box.setEscapeButton(cancel);
    fitTitle(box);
    box.exec();
    return box.clickedButton() == goOnButton;
}

QString ModalUi::openFileName(QWidget *parent, const QString &title, const QString &wantedFolder, const QString &filter)
{
    // The folder is resolved before the test branch, so fileDialogRuns() records the folder the
    // dialog would really open in.
    const QString folder = existingFolder(wantedFolder);
    if (seam().testMode) {
        seam().dialogRuns.append({title, folder, filter, QString(), QString()});
        return takeFileName(title);
    }
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog and an empty selection both give an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString ModalUi::saveFileName(QWidget *parent, const QString &title, const QString &wantedFolder, const QString &filter,
                              const QString &defaultSuffix, bool confirmOverwrite, const QString &proposedName)
{
    const QString folder = existingFolder(wantedFolder);
    if (seam().testMode) {
        seam().dialogRuns.append({title, folder, filter, defaultSuffix, proposedName});
        return takeFileName(title);
    }
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    // The option is the inverse of the flag: confirmOverwrite true clears DontConfirmOverwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void ModalUi::setTestMode(bool on)
{
    // The whole state is reset, including queues, records and applicationTitle, whether test mode
    // is switched on or off.
    seam() = SeamState{};
    seam().testMode = on;
}

bool ModalUi::testMode()
{
    return seam().testMode;
}
void ModalUi::setNextFileName(const QString &name)
{
    seam().nextFileNames.append(name);
}
void ModalUi::setNextAnswer(Button button)
{
    seam().nextAnswers.append(button);
}
void ModalUi::setNextChoice(int choice)
{
    seam().nextChoices.append(choice);
}
const QList<ModalUi::Shown> &ModalUi::shown()
{
    return seam().shown;
}
void ModalUi::clearShown()
{
    // The queued answers and the mode survive. Only the records are emptied.
    seam().shown.clear();
    seam().dialogTitles.clear();
    seam().dialogRuns.clear();
}
const QList<QString> &ModalUi::fileDialogTitles()
{
    return seam().dialogTitles;
}
const QList<ModalUi::FileDialogRun> &ModalUi::fileDialogRuns()
{
    return seam().dialogRuns;
}
