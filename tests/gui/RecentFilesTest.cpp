// What the program remembers between runs: the recent files in the file menu, the last port and the folders
// of the file dialogs; and the keys of the file commands and the download.
#include "RecentFiles.h"
#include "ControlLookup.h"
#include "LastUsed.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "ProgramSettings.h"
#include "ProjectDocument.h"
#include "ShownCaption.h"
#include "TestFiles.h"
#include "Utf8.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testfiles::dataFile;

class Remembered : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        ASSERT_TRUE(dir.isValid());
        state = std::make_unique<ProjectDocument>();
        w = std::make_unique<MainWindow>(*state);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A copy of a test project under name (sub-folders are made).
    QString project(const QString &name, const char *from = "mqtt_empty.cloudv2") const
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile::copy(dataFile(from), file);
        return file;
    }
    void open(const QString &file)
    {
        ModalUi::setNextFileName(file);
        control<QAction>(w, "NOpen")->trigger();
    }
    void saveAs(const QString &file)
    {
        ModalUi::setNextFileName(file);
        control<QAction>(w, "NSaveas")->trigger();
    }
    // The texts of the recent-file items the file menu shows, top to bottom.
    QStringList recentItems() const
    {
        QMenu *file = control<QMenu>(w, "N1");
        emit file->aboutToShow();
        QStringList texts;
        for (QAction *action : file->actions()) {
            if (action->objectName().startsWith(QStringLiteral("RecentFile")) && action->isVisible())
                texts << action->text();
        }
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectDocument> state;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(Remembered, RecentFilesAreNewestFirstWithoutTwinsAndOutliveTheWindow)
{
    EXPECT_TRUE(recentItems().isEmpty());
    const QString a = project(QStringLiteral("a.cloudv2"));
    const QString b = project(QStringLiteral("b&c.cloudv2"));
    open(a);
    open(b);
    saveAs(path(QStringLiteral("c.cloudv2")));
    open(a);
    EXPECT_EQ(RecentFiles::list(), (QStringList{a, path(QStringLiteral("c.cloudv2")), b}));
    EXPECT_EQ(recentItems(), (QStringList{u("&1 a.cloudv2"), u("&2 c.cloudv2"), u("&3 b&&c.cloudv2")}));

    // With the menu open, Alt and the number pick an entry.
    QMenu *file = control<QMenu>(w, "N1");
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    QTest::keyClick(file, Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(state->path(), path(QStringLiteral("c.cloudv2")));
    EXPECT_FALSE(file->isVisible());

    // New names a project without writing it: no entry. Another window (another run) shows the same list.
    ModalUi::setNextFileName(path(QStringLiteral("unwritten.cloudv2")));
    control<QAction>(w, "NNew")->trigger();
    w = std::make_unique<MainWindow>(*state);
    EXPECT_EQ(recentItems().size(), 3);

    // Two files of one name are told apart by their folders.
    const QString twin = project(QStringLiteral("sub/a.cloudv2"));
    open(twin);
    EXPECT_EQ(recentItems(), (QStringList{QStringLiteral("&1 ") + QDir::toNativeSeparators(twin), u("&2 c.cloudv2"),
                                          QStringLiteral("&3 ") + QDir::toNativeSeparators(a), u("&4 b&&c.cloudv2")}));
}

TEST_F(Remembered, AltDigitPicksARecentFileWhereAltClosesMenus)
{
    const QString a = project(QStringLiteral("a.cloudv2"));
    const QString b = project(QStringLiteral("b.cloudv2"));
    open(a);
    open(b);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *clientId = control<QLineEdit>(w, "EditClientIDMQTT");
    clientId->setFocus();
    const QString idBefore = clientId->text();
    // The Windows style closes an open menu on Alt alone.
    std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
    ASSERT_TRUE(windows);
    QMenu *file = control<QMenu>(w, "N1");
    file->setStyle(windows.get());
    file->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    // Keys go where the application sends them: to the open menu, else to the focused edit.
    const auto target = [] {
        QWidget *popup = QApplication::activePopupWidget();
        return popup ? popup : QApplication::focusWidget();
    };
    QTest::keyPress(target(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(target(), Qt::Key_2, Qt::AltModifier);
    QTest::keyRelease(target(), Qt::Key_Alt);
    EXPECT_EQ(state->path(), a);
    EXPECT_FALSE(file->isVisible());
    EXPECT_EQ(clientId->text(), idBefore);
    EXPECT_FALSE(w->isWindowModified());
    file->setStyle(nullptr);
}

TEST_F(Remembered, TheListKeepsTheEightNewest)
{
    QStringList opened;
    for (int i = 1; i <= 10; ++i) {
        opened.prepend(project(QStringLiteral("p%1.cloudv2").arg(i)));
        open(opened.first());
    }
    EXPECT_EQ(RecentFiles::list(), opened.mid(0, 8));
    const QStringList items = recentItems();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.first(), u("&1 p10.cloudv2"));
    EXPECT_EQ(items.last(), u("&8 p3.cloudv2"));

    // A settings file edited by hand: blanks and twins are dropped, and no more than eight are shown.
    ProgramSettings().setValue(QStringLiteral("recentFiles"), QStringList{QString(), opened[0], opened[0]} + opened);
    EXPECT_EQ(RecentFiles::list(), opened.mid(0, 8));
}

TEST_F(Remembered, ChoosingARecentFileOpensItAndAMissingOneIsRemoved)
{
    const QString kept = project(QStringLiteral("kept.cloudv2"), "tcp_three.cloudv2");
    const QString gone = project(QStringLiteral("gone.cloudv2"));
    open(kept);
    open(gone);
    ASSERT_TRUE(QFile::remove(gone));
    ModalUi::clearShown();

    emit control<QMenu>(w, "N1")->aboutToShow();
    control<QAction>(w, "RecentFile1")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(gone)));
    EXPECT_EQ(RecentFiles::list(), QStringList{kept});
    EXPECT_EQ(recentItems(), QStringList{u("&1 kept.cloudv2")});
    EXPECT_EQ(state->path(), gone); // the window keeps what it shows

    ModalUi::clearShown();
    control<QAction>(w, "RecentFile1")->trigger();
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(state->path(), kept);
    EXPECT_EQ(state->table().Count, 3);
    EXPECT_TRUE(ModalUi::fileDialogTitles().isEmpty());

    // A changed project is asked about first; Cancel keeps it.
    QTest::keyClicks(control<QLineEdit>(w, "EditAddrTCP"), QStringLiteral("x"));
    ModalUi::clearShown();
    ModalUi::setNextAnswer(ModalUi::Button::Cancel);
    control<QAction>(w, "RecentFile1")->trigger();
    EXPECT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), QStringLiteral("192.168.10.20x"));
    EXPECT_TRUE(w->isModified());
}

