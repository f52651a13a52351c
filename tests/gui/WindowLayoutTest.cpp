// The window lays itself out: at the size it opens with and maximised, in Chinese and in English, every
// control lies inside the window, nothing covers another, no caption is cut, the variable list and the
// reply box take the extra room; every input control has a name a screen reader can say, and Tab walks the
// controls in the order they are seen.
#include "BatchDownloadWindow.h"
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "EditVariableDialog.h"
#include "Language.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "Screenshot.h"
#include "SeriesDialog.h"
#include "TestEntries.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"
#include "VariablePage.h"
#include "VariableTableModel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

std::string lines(const QStringList &texts)
{
    return texts.join(QLatin1Char('\n')).toStdString();
}

// The size the window takes when maximised on the screen the program was tried on.
constexpr QSize LargeSize(1380, 880);

QRect onWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The program's own controls: named by the window code (Qt's inner parts are named qt_... or not at all).
QList<QWidget *> ownControls(QWidget *root)
{
    QList<QWidget *> found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (w->window() == root)
            found << w;
    }
    return found;
}

// Controls lying outside the window's client area, or over one another (a container and what it holds
// aside), and captions, buttons and boxes smaller than their text.
QStringList arrangementFaults(QWidget *window)
{
    QStringList faults;
    const QRect client = window->rect();
    const QList<QWidget *> controls = ownControls(window);
    for (QWidget *c : controls) {
        const QRect r = onWindow(c);
        if (!client.contains(r))
            faults << nameOf(c) + QStringLiteral(" outside the window");
        for (QWidget *other : controls) {
            if (other <= c || c->isAncestorOf(other) || other->isAncestorOf(c))
                continue;
            if (r.intersects(onWindow(other)))
                faults << nameOf(c) + QStringLiteral(" over ") + nameOf(other);
        }
        const auto *label = qobject_cast<QLabel *>(c);
        const bool cutCheck = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                              qobject_cast<QAbstractButton *>(c) || qobject_cast<QComboBox *>(c);
        const QSize hint = c->sizeHint();
        if (cutCheck && (c->width() < hint.width() || c->height() < std::min(hint.height(), c->maximumHeight())))
            faults << nameOf(c) + QStringLiteral(" cut short");
    }
    return faults;
}

// Columns narrower than their caption, and a list that needs a horizontal scroll bar.
QStringList columnFaults(QTreeView *list)
{
    QStringList faults;
    for (int column = 0; column < list->model()->columnCount(); ++column) {
        if (list->columnWidth(column) < list->header()->sectionSizeHint(column))
            faults << listlookup::caption(list, column) + QStringLiteral(" cut short");
    }
    if (list->horizontalScrollBar()->isVisible())
        faults << QStringLiteral("horizontal scroll bar");
    return faults;
}

bool isInputRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

// The input controls in the accessibility tree under iface that have no name, and how many there are.
void walkInputs(QAccessibleInterface *iface, QStringList &unnamed, int &inputs)
{
    if (!iface || iface->state().invisible)
        return;
    if (isInputRole(iface->role())) {
        ++inputs;
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << nameOf(iface->object()) + QStringLiteral(" (role %1)").arg(int(iface->role()));
        // A list's rows and cells are its content, not controls of their own.
        if (iface->role() == QAccessible::List || iface->role() == QAccessible::Table ||
            iface->role() == QAccessible::Tree)
            return;
    }
    for (int i = 0; i < iface->childCount(); ++i)
        walkInputs(iface->child(i), unnamed, inputs);
}

// The widgets Tab visits inside root, in the order it visits them.
QList<QWidget *> tabOrder(QWidget *root)
{
    QList<QWidget *> order;
    QWidget *window = root->window();
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (root->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && !order.contains(w))
            order << w;
    }
    return order;
}

// Steps of the Tab key that go back against the reading order: to a control that lies above the one
// before it without lying to its right.
QStringList backwardSteps(const QList<QWidget *> &order)
{
    QStringList faults;
    constexpr int slack = 2;
    for (int i = 1; i < order.size(); ++i) {
        const QRect from = onWindow(order[i - 1]);
        const QRect to = onWindow(order[i]);
        const bool right = to.left() >= from.right() - slack;
        const bool below = to.top() >= from.bottom() - slack;
        if (!right && !below)
            faults << nameOf(order[i - 1]) + QStringLiteral(" -> ") + nameOf(order[i]);
    }
    return faults;
}

