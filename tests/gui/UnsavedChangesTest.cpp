// Unsaved changes: what the user changes marks the project, and Close, New and Open ask before it can be lost.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "EditVariableDialog.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "ProjectFile.h"
#include "ShownCaption.h"
#include "TestFiles.h"
#include "Utf8.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using testfiles::dataFile;
using testfiles::fileBytes;

// The unsaved-changes question's text. The parameterized test expects it as the first dialog, and
// LoadsPages checks that it never appears.
const QString Question = u("当前项目已修改，是否保存？");

// Each kind of user edit the parameterized test makes. changeName indexes its names array by this
// enum's value, so both must keep the same order.
enum class Change {
    TypedSetting,
    ChosenProtocol,
    SwitchedRegistration,
    SteppedUploadPeriod,
    AddedVariable,
    EditedVariable,
    DeletedVariable
};
enum class Command { Close, New, Open };
// SaveFails answers Save as well, but only after the project's path has been turned into a folder.
enum class Answer { Save, Discard, Cancel, SaveFails };

const char *name(Command c)
{
    // Used only to label rounds in SCOPED_TRACE.
    return c == Command::Close ? "Close" : c == Command::New ? "New" : "Open";
}
const char *name(Answer a)
{
    switch (a) {
    case Answer::Save:
        return "Save";
    case Answer::Discard:
        return "Discard";
    case Answer::Cancel:
        return "Cancel";
    case Answer::SaveFails:
        break;
    }
    return "SaveFails";
}

class UnsavedChanges : public ::testing::TestWithParam<Change> {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        ASSERT_TRUE(dir.isValid());
        // Each test gets fresh copies. The project holds three variables, which AddedVariable (4
        // after) and DeletedVariable (2 after) rely on, and the other file holds the one variable
        // Open expects.
        ASSERT_TRUE(QFile::copy(dataFile("tcp_three.cloudv2"), project()));
        ASSERT_TRUE(QFile::copy(dataFile("cloud_one.cloudv2"), other()));
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString project() const { return path("project.cloudv2"); }
    QString other() const { return path("other.cloudv2"); }

    void startWindow()
    {
        // The old window goes before its ProjectDocument is replaced and a new window is built on
        // the new one.
        w.reset();
        ModalUi::setTestMode(true); // no answer or file name left over from the case before
        state = std::make_unique<ProjectDocument>();
        w = std::make_unique<MainWindow>(*state);
        ASSERT_TRUE(w->openProjectFile(project()));
        // Dialogs shown while opening are cleared, so a round counts only what its command shows.
        ModalUi::clearShown();
    }

    // Runs command; while the modal dialog is up, act works on it; a dialog left open is cancelled.
    void withDialog(QDialog *dialog, const std::function<void()> &command, const std::function<void()> &act)
    {
        // A zero-time single shot runs once events are processed, which happens inside the modal
        // loop that command starts. If the dialog never became visible, act is skipped. If act
        // leaves the dialog open, for example when OK is refused, it is rejected so command
        // returns and the test cannot hang. The dialog is the timer's context, so the call is
        // dropped if the dialog is deleted.
        QTimer::singleShot(0, dialog, [dialog, act] {
            if (!dialog->isVisible())
                return;
            act();
            if (dialog->isVisible())
                dialog->reject();
        });
        command();
    }

    void selectRow(int row)
    {
        auto *list = control<QTreeView>(w, "ListView1");
        // Makes the row current, which Modify and Delete act on.
        listlookup::setCurrentRow(list, row);
    }

