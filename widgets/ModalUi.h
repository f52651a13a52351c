#pragma once
// Every message box and file dialog of the program goes through here. Tests switch on the test mode:
// nothing modal is shown, messages are recorded (title, text, icon), and file dialogs and questions
// take pre-set answers, so no test ever blocks on a modal window.
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

class QMessageBox;

class ModalUi {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Button { Ok, Cancel, Yes, No, Save, Discard };

    struct Shown {
        QString title;
        QString text;
        Icon icon = Icon::None;
        QStringList buttons; // the captions of a question's buttons, when they are not OK or Yes/No
    };

    // The plain message box with one OK button, titled with the application's title.
    static void showMessage(QWidget *parent, const QString &text);
    // A message box with its own title, an icon and one OK button.
    static void showBox(QWidget *parent, const QString &title, const QString &text, Icon icon);
    // The application's standard error box: the error's own text, the application's title, an error icon.
    static void showError(QWidget *parent, const QString &text);
    // A Yes/No question; returns Yes or No.
    static Button ask(QWidget *parent, const QString &title, const QString &text);
    // The question before changed work is closed or replaced, titled with the application's title, with the
    // buttons "保存", "不保存" and "取消"; returns Save, Discard or Cancel (also for Escape and the close box).
    static Button askSaveChanges(QWidget *parent, const QString &text);

    // The file dialogs start in folder, or in its nearest parent that exists (the home folder at worst).
    // An open dialog for an existing file; empty when cancelled.
    static QString openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter);
    // A save dialog; defaultSuffix is added to a name typed without one; empty when cancelled. proposedName,
    // when given, is the file name the dialog starts with.
    static QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                                const QString &defaultSuffix, bool confirmOverwrite,
                                const QString &proposedName = QString());

    // A question with a button for each of choices and "取消", titled with the application's title; returns
    // the index of the choice, or -1 for Cancel (also for Escape and the close box).
    static int choose(QWidget *parent, const QString &text, const QStringList &choices);
    // A list of problems in one message: text, then one problem a line. A long list is shown in part, with
    // every line in the box's details, so the box stays on the screen.
    static void showProblems(QWidget *parent, const QString &text, const QStringList &problems);
    // A list of problems shown as showProblems does, with a warning icon, as a question: a button goOn and
    // "取消"; true when goOn was clicked (Cancel, Escape and the close box give false). goOnIsDefault makes
    // Enter go on; otherwise Enter cancels. In the test mode the answer is the next queued one (Yes goes on).
    static bool askToGoOn(QWidget *parent, const QString &text, const QStringList &problems, const QString &goOn,
                          bool goOnIsDefault);

    // The title that plain message boxes carry.
    // Widens box so its title is not cut short by a short text (the title bar is only as wide as the box),
    // up to a width that still fits a small screen. Every box this class shows is fitted.
    static void fitTitle(QMessageBox &box);

    static QString applicationTitle();
    // Kept apart from the application's display name, which the platform would append to every window
    // title (the main window's caption must read exactly as it is set).
    static void setApplicationTitle(const QString &title);

    // --- test seam ---
    static void setTestMode(bool on);
    static bool testMode();
    // Queues the answer of the next file dialog; an empty name stands for Cancel.
    static void setNextFileName(const QString &name);
    // Queues the answer of the next question. A question without a queued answer gets No, or Cancel for
    // askSaveChanges, so an unexpected question in a test changes nothing.
    static void setNextAnswer(Button button);
    // Queues the answer of the next choose(): a choice's index, or -1 for Cancel (the answer without one).
    static void setNextChoice(int choice);
    // The messages shown since the last clear, oldest first.
    static const QList<Shown> &shown();
    static void clearShown();
    // The titles of the file dialogs run since the last clear, oldest first.
    static const QList<QString> &fileDialogTitles();
    // The settings of the file dialogs run since the last clear, oldest first (defaultSuffix empty for open).
    struct FileDialogRun {
        QString title, folder, filter, defaultSuffix;
        QString proposedName = {}; // of a save dialog
    };
    static const QList<FileDialogRun> &fileDialogRuns();
};
