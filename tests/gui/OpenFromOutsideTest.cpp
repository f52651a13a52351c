// Opening a project from outside the window: a file named at start and a file dropped on the window.
#include "ControlLookup.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "ProjectDocument.h"
#include "RecentFiles.h"
#include "ShownCaption.h"
#include "StartOptions.h"
#include "TestFiles.h"
#include "Utf8.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testfiles::dataFile;

// The caption shown when no project file is open; the failed starts below expect it.
const QString Caption = u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置");

// Each test gets its own temporary folder, a new document and a window on that document, with
// ModalUi in test mode so messages and answers can be checked and scripted.
class OpenFromOutside : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode lets the tests read each message from ModalUi::shown() and set the next answer
        // in advance.
        ModalUi::setTestMode(true);
        ASSERT_TRUE(dir.isValid());
        state = std::make_unique<ProjectDocument>();
        // MainWindow takes the document by reference, so state has to exist first.
        w = std::make_unique<MainWindow>(*state);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Drags urls over the window and drops them there; returns whether the window took the drag.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &enter);
        // A refused drag-enter stops here and sends no drop, so the result reports only whether
        // the enter was accepted.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &dropped);
        // The file is opened once the drop has ended.
        QCoreApplication::processEvents();
        // Reports whether the window accepted the drop itself, which can still be true when
        // opening is then cancelled.
        return dropped.isAccepted();
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectDocument> state;
    // Declared after state, so the window is destroyed before the document it refers to.
    std::unique_ptr<MainWindow> w;
};

// The project file that "cloudcfg ARGS..." opens at start.
QString startupProjectPath(const QStringList &arguments)
{
    StartOptions options;
    // Every argument list used here is expected to give nullopt from applyStartOptions; the
    // project path is returned either way.
    EXPECT_EQ(applyStartOptions(arguments, options), std::nullopt);
    return options.projectFile;
}

} // namespace

// The program name alone gives no file, an absolute path is kept as given, and a relative one is
// made absolute against the current folder.
TEST_F(OpenFromOutside, TheFileArgumentIsTakenAsAnAbsolutePath)
{
    EXPECT_EQ(startupProjectPath({QStringLiteral("cloudcfg")}), QString());
    EXPECT_EQ(startupProjectPath({QStringLiteral("cloudcfg"), dataFile("tcp_three.cloudv2")}),
              dataFile("tcp_three.cloudv2"));
    EXPECT_EQ(startupProjectPath({QStringLiteral("cloudcfg"), QStringLiteral("sub/p.cloudv2")}),
              QDir::current().absoluteFilePath(QStringLiteral("sub/p.cloudv2")));
    // Options are no file.
    EXPECT_EQ(startupProjectPath({QStringLiteral("cloudcfg"), QStringLiteral("--lang"), QStringLiteral("zh"),
                                  QStringLiteral("a.cloudv2")}),
              QDir::current().absoluteFilePath(QStringLiteral("a.cloudv2")));
}

TEST_F(OpenFromOutside, StartWithAGoodDamagedOrMissingFile)
{
    const QString good = dataFile("tcp_three.cloudv2");
    ASSERT_TRUE(w->openProjectFile(startupProjectPath({QStringLiteral("cloudcfg"), good})));
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(state->path(), good);
    EXPECT_EQ(shownCaption(w.get()), good);
    // The file holds three rows, and its TCP address reaches the TCP address edit.
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 3);
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), u("192.168.10.20"));
    EXPECT_FALSE(w->isModified());
    // A good open puts the file at the head of the recent list.
    EXPECT_EQ(RecentFiles::list(), QStringList{good});

    QFile damaged(path("damaged.cloudv2"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Four hundred bytes is too little to hold a whole project.
    damaged.write(QByteArray(400, '\1')); // an MQTT block cut short
    damaged.close();
    // Damaged and missing files must fail the same way: one message naming the file's native path,
    // and the window left as if no file had been given.
    for (const QString &file : {path("damaged.cloudv2"), path("missing.cloudv2")}) {
        SCOPED_TRACE(file.toStdString());
        ProjectDocument fresh;
        // A new document and window for each file keep the earlier good open out of these
        // empty-window checks.
        MainWindow window(fresh);
        ModalUi::clearShown();
        EXPECT_FALSE(window.openProjectFile(startupProjectPath({QStringLiteral("cloudcfg"), file})));
        ASSERT_EQ(ModalUi::shown().size(), 1);
        EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(file)));
        // An empty window, as without a file.
        EXPECT_TRUE(fresh.path().isEmpty());
        EXPECT_EQ(fresh.table().Count, 0);
        EXPECT_EQ(shownCaption(&window), Caption);
        EXPECT_EQ(listlookup::rowCount(control<QTreeView>(&window, "ListView1")), 0);
        EXPECT_FALSE(window.isModified());
        // A failed open leaves the recent list as the good open left it.
        EXPECT_EQ(RecentFiles::list(), QStringList{good});
    }
}

TEST_F(OpenFromOutside, ADroppedProjectFileOpens)
{
    const QString file = dataFile("cloud_one.cloudv2");
    // Only local project files are taken; among several files, the first project file.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(path("notes.txt"))}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/p.cloudv2"))}));
    EXPECT_TRUE(state->path().isEmpty());

    // notes.txt is never created; it is skipped because it is not a project file, and the second
    // URL opens.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(path("notes.txt")), QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(state->path(), file);
    EXPECT_EQ(shownCaption(w.get()), file);
    EXPECT_EQ(state->table().Count, 1);
}

TEST_F(OpenFromOutside, ADropOnAChangedProjectAsksFirst)
{
    const QString first = dataFile("tcp_three.cloudv2");
    ASSERT_TRUE(w->openProjectFile(first));
    // Typing into the edit marks the project as changed, which makes the next drop ask first.
    QTest::keyClicks(control<QLineEdit>(w, "EditAddrTCP"), QStringLiteral("x"));

    ModalUi::setNextAnswer(ModalUi::Button::Cancel);
    // The drop is still accepted when the question is answered with Cancel; only the open is
    // abandoned.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(dataFile("cloud_one.cloudv2"))}));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown()[0].text, u("当前项目已修改，是否保存？"));
    EXPECT_EQ(state->path(), first);
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), u("192.168.10.20x"));
    EXPECT_TRUE(w->isModified());

    // Discard drops the typed change, so the dropped file replaces the project without any save
    // dialog.
    ModalUi::setNextAnswer(ModalUi::Button::Discard);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(dataFile("cloud_one.cloudv2"))}));
    EXPECT_EQ(state->path(), dataFile("cloud_one.cloudv2"));
    EXPECT_FALSE(w->isModified());
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{}); // the drop needs no dialog
}