    void make(Change change)
    {
        switch (change) {
        case Change::TypedSetting:
            QTest::keyClicks(control<QLineEdit>(w, "EditAddrTCP"), QStringLiteral(".cn"));
            break;
        case Change::ChosenProtocol:
            // One step down the protocol box, and the assert checks the step landed on index 2.
            QTest::keyClick(control<QComboBox>(w, "ComboBoxNetChOneNETProt"), Qt::Key_Down);
            ASSERT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), 2);
            break;
        case Change::SwitchedRegistration:
            control<QCheckBox>(w, "CheckBox1")->click();
            break;
        case Change::SteppedUploadPeriod:
            QTest::keyClick(control<QSpinBox>(w, "RzSpinEdit1"), Qt::Key_Down);
            break;
        case Change::AddedVariable: {
            auto *dialog = control<NewVariableDialog>(w, "FormNew");
            // The dialog object is found before it opens. ButtonNew then shows it modally, and act
            // fills it in and clicks OK.
            withDialog(
                dialog, [&] { control<QPushButton>(w, "ButtonNew")->click(); },
                [&] {
                    control<QLineEdit>(dialog, "EditPlcAddr")->setText(QStringLiteral("1"));
                    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("added"));
                    control<QPushButton>(dialog, "ButtonOk")->click();
                });
            // Three rows from the project plus the added one.
            ASSERT_EQ(state->table().Count, 4);
            break;
        }
        case Change::EditedVariable: {
            auto *dialog = control<EditVariableDialog>(w, "FormModify");
            selectRow(1);
            withDialog(
                dialog, [&] { control<QPushButton>(w, "ButtonModify")->click(); },
                [&] {
                    control<QLineEdit>(dialog, "EditVarName")->setText(QStringLiteral("renamed"));
                    control<QPushButton>(dialog, "ButtonOk")->click();
                });
            // Row 1 was made current before Modify, so its name is the one that changes.
            ASSERT_EQ(state->table().Entries[1].VarName.text(), QByteArray("renamed"));
            break;
        }
        case Change::DeletedVariable:
            selectRow(0);
            // Delete asks for confirmation first.
            ModalUi::setNextAnswer(ModalUi::Button::Yes); // the delete question
            control<QPushButton>(w, "ButtonDel")->click();
            ASSERT_EQ(state->table().Count, 2);
            break;
        }
    }

    // The bytes a save would write now.
    QByteArray projectNow() { return projectfile::toBytes(state->settings(), state->table()); }

    // Runs the command; for Close, whether the window let itself be closed.
    bool run(Command command)
    {
        switch (command) {
        case Command::Close:
            return w->close();
        case Command::New:
            ModalUi::setNextFileName(path("new.cloudv2"));
            control<QAction>(w, "NNew")->trigger();
            break;
        case Command::Open:
            ModalUi::setNextFileName(other());
            control<QAction>(w, "NOpen")->trigger();
            break;
        }
        return false;
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectDocument> state;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_P(UnsavedChanges, EveryCommandAndAnswerKeepsTheWorkOrTheChoice)
{
    // Read once, before any round. Each round copies the data file back over the project, so the
    // file starts equal to original every time.
    const QByteArray original = fileBytes(project());
    for (const Command command : {Command::Close, Command::New, Command::Open}) {
        for (const Answer answer : {Answer::Save, Answer::Discard, Answer::Cancel, Answer::SaveFails}) {
            SCOPED_TRACE(std::string(name(command)) + " / " + name(answer));
            // QFile::remove clears a file, and removeRecursively clears the folder a SaveFails
            // round leaves at the same path.
            QFile::remove(project());
            QDir(project()).removeRecursively();
            ASSERT_TRUE(QFile::copy(dataFile("tcp_three.cloudv2"), project()));
            // Removed so a New round can check that nothing is written at the new name.
            QFile::remove(path("new.cloudv2"));
            startWindow();
            ASSERT_FALSE(w->isModified());
            ASSERT_EQ(shownCaption(w.get()), project());

            make(GetParam());
            ASSERT_TRUE(w->isModified());
            EXPECT_EQ(shownCaption(w.get()), project() + QLatin1Char('*'));
            const QByteArray edited = projectNow();
            ASSERT_NE(edited, original);
            if (answer == Answer::SaveFails) {
                // The project's file has become a folder: the save cannot replace it.
                ASSERT_TRUE(QFile::remove(project()));
                ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("project.cloudv2")));
            }
            ModalUi::clearShown();
            // SaveFails answers Save too, and only the folder at the project's path makes that
            // save fail.
            ModalUi::setNextAnswer(answer == Answer::Discard  ? ModalUi::Button::Discard
                                   : answer == Answer::Cancel ? ModalUi::Button::Cancel
                                                              : ModalUi::Button::Save);
            const bool closed = run(command);

            ASSERT_GE(ModalUi::shown().size(), 1);
            EXPECT_EQ(ModalUi::shown()[0].text, Question);
            EXPECT_EQ(ModalUi::shown()[0].buttons, (QStringList{u("保存(&S)"), u("不保存(&N)"), u("取消")}));
            const bool goesOn = answer == Answer::Save || answer == Answer::Discard;
            // Only Close can report success, because run returns false for New and Open.
            EXPECT_EQ(closed, command == Command::Close && goesOn);
            // The file on disk: the edits after Save, untouched otherwise.
            if (answer == Answer::Save)
                EXPECT_EQ(fileBytes(project()), edited);
            else if (answer == Answer::SaveFails)
                EXPECT_TRUE(QFileInfo(project()).isDir());
            else
                EXPECT_EQ(fileBytes(project()), original);
            // A failed save says why (one message after the question) and nothing goes on.
            EXPECT_EQ(ModalUi::shown().size(), answer == Answer::SaveFails ? 2 : 1);
            // A file dialog runs only when the answer goes on and the command is New or Open.
            // Close never asks for a file, and a cancelled or failed save stops the command before
            // it would.
            EXPECT_EQ(ModalUi::fileDialogTitles().isEmpty(), !goesOn || command == Command::Close);

            if (!goesOn || command == Command::Close) {
                // The window still holds the edits, marked as changed unless they were saved.
                EXPECT_EQ(projectNow(), edited);
                EXPECT_EQ(state->path(), project());
                EXPECT_EQ(w->isModified(), answer != Answer::Save);
            } else if (command == Command::New) {
                // New keeps the project and only names it anew; nothing is written there yet.
                EXPECT_EQ(projectNow(), edited);
                EXPECT_EQ(state->path(), path("new.cloudv2"));
                EXPECT_FALSE(QFile::exists(path("new.cloudv2")));
                // After New, the window is marked as changed only when the edits were discarded.
                // After Save, the edits are already in the old project's file.
                EXPECT_EQ(w->isModified(), answer == Answer::Discard);
            } else {
                EXPECT_EQ(state->path(), other());
                // Open loaded the other file's one variable and left that file as it was.
                EXPECT_EQ(state->table().Count, 1);
                EXPECT_EQ(fileBytes(other()), fileBytes(dataFile("cloud_one.cloudv2")));
                EXPECT_FALSE(w->isModified());
                EXPECT_EQ(shownCaption(w.get()), other());
            }
        }
    }
}