class WindowLayoutTest : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        ModalUi::setTestMode(true);
        ASSERT_TRUE(installLanguage(GetParam()));
        setUpTable(state, [](VariableTable &table) {
            for (int i = 0; i < 60; ++i)
                append(table, {.name = "Level", .unit = "m", .storeMode = 1, .period = "5"});
        });
        window = std::make_unique<MainWindow>(state);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents(); // the window fits itself to its frame once shown
    }
    void TearDown() override
    {
        window.reset();
        installLanguage(Language::Chinese);
    }
    void resizeTo(const QSize &size)
    {
        window->resize(size);
        QTest::qWait(50);
        QApplication::processEvents();
    }
    void showPage(int index)
    {
        control<QTabWidget>(window, "PageControl1")->setCurrentIndex(index);
        QApplication::processEvents();
    }

    QTemporaryDir dir;
    ProjectDocument state;
    std::unique_ptr<MainWindow> window;
};

std::string languageName(const ::testing::TestParamInfo<Language> &info)
{
    return info.param == Language::English ? "English" : "Chinese";
}

} // namespace

INSTANTIATE_TEST_SUITE_P(BothLanguages, WindowLayoutTest, ::testing::Values(Language::Chinese, Language::English),
                         languageName);

TEST_P(WindowLayoutTest, NothingOverlapsOrIsCutFromTheSmallestSizeToMaximised)
{
    // The smallest size the layouts allow is still a working window, and no more than the design's room.
    EXPECT_LE(window->minimumSizeHint().width(), 859);
    EXPECT_LE(window->centralWidget()->minimumSizeHint().height(), 660);
    for (const QSize size : {window->minimumSizeHint(), window->size(), LargeSize}) {
        resizeTo(size.expandedTo(window->minimumSizeHint()));
        for (int page : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << window->width() << "x" << window->height());
            showPage(page);
            EXPECT_EQ(lines(arrangementFaults(window.get())), "");
            saveScreenshot(window.get(),
                           QStringLiteral("%1-page%2-%3x%4")
                               .arg(GetParam() == Language::English ? QStringLiteral("en") : QStringLiteral("zh"))
                               .arg(page)
                               .arg(window->width())
                               .arg(window->height()));
        }
    }
}

TEST_P(WindowLayoutTest, TheOpeningSizeShowsEveryColumnWhole)
{
    // At least the form's size, as far as the screen allows (the window's frame included); larger where the
    // language's texts need it.
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize screen = window->screen()->availableGeometry().size() - frame;
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_GE(window->width(), std::min(859, screen.width()));
    EXPECT_GE(window->centralWidget()->height(), std::min(587, screen.height() - window->menuBar()->height()));
    // On a screen with room for it, the size the window asks for shows every column.
    resizeTo(window->sizeHint());
    showPage(0);
    EXPECT_EQ(lines(columnFaults(control<QTreeView>(window, "ListView1"))), "");
    resizeTo(LargeSize);
    EXPECT_EQ(lines(columnFaults(control<QTreeView>(window, "ListView1"))), "");
}

