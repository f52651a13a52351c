// The window as a new user meets it, without a device: the PLC's serial boxes, the feedback of a command
// that starts, the keyboard (the menu bar, access letters, Esc), the search for the PLC's line, the reminder
// before a write, and where the window opens.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "DownloadPlan.h"
#include "LastUsed.h"
#include "LineScanWindow.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "ProgramSettings.h"
#include "TestEntries.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"
#include "VariablePage.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts from a table of two 4X variables and a freshly shown main window. The record of
// dialogs is cleared at both ends, so counts of shown dialogs only ever cover the test's own.
class WindowWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        setUpTable(state, [](VariableTable &table) {
            // Entry 0 is added and counted at once. Entry 1 is written into the free slot first
            // and counted only after its ReadWrite flag is set, so Count ends at 2 and row 1 is
            // the writable variable.
            table.Entries[table.Count++] = plcEntry("temp", "C", Reg4X, 0, DataInt16);
            table.Entries[table.Count] = plcEntry("level", "m", Reg4X, 1, DataInt16);
            table.Entries[table.Count++].ReadWrite = 1;
        });
        window = std::make_unique<MainWindow>(state);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override
    {
        // The window goes first, so anything recorded while it is destroyed is cleared with the
        // rest.
        window.reset();
        ModalUi::clearShown();
    }
    // Builds the download plan from the document's current settings and table, and returns the
    // first command that starts with AT+UARTCFG@, with its surrounding whitespace trimmed. With no
    // such command it returns an empty string, so a startsWith check fails and prints nothing
    // after the message.
    QString uartCommand() const
    {
        for (const DownloadCommand &c : buildDownloadPlan(state.settings(), state.table()).commands)
            if (c.bytes.startsWith("AT+UARTCFG@"))
                return QString::fromLatin1(c.bytes.trimmed());
        return {};
    }

    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(WindowWalkTest, ThePlcSerialBoxesAreChosenAndTheGatewayReceivesThem)
{
    control<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    // Before any pick, the serial line is sent as 9600 baud, 8 bits, check 0, stop 1.
    EXPECT_TRUE(uartCommand().startsWith(QStringLiteral("AT+UARTCFG@9600,8,0,1,"))) << uartCommand().toStdString();
    // Each box as a user picks an item: the project changes and the download sends the line chosen.
    const struct {
        const char *box;
        int index;
    } picks[] = {{"ComboBoxBaud", 1}, {"ComboBoxBits", 0}, {"ComboBoxCheck", 2}, {"ComboBoxStop", 1}};
    for (const auto &p : picks) {
        auto *box = control<QComboBox>(window, p.box);
        ASSERT_TRUE(box->isEnabled()) << p.box;
        ASSERT_FALSE(box->isEditable()) << p.box; // only the items: a typed text names no line
        box->setCurrentIndex(p.index);
        // Qt emits activated only for a user's choice and not for setCurrentIndex, so it is
        // emitted here by hand to make the box act as if a user picked the item.
        emit box->activated(p.index);
    }
    EXPECT_TRUE(window->isModified());
    // Traced from the picks: baud item 1 gives 19200, bits item 0 gives 7, check item 2 gives 2,
    // stop item 1 gives 2.
    EXPECT_TRUE(uartCommand().startsWith(QStringLiteral("AT+UARTCFG@19200,7,2,2,"))) << uartCommand().toStdString();
    // Stored as ever: the same word the file has always held.
    EXPECT_EQ(state.settings().SerialWord, serialword::pack(1, 0, 2, 1));
}

TEST_F(WindowWalkTest, ACommandThatStartsClearsWhatTheCommandBeforeSaid)
{
    control<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    auto *reply = control<QTextEdit>(window, "RichEdit1");
    auto *note = control<QLabel>(window, "LabelReplyNote");
    // Leaves a previous command's answer and note on screen, so the test can see whether the next
    // command clears them.
    reply->setPlainText(QStringLiteral("+CSQ: 23,99"));
    note->setText(u("信号强度：良好"));
    // The download starts (and is refused: no port is open); what the signal query said is gone.
    control<QPushButton>(window, "ButtonDownload")->click();
    EXPECT_TRUE(reply->toPlainText().isEmpty());
    EXPECT_TRUE(note->text().isEmpty());
    // The refusal is reported through ModalUi, which records the dialog instead of blocking.
    ASSERT_FALSE(ModalUi::shown().isEmpty());
}