// Gives each instance a readable name by indexing with the enum value, so the array must list the
// enumerators in declaration order.
std::string changeName(const ::testing::TestParamInfo<Change> &info)
{
    const char *names[] = {"TypedSetting",  "ChosenProtocol", "SwitchedRegistration", "SteppedUploadPeriod",
                           "AddedVariable", "EditedVariable", "DeletedVariable"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Changes, UnsavedChanges,
                         ::testing::Values(Change::TypedSetting, Change::ChosenProtocol, Change::SwitchedRegistration,
                                           Change::SteppedUploadPeriod, Change::AddedVariable, Change::EditedVariable,
                                           Change::DeletedVariable),
                         changeName);

// Reuses the fixture's copied files and helpers for tests that take no parameter.
class UnsavedChangesMisc : public UnsavedChanges {};

TEST_F(UnsavedChangesMisc, LoadsPagesAndThePortBoxAreNoChanges)
{
    // A new window shows the starting caption without the marker, and nothing asks.
    state = std::make_unique<ProjectDocument>();
    w = std::make_unique<MainWindow>(*state);
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(shownCaption(w.get()), u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置"));

    // Opening a file, switching tabs, typing a port name and choosing New must all leave the
    // window unmodified.
    ASSERT_TRUE(w->openProjectFile(project()));
    ModalUi::setNextFileName(other());
    control<QAction>(w, "NOpen")->trigger();
    control<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
    control<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    QTest::keyClicks(control<QComboBox>(w, "ComboBoxDownCom"), QStringLiteral("/dev/ttyS9"));
    ModalUi::setNextFileName(path("new.cloudv2"));
    control<QAction>(w, "NNew")->trigger();
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(shownCaption(w.get()), path("new.cloudv2"));
    for (const ModalUi::Shown &shown : ModalUi::shown())
        EXPECT_NE(shown.text, Question);

    // Cancelled variable dialogs change nothing either.
    auto *dialog = control<NewVariableDialog>(w, "FormNew");
    // act does nothing, so withDialog rejects the dialog as a cancel.
    withDialog(
        dialog, [&] { control<QPushButton>(w, "ButtonNew")->click(); }, [] {});
    EXPECT_FALSE(w->isModified());
    EXPECT_TRUE(w->close());
}

TEST_F(UnsavedChangesMisc, SaveWithoutAPathAsksForANameAndACancelledNameKeepsTheWindow)
{
    state = std::make_unique<ProjectDocument>();
    w = std::make_unique<MainWindow>(*state);
    // editTable changes the document outside the window, and the caption still gains the star.
    editTable(*state, [](VariableTable &table) { ++table.Count; }); // any change
    EXPECT_EQ(shownCaption(w.get()), u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置*"));

    ModalUi::setNextAnswer(ModalUi::Button::Save);
    // An empty file name stands for a cancelled name dialog. Close then fails, the window stays
    // modified, and no file is written.
    ModalUi::setNextFileName(QString());
    EXPECT_FALSE(w->close());
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u("保存文件为")});
    EXPECT_TRUE(w->isModified());
    // Only the two copied files exist, so nothing was saved.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("other.cloudv2"), QStringLiteral("project.cloudv2")}));

    ModalUi::clearShown();
    ModalUi::setNextAnswer(ModalUi::Button::Save);
    ModalUi::setNextFileName(path("named.cloudv2"));
    EXPECT_TRUE(w->close());
    EXPECT_EQ(fileBytes(path("named.cloudv2")).size(), 682 + 58); // an MQTT project with the one variable
    EXPECT_EQ(state->path(), path("named.cloudv2"));
    EXPECT_FALSE(w->isModified());
}

TEST_F(UnsavedChangesMisc, SavingClearsTheMarkAndAnUnansweredQuestionChangesNothing)
{
    startWindow();
    QLineEdit *port = control<QLineEdit>(w, "EditPortTCP");
    // Typing "0" after the port text makes 5020 once saved, so the opened project's port reads
    // 502.
    QTest::keyClicks(port, QStringLiteral("0"));
    ASSERT_TRUE(w->isModified());
    // Save goes to the opened path and asks for no file name.
    control<QAction>(w, "NSave")->trigger();
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(shownCaption(w.get()), project());
    EXPECT_EQ(state->settings().TcpBlock.Port.text(), QByteArray("5020"));
    EXPECT_TRUE(w->close());

    // Save As marks the copy as the saved project, too.
    startWindow();
    port = control<QLineEdit>(w, "EditPortTCP");
    QTest::keyClicks(port, QStringLiteral("1"));
    ModalUi::setNextFileName(path("copy.cloudv2"));
    control<QAction>(w, "NSaveas")->trigger();
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(shownCaption(w.get()), path("copy.cloudv2"));

    // A question nobody answers is a cancel: the window stays and keeps the edits.
    port->clear();
    // The port becomes "9" in the copy. No answer is queued, because startWindow reset test mode
    // and clearShown runs just below.
    QTest::keyClicks(port, QStringLiteral("9"));
    ModalUi::clearShown();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(w->isModified());
    EXPECT_EQ(port->text(), QStringLiteral("9"));
}

TEST_F(UnsavedChangesMisc, ABracketStarInTheFileNameIsShownAsItIs)
{
    // "[*]" is Qt's placeholder for the modified marker in window titles, so the caption must show
    // it literally, not as a marker.
    const QString odd = path("a[*]b.cloudv2");
    ASSERT_TRUE(QFile::copy(project(), odd));
    state = std::make_unique<ProjectDocument>();
    w = std::make_unique<MainWindow>(*state);
    ASSERT_TRUE(w->openProjectFile(odd));
    EXPECT_EQ(shownCaption(w.get()), odd);
    editTable(*state, [](VariableTable &table) { ++table.Count; }); // any change
    EXPECT_EQ(shownCaption(w.get()), odd + QLatin1Char('*'));
}