TEST_F(Remembered, DialogsStartWhereTheyWereLastUsedWhenThatFolderStillExists)
{
    const QString inA = project(QStringLiteral("A/p.cloudv2"));
    open(inA);
    ModalUi::clearShown();
    open(QString());
    ASSERT_EQ(ModalUi::fileDialogRuns().size(), 1);
    EXPECT_EQ(ModalUi::fileDialogRuns()[0].folder, path(QStringLiteral("A")));

    // Save As goes beside the project; the export remembers its own folder.
    saveAs(QString());
    EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("A")));
    QDir().mkpath(path(QStringLiteral("out")));
    ModalUi::setNextFileName(path(QStringLiteral("out/vars.xlsx")));
    control<QAction>(w, "NExport")->trigger();
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NExport")->trigger();
    EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("out")));

    // Folders that have gone since: no dialog starts in them.
    QDir(path(QStringLiteral("out"))).removeRecursively();
    QDir(path(QStringLiteral("A"))).removeRecursively();
    w = std::make_unique<MainWindow>(*state);
    ModalUi::clearShown();
    open(QString());
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NExport")->trigger();
    saveAs(QString());
    ASSERT_EQ(ModalUi::fileDialogRuns().size(), 3);
    for (const ModalUi::FileDialogRun &run : ModalUi::fileDialogRuns()) {
        SCOPED_TRACE(run.title.toStdString());
        EXPECT_TRUE(QFileInfo(run.folder).isDir()) << run.folder.toStdString();
    }
    // The project's own folder has gone: the save dialog starts in its nearest parent that exists.
    EXPECT_EQ(ModalUi::fileDialogRuns()[2].folder, dir.path());
}

TEST_F(Remembered, TheSheetDialogsRememberTheirFolderAndTheOpenDialogStartsBesideTheProject)
{
    // A project opened without the open dialog (from the command line): the first Open starts beside it.
    const QString inA = project(QStringLiteral("A/p.cloudv2"));
    ASSERT_TRUE(w->openProjectFile(inA));
    ModalUi::clearShown();
    open(QString());
    ASSERT_EQ(ModalUi::fileDialogRuns().size(), 1);
    EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("A")));

    // The sheet dialogs start beside the project, then where one of them was last used.
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NImportVariables")->trigger();
    EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("A")));
    QDir().mkpath(path(QStringLiteral("sheets")));
    ModalUi::setNextFileName(path(QStringLiteral("sheets/vars.csv")));
    control<QAction>(w, "NExportVariables")->trigger();
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("sheets/vars.csv"))));
    for (const char *action : {"NImportVariables", "NExportVariables"}) {
        ModalUi::setNextFileName(QString());
        control<QAction>(w, action)->trigger();
        EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("sheets"))) << action;
    }
    // And in the next run too.
    w = std::make_unique<MainWindow>(*state);
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NImportVariables")->trigger();
    EXPECT_EQ(ModalUi::fileDialogRuns().last().folder, path(QStringLiteral("sheets")));
}

TEST_F(Remembered, TheLastPortIsOfferedAtTheNextStart)
{
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxDownCom")->currentText(), QString());
    LastUsed::setPort(QStringLiteral("/dev/ttyUSB3"));
    MainWindow next(*state);
    EXPECT_EQ(control<QComboBox>(&next, "ComboBoxDownCom")->currentText(), QStringLiteral("/dev/ttyUSB3"));
}

TEST_F(Remembered, KeysReachTheFileCommandsAndTheDownload)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *dialog;
    } keys[] = {{Qt::Key_N, Qt::ControlModifier, "新建文件"},
                {Qt::Key_O, Qt::ControlModifier, "打开文件"},
                {Qt::Key_S, Qt::ControlModifier, "保存文件为"},
                {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "另存文件为"}};
    for (const auto &key : keys) {
        SCOPED_TRACE(key.dialog);
        ModalUi::clearShown();
        ModalUi::setNextFileName(QString());
        QTest::keyClick(w.get(), Qt::Key(key.key), key.modifiers);
        EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u(key.dialog)});
    }
    // F5 runs the download from either page: without an open port it says so.
    for (const int page : {0, 1}) {
        ModalUi::clearShown();
        control<QTabWidget>(w, "PageControl1")->setCurrentIndex(page);
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_EQ(ModalUi::shown().size(), 1) << page;
        EXPECT_EQ(ModalUi::shown()[0].text, u("请先打开串口！"));
    }
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}