TEST_P(WindowLayoutTest, TheListAndTheReplyBoxTakeTheExtraRoom)
{

    showPage(0);
    auto *list = control<QTreeView>(window, "ListView1");
    auto *reply = control<QTextEdit>(window, "RichEdit1");
    const QSize listBefore = list->size();
    showPage(1);
    const QSize replyBefore = reply->size();
    const QStringList buttons = {"ButtonNew", "ButtonModify", "ButtonDel", "ButtonSeries"};

    const QSize grown = LargeSize - window->size();
    ASSERT_GT(grown.width(), 300);
    ASSERT_GT(grown.height(), 50);
    resizeTo(LargeSize);
    ASSERT_EQ(window->size(), LargeSize);
    showPage(0);
    const QWidget *page = control<QWidget>(window, "TabSheet1");
    // All the room the window gained went to the list; it fills nearly all the page, only the row of
    // buttons and the margins are left.
    EXPECT_EQ(list->size(), listBefore + grown);
    EXPECT_GT(list->height(), page->height() * 4 / 5);
    int previousRight = -1;
    for (const QString &name : buttons) {
        const QWidget *b = control<QWidget>(window, name.toLatin1().constData());
        SCOPED_TRACE(name.toStdString());
        // Under the list, in one row, in order, inside the page.
        EXPECT_GE(onWindow(b).top(), onWindow(list).bottom());
        EXPECT_EQ(onWindow(b).top(), onWindow(control<QWidget>(window, "ButtonNew")).top());
        EXPECT_GT(onWindow(b).left(), previousRight);
        EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(QRect(b->mapTo(page, QPoint()), b->size())));
        previousRight = onWindow(b).right();
    }
    // With 60 rows, the list shows as many as its height holds (more than 30 at this size).
    EXPECT_GE(list->viewport()->height() / list->visualRect(listlookup::cell(list, 0, 0)).height(), 30);

    showPage(1);
    EXPECT_EQ(reply->size(), replyBefore + grown);
}

TEST_P(WindowLayoutTest, EveryInputControlOnBothPagesHasAName)
{
    for (int page : {0, 1}) {
        showPage(page);
        // Each protocol's panel in turn: a hidden panel is not in the tree.
        for (int protocol : {0, 1, 2}) {
            control<QComboBox>(window, "ComboBoxNetChOneNETProt")->setCurrentIndex(protocol);
            QApplication::processEvents();
            SCOPED_TRACE(testing::Message() << "page " << page << ", protocol " << protocol);
            QStringList unnamed;
            int inputs = 0;
            walkInputs(QAccessible::queryAccessibleInterface(window.get()), unnamed, inputs);
            EXPECT_EQ(lines(unnamed), "");
            // The port box and the list or the settings' edits are really in the tree.
            EXPECT_GE(inputs, page == 0 ? 2 : 12);
        }
    }
    // The names are the labels' texts: what a sighted user reads in front of the control.
    control<QComboBox>(window, "ComboBoxNetChOneNETProt")->setCurrentIndex(0);
    const QString expected = GetParam() == Language::English ? QStringLiteral("MQTT password") : u("MQTT密码");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>(window, "EditPswMQTT"))->text(QAccessible::Name),
              expected);
}

TEST_P(WindowLayoutTest, TabFollowsTheOrderTheControlsAreSeenIn)
{
    for (const char *pageName : {"TabSheet1", "TabSheet3"}) {
        SCOPED_TRACE(pageName);
        showPage(QLatin1String(pageName) == QLatin1String("TabSheet1") ? 0 : 1);
        const QList<QWidget *> order = tabOrder(control<QWidget>(window, pageName));
        EXPECT_GE(order.size(), 5);
        EXPECT_EQ(lines(backwardSteps(order)), "");
    }
    // The port strip: the box, then its button.
    const QList<QWidget *> strip = tabOrder(control<QWidget>(window, "PortStrip"));
    ASSERT_EQ(strip.size(), 2);
    EXPECT_EQ(lines(backwardSteps(strip)), "");
}

TEST_P(WindowLayoutTest, TheDialogsAndWindowsLayThemselvesOutAndNameTheirInputs)
{
    control<QPushButton>(window, "ButtonBatchDownload")->click();
    control<QPushButton>(window, "ButtonTrafficLog")->click();
    auto *newDialog = window->findChild<NewVariableDialog *>();
    auto *seriesDialog = window->findChild<SeriesDialog *>();
    ASSERT_NE(newDialog, nullptr);
    ASSERT_NE(seriesDialog, nullptr);
    const QList<QWidget *> windows = {newDialog, seriesDialog, window->findChild<EditVariableDialog *>(),
                                      window->findChild<BatchDownloadWindow *>(),
                                      control<TrafficLogWindow>(window, "TrafficLogWindow")};
    for (QWidget *w : windows) {
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(nameOf(w).toStdString());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // A 32-bit type shows every control of the variable dialogs.
        if (auto *dataType = w->findChild<QComboBox *>(QStringLiteral("ComboBoxDataType"))) {
            w->findChild<QComboBox *>(QStringLiteral("ComboBoxRegType"))->setCurrentIndex(3);
            dataType->setCurrentIndex(4);
        }
        QApplication::processEvents();
        EXPECT_EQ(lines(arrangementFaults(w)), "");
        QStringList unnamed;
        int inputs = 0;
        walkInputs(QAccessible::queryAccessibleInterface(w), unnamed, inputs);
        EXPECT_EQ(lines(unnamed), "");
        EXPECT_GE(inputs, 1);
        saveScreenshot(w,
                       QStringLiteral("%1-%2").arg(
                           GetParam() == Language::English ? QStringLiteral("en") : QStringLiteral("zh"), nameOf(w)));
        w->hide();
    }
}