TEST_F(WindowWalkTest, ANoteUnderTheReplyBoxMovesNothing)
{
    control<QTabWidget>(window, "PageControl1")->setCurrentIndex(1);
    QWidget *page = control<QWidget>(window, "TabSheet3");
    // Checked at the smallest size the layouts allow and at the opening size.
    for (const QSize size : {window->minimumSizeHint(), window->size()}) {
        window->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        // Lists each visible, named, non-Qt child of the page as its name, its position relative
        // to the page and its size. Comparing the joined text before and after shows any control
        // that moved or changed size, by name.
        const auto places = [page] {
            QStringList list;
            for (QWidget *w : page->findChildren<QWidget *>())
                // The note's own room shows a scroll bar for a long note: what lies around it stays.
                if (w->isVisible() && !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
                    w->objectName() != QLatin1String("LabelReplyNote"))
                    list << w->objectName() + QStringLiteral(" %1,%2 %3x%4")
                                                  .arg(w->mapTo(page, QPoint()).x())
                                                  .arg(w->mapTo(page, QPoint()).y())
                                                  .arg(w->width())
                                                  .arg(w->height());
            return list;
        };
        const std::string before = places().join(QLatin1Char('\n')).toStdString();
        control<QLabel>(window, "LabelReplyNote")
            ->setText(
                u("另一个命令正在执行，请等它结束后再发送。\n第二行\n第三行\n第四行\n第五行，比留给它的地方还长"));
        QApplication::processEvents();
        EXPECT_EQ(places().join(QLatin1Char('\n')).toStdString(), before);
        // Taking the note away must also leave every place as it was before the note.
        control<QLabel>(window, "LabelReplyNote")->clear();
        QApplication::processEvents();
        EXPECT_EQ(places().join(QLatin1Char('\n')).toStdString(), before);
    }
}

TEST_F(WindowWalkTest, F10AndAltAloneReachTheMenuBar)
{
    QMenuBar *bar = window->menuBar();
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).isEmpty());
    // Key events go to the active window, so F10 is only sent once the window is really active.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F10);
    QApplication::processEvents();
    EXPECT_EQ(bar->activeAction(), control<QMenu>(window, "N1")->menuAction());
    // One Esc goes to the open menu and one to the bar, so the bar's navigation is ended before
    // the window is destroyed.
    QTest::keyClick(control<QMenu>(window, "N1"), Qt::Key_Escape);
    QTest::keyClick(bar, Qt::Key_Escape);
    QApplication::processEvents();
    // Alt pressed and released alone, as desktop programs answer it.
    EXPECT_TRUE(bar->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr, bar));
}

TEST_F(WindowWalkTest, ItemsAddedToTheMenuAndTheSaveQuestionHaveAccessLetters)
{
    // QKeySequence::mnemonic returns an empty sequence when the text has no &-marked letter.
    for (const char *name : {"NImportVariables", "NExportVariables", "NRecords", "NReport"}) {
        const QString text = control<QAction>(window, name)->text();
        EXPECT_TRUE(QKeySequence::mnemonic(text) != QKeySequence()) << name << " " << text.toStdString();
    }
    // Access letters differ within the menu.
    QList<QKeySequence> letters;
    // Items without an access letter are skipped. Any letter already seen in this menu fails the
    // test.
    for (QAction *a : control<QMenu>(window, "N1")->actions()) {
        const QKeySequence m = QKeySequence::mnemonic(a->text());
        if (m.isEmpty())
            continue;
        EXPECT_FALSE(letters.contains(m)) << a->text().toStdString();
        letters << m;
    }
    // Changing the table gives the document unsaved changes, so closing asks first. The prepared
    // Cancel answer keeps the window open.
    editTable(state, [](VariableTable &t) { t.Count = 1; });
    ModalUi::setNextAnswer(ModalUi::Button::Cancel);
    EXPECT_FALSE(window->close());
    ASSERT_EQ(ModalUi::shown().size(), 1);
    // Only the first two captions of the recorded question are checked.
    for (const QString &caption : ModalUi::shown()[0].buttons.mid(0, 2))
        EXPECT_FALSE(QKeySequence::mnemonic(caption).isEmpty()) << caption.toStdString();
}