// The walk above must see a fault where there is one: a control without a name, and Tab going back up.
TEST(WindowLayoutChecks, FindUnnamedControlsAndBackwardSteps)
{
    QWidget page;
    auto *first = new QPushButton(QStringLiteral("first"), &page);
    auto *second = new QPushButton(QStringLiteral("second"), &page);
    auto *box = new QComboBox(&page);
    box->setEditable(true);
    first->setGeometry(10, 60, 80, 25);
    second->setGeometry(10, 10, 80, 25);
    box->setGeometry(10, 100, 80, 25);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QStringList unnamed;
    int inputs = 0;
    walkInputs(QAccessible::queryAccessibleInterface(&page), unnamed, inputs);
    EXPECT_EQ(inputs, 2); // the box and its text field
    EXPECT_EQ(unnamed.size(), 2);
    EXPECT_EQ(backwardSteps({first, second, box}).size(), 1);
    EXPECT_TRUE(backwardSteps({second, first, box}).isEmpty());
}

TEST_P(WindowLayoutTest, TheValueStandsBesideTheNameAndALongOneIsCutWithinItsColumn)
{
    showPage(0);
    auto *list = control<QTreeView>(window, "ListView1");
    constexpr int Value = VariableTableModel::ValueColumn;
    EXPECT_EQ(list->header()->visualIndex(Value), list->header()->visualIndex(VariableTableModel::NameColumn) + 1);
    const QString failure = u("异常码02：非法数据地址（站1，4X(D)100，一个很长很长的说明，说明它为什么读不到）");
    VariableTableModel *model = control<VariablePage>(window, "TabSheet1")->listModel();
    ReadoutLine failed, read;
    failed.error = failure;
    read.row = 1;
    read.value = QStringLiteral("123.46 C");
    model->setReading(0, failed);
    model->setReading(1, read);
    ASSERT_EQ(listlookup::text(list, 0, Value), failure);
    QApplication::processEvents();
    // The column keeps to a value's width: the long failure is elided ("…") rather than pushing the
    // columns after it out of sight.
    EXPECT_LT(list->columnWidth(Value), list->fontMetrics().horizontalAdvance(failure));
    EXPECT_GE(list->columnWidth(Value), list->fontMetrics().horizontalAdvance(QStringLiteral("123.46 C")));
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    resizeTo(window->sizeHint());
    EXPECT_EQ(lines(columnFaults(list)), "");
    // In sight without scrolling at the size the window opens with.
    EXPECT_LE(list->columnViewportPosition(Value) + list->columnWidth(Value), list->viewport()->width());
}

TEST_P(WindowLayoutTest, EveryListThatDropsDownAndTheMenuBarHaveANameForScreenReaders)
{
    // The main window and the dialogs it holds (the variable dialogs among them).
    QStringList unnamed;
    for (QComboBox *box : window->findChildren<QComboBox *>())
        if (box->view()->accessibleName().isEmpty())
            unnamed << nameOf(box);
    EXPECT_EQ(lines(unnamed), "");
    EXPECT_FALSE(window->menuBar()->accessibleName().isEmpty());
    // The name is the label's: what a sighted user reads in front of the box.
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxBaud")->view()->accessibleName(),
              GetParam() == Language::English ? QStringLiteral("Baud") : u("波特率"));
}