TEST_F(WindowWalkTest, EscClosesTheTrafficLog)
{
    control<QPushButton>(window, "ButtonTrafficLog")->click();
    auto *log = control<TrafficLogWindow>(window, "TrafficLogWindow");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(log));
    log->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(log));
    QTest::keyClick(log, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(log->isVisible());
}

TEST_F(WindowWalkTest, TheSearchForThePlcRemembersThePlcPortOnItsOwn)
{
    // EXPECT rather than ASSERT: gtest's ASSERT macros return void and cannot be used in a lambda
    // that returns a value.
    const auto openScan = [this] {
        control<QPushButton>(window, "ButtonScanPlc")->click();
        auto *scan = window->findChild<LineScanWindow *>();
        EXPECT_NE(scan, nullptr);
        return scan;
    };
    // The gateway's last port is set before any PLC port has been remembered.
    LastUsed::setPort(QStringLiteral("/dev/ttyGateway"));
    LineScanWindow *scan = openScan();
    ASSERT_NE(scan, nullptr);
    // No PLC port used yet: the gateway's to begin with.
    EXPECT_EQ(control<QLineEdit>(scan, "EditScanPort")->text(), QStringLiteral("/dev/ttyGateway"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(scan));
    // Its columns show whole, without scrolling sideways; the bar says what it measures.
    auto *found = control<QTreeWidget>(scan, "ListScanFound");
    for (int column = 0; column < found->columnCount(); ++column)
        EXPECT_GE(found->columnWidth(column), found->header()->sectionSizeHint(column)) << column;
    EXPECT_FALSE(found->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(control<QProgressBar>(scan, "ProgressScan")->accessibleName().isEmpty());

    // The scan runs against a port that does not exist. The test waits up to 10 s for it to stop,
    // then expects this port to be kept as the PLC's.
    control<QLineEdit>(scan, "EditScanPort")->setText(QStringLiteral("/dev/nonexistent-plc-port"));
    scan->start();
    ASSERT_TRUE(QTest::qWaitFor([scan] { return !scan->running(); }, 10000));
    scan->close();
    // Deleted so the next findChild cannot return this old window instead of the one opened again.
    delete scan;
    // The gateway's port opened since does not replace the PLC's.
    LastUsed::setPort(QStringLiteral("/dev/ttyGateway2"));
    scan = openScan();
    ASSERT_NE(scan, nullptr);
    EXPECT_EQ(control<QLineEdit>(scan, "EditScanPort")->text(), QStringLiteral("/dev/nonexistent-plc-port"));
}

TEST_F(WindowWalkTest, WritingFirstIsRemindedOfAsAWrite)
{
    control<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    auto *list = control<QTreeView>(window, "ListView1");
    // Row 1 is the entry whose ReadWrite flag SetUp sets.
    listlookup::setCurrentRow(list, 1); // the variable marked "读写"
    // Answering No to the reminder keeps anything from being written.
    ModalUi::setNextAnswer(ModalUi::Button::No);
    control<QAction>(window, "ActionWriteValue")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown()[0].title, u("写入PLC"));
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(u("现在写入吗？"))) << ModalUi::shown()[0].text.toStdString();
    EXPECT_FALSE(ModalUi::shown()[0].text.contains(u("读取")));
}

TEST_F(WindowWalkTest, TheWindowOpensInsideTheScreenAndARememberedPlaceIsBroughtBack)
{
    const QRect room = window->screen()->availableGeometry();
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    // Closed far off the screen's free area, larger than it: opened again inside it.
    window->move(room.right() + 400, room.bottom() + 300);
    window->resize(room.size() + QSize(500, 400));
    ASSERT_TRUE(window->close());
    // Closing must have stored the geometry, otherwise the reopened window would not test bringing
    // it back.
    ASSERT_FALSE(ProgramSettings().value(QStringLiteral("window/geometry")).toByteArray().isEmpty());
    window = std::make_unique<MainWindow>(state);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(window->frameGeometry()))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
        << "x" << window->frameGeometry().height();
}
