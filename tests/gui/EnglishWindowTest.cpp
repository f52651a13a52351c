// The window, its pages, the variable dialogs and the common messages under the English translation: no text
// of the program's own shows a Chinese character, while the user's data stays as stored. And with the
// Chinese language every text is the program's own source text, exactly.
#include "BatchDownloadWindow.h"
#include "ControlLookup.h"
#include "DevicePanel.h"
#include "DocumentFixture.h"
#include "DownloadPlan.h"
#include "EditVariableDialog.h"
#include "Gbk.h"
#include "Language.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NewVariableDialog.h"
#include "SettingsFields.h"
#include "Utf8.h"
#include "VariableTableModel.h"
#include "WaitFor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Chinese characters and the CJK punctuation and full-width forms that come with Chinese text.
bool hasChinese(const QString &text)
{
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

QStringList withChinese(const QStringList &texts)
{
    QStringList found;
    for (const QString &t : texts)
        if (hasChinese(t))
            found << t;
    return found;
}

// Every caption, label, menu, header, item and tooltip of root and its children (the dialogs are children of
// the window). Edits, the reply box and the list's rows are left out: what they hold is the user's data.
QStringList ownTexts(QWidget *root)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    QStringList texts;
    for (QWidget *w : widgets) {
        if (w->isWindow())
            texts << w->windowTitle();
        texts << w->toolTip();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *menu = qobject_cast<QMenu *>(w))
            texts << menu->title();
        if (auto *box = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        if (auto *tree = qobject_cast<QTreeView *>(w); tree && tree->model())
            for (int i = 0; i < tree->model()->columnCount(); ++i)
                texts << tree->model()->headerData(i, Qt::Horizontal).toString();
        for (QAction *action : w->actions()) {
            // The language menu names each language in its own words, so a user who cannot read the
            // language shown still finds theirs.
            if (action->objectName() == QLatin1String("NLanguageChinese"))
                continue;
            texts << action->text() << action->toolTip();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Labels and check boxes that run into a control beside them, and buttons too narrow for their caption: a
// caption longer than the design's room.
QStringList overlappingCaptions(QWidget *root)
{
    QStringList found;
    for (QWidget *caption : root->findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QPushButton *>(caption); button && button->sizeHint().width() > button->width())
            found << button->objectName() + QStringLiteral(" cut short");
        if (!qobject_cast<QLabel *>(caption) && !qobject_cast<QCheckBox *>(caption))
            continue;
        // The room the text takes, not the design's box around it (some boxes touch their control).
        const QRect taken(caption->pos(),
                          QSize(std::min(caption->width(), caption->sizeHint().width()), caption->height()));
        const QWidget *parent = caption->parentWidget();
        for (QWidget *other : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != caption && !other->isHidden() && !other->isWindow() && !qobject_cast<QLabel *>(other) &&
                taken.intersects(other->geometry()))
                found << caption->objectName() + QStringLiteral(" over ") + other->objectName();
        }
    }
    return found;
}

TVariableRecord entry(const QString &name, unsigned reg, unsigned type, const QString &unit, bool flags)
{
    TVariableRecord e{};
    e.setStationAddress(1);
    e.setRegisterType(reg);
    e.setDataType(type);
    e.setRegisterAddress(100);
    e.setWordOrder(1);
    e.VarName.setText(gbk::encode(name));
    e.VarUnit.setText(gbk::encode(unit));
    e.Period.setText("5");
    e.ReadWrite = flags;
    e.SafeConfig = flags;
    e.StoreMode = flags;
    return e;
}

class EnglishWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The language menu stores its choice: never in the user's own settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        ModalUi::setTestMode(true);
        ASSERT_TRUE(installLanguage(Language::English));
        state = std::make_unique<ProjectDocument>();
        window = std::make_unique<MainWindow>(*state);
    }
    void TearDown() override
    {
        window.reset();
        installLanguage(Language::Chinese);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Runs what should show exactly one message and returns it as "title | text" (and " | buttons" when it has
    // its own).
    QString messageOf(const std::function<void()> &trigger)
    {
        ModalUi::clearShown();
        trigger();
        dialogRuns << ModalUi::fileDialogRuns();
        EXPECT_EQ(ModalUi::shown().size(), 1);
        if (ModalUi::shown().isEmpty())
            return {};
        const ModalUi::Shown &shown = ModalUi::shown().constLast();
        QString message = shown.title + QStringLiteral(" | ") + shown.text;
        if (!shown.buttons.isEmpty())
            message += QStringLiteral(" | ") + shown.buttons.join(QLatin1Char('/'));
        return message;
    }

    void trigger(const char *action) { control<QAction>(window, action)->trigger(); }
    void click(QWidget *root, const char *button) { control<QPushButton>(root, button)->click(); }

    QTemporaryDir dir;
    std::unique_ptr<ProjectDocument> state;
    std::unique_ptr<MainWindow> window;
    QList<ModalUi::FileDialogRun> dialogRuns; // of every messageOf()
};

TEST_F(EnglishWindowTest, WindowPagesAndDialogsShowNoChinese)
{
    click(window.get(), "ButtonBatchDownload"); // the batch window is the main window's child while it is open
    ASSERT_NE(window->findChild<BatchDownloadWindow *>(), nullptr);
    click(window.get(), "ButtonTrafficLog");
    const QStringList texts = ownTexts(window.get());
    EXPECT_TRUE(withChinese(texts).isEmpty()) << withChinese(texts).join(QLatin1Char('\n')).toStdString();
    // No English caption runs into the control beside it where the Chinese one does not (how wide a text is
    // depends on the fonts present, so the Chinese window is the measure).
    // Measured as shown, where the layouts have placed every control.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QStringList overlaps = overlappingCaptions(window.get());
    installLanguage(Language::Chinese);
    const auto chineseWindow = std::make_unique<MainWindow>(*state);
    chineseWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chineseWindow.get()));
    for (const QString &chinese : overlappingCaptions(chineseWindow.get()))
        overlaps.removeAll(chinese);
    ASSERT_TRUE(installLanguage(Language::English));
    EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(QLatin1Char('\n')).toStdString();
    // The translation is really there: a few texts as they read in English.
    EXPECT_TRUE(texts.contains(QStringLiteral("Variables")));
    EXPECT_TRUE(texts.contains(QStringLiteral("New Variable")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Open port")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Batch Download")));
    EXPECT_TRUE(texts.contains(QStringLiteral("New Series")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Traffic Log")));
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxNetChOneNETProt")->currentText(), QStringLiteral("MQTT"));
    // The serial boxes' texts travel to the device: they stay as they are.
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxBaud")->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxCheck")->currentText(), QStringLiteral("NONE"));
}

// The rows of a file a user made: the program's texts in English, the name, unit and period as stored.
TEST_F(EnglishWindowTest, ListRowsTranslateTheProgramsTextsOnly)
{
    editTable(*state, [](VariableTable &table) {
        table.Entries[0] = entry(QStringLiteral("Temp1"), Reg4X, DataInt32, u("摄氏度"), true);
        table.Entries[1] = entry(u("压力"), Reg3X, DataFloat, u("千帕"), false);
        table.Entries[2] = entry(QStringLiteral("Run"), Reg0X, DataBit, QString(), false);
        table.Count = 3;
    });
    ModalUi::setNextFileName(path("mine.cloudv2"));
    trigger("NSaveas");
    ASSERT_TRUE(ModalUi::shown().isEmpty()) << ModalUi::shown().constFirst().text.toStdString();
    setUpTable(*state, [](VariableTable &table) { table.Count = 0; });
    ModalUi::setNextFileName(path("mine.cloudv2"));
    trigger("NOpen");
    ASSERT_TRUE(ModalUi::shown().isEmpty()) << ModalUi::shown().constFirst().text.toStdString();

    auto *list = control<QTreeView>(window, "ListView1");
    ASSERT_EQ(listlookup::rowCount(list), 3);
    const struct {
        QString name, unit;
        QStringList shown; // every column but the name and the unit (the PLC's value is empty until read)
    } rows[] = {
        {QStringLiteral("Temp1"),
         u("摄氏度"),
         {"1", "Signed 32-bit", "4X(D)100", "0", "Low word first", "Read/write", "On", "Stored", "5 min", ""}},
        {u("压力"),
         u("千帕"),
         {"1", "Float", "3X(D)100", "0", "Low word first", "Read only", "Off", "Not stored", "", ""}},
        {QStringLiteral("Run"),
         QString(),
         {"1", "Bit", "0X(M)100", "0", "NULL", "Read only", "Off", "Not stored", "", ""}},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        QStringList shown = listlookup::rowTexts(list, r);
        EXPECT_EQ(shown.takeAt(VariableTableModel::UnitColumn), rows[r].unit);
        EXPECT_EQ(shown.takeAt(VariableTableModel::NameColumn), rows[r].name);
        EXPECT_EQ(shown, rows[r].shown);
    }
    EXPECT_TRUE(withChinese(ownTexts(window.get())).isEmpty());
}

TEST_F(EnglishWindowTest, MessagesOfTheWindowAndTheDialogsShowNoChinese)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QFile shortFile(path("short.cloudv2"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("abc");
    shortFile.close();
    auto *portBox = control<QComboBox>(window, "ComboBoxDownCom");
    auto *newDialog = control<NewVariableDialog>(window, "FormNew");
    auto *editDialog = control<EditVariableDialog>(window, "FormModify");
    setUpTable(*state, [](VariableTable &table) {
        table.Entries[0] = entry(QStringLiteral("A1"), Reg4X, DataInt16, QString(), false);
        table.Entries[1] = entry(QStringLiteral("B2"), Reg4X, DataInt16, QString(), false);
        table.Count = 2;
    });
    const auto inNewDialog = [&](const QString &station, const QString &address, const QString &name) {
        newDialog->prepare(state->table());
        control<QLineEdit>(newDialog, "EditPlcAddr")->setText(station);
        control<QLineEdit>(newDialog, "EditAddr")->setText(address);
        control<QLineEdit>(newDialog, "EditVarName")->setText(name);
        click(newDialog, "ButtonOk");
    };

    const struct {
        const char *what;
        std::function<void()> trigger;
        QString expected; // empty: any text without Chinese
    } cases[] = {
        {"about", [&] { trigger("N4"); }, {}},
        {"missing project",
         [&] {
             ModalUi::setNextFileName(path("none.cloudv2"));
             trigger("NOpen");
         },
         {}},
        {"short project",
         [&] {
             ModalUi::setNextFileName(path("short.cloudv2"));
             trigger("NOpen");
         },
         {}},
        {"save into no folder",
         [&] {
             ModalUi::setNextFileName(path("no/x.cloudv2"));
             trigger("NSaveas");
         },
         {}},
        {"export into no folder",
         [&] {
             ModalUi::setNextFileName(path("no/x.xlsx"));
             trigger("NExport");
         },
         {}},
        {"export into a folder name",
         [&] {
             ModalUi::setNextFileName(path("folder"));
             trigger("excel2");
         },
         {}},
        {"export",
         [&] {
             ModalUi::setNextFileName(path("cloud.xlsx"));
             trigger("NExport");
         },
         QStringLiteral("Cloud Gateway Configuration | Cloud file exported!")},
        {"no port", [&] { click(window.get(), "ButtonOpen"); },
         QStringLiteral("Cloud Gateway Configuration | Please choose a serial port first!")},
        {"port closed", [&] { click(window.get(), "Button1"); },
         QStringLiteral("Cloud Gateway Configuration | Please open the serial port first!")},
        {"query on a closed port", [&] { click(window.get(), "ButtonReadVer"); }, {}},
        {"download on a closed port", [&] { click(window.get(), "ButtonDownload"); }, {}},
        {"port missing",
         [&] {
             portBox->setEditText(path("no-such-port"));
             click(window.get(), "ButtonOpen");
             // The port is opened on the device session's thread; its answer comes back through the loop.
             const auto *panel = window->findChild<DevicePanel *>();
             EXPECT_TRUE(waitUntil([panel] { return !panel->isBusy(); }));
         },
         {}},
        {"empty name", [&] { inNewDialog("1", "0", QString()); },
         QStringLiteral("Invalid variable name! | The variable name must not be empty. Please correct it!")},
        {"address too large", [&] { inNewDialog("1", "70000", "C3"); }, {}},
        {"station too large", [&] { inNewDialog("300", "0", "C3"); }, {}},
        {"station not a number", [&] { inNewDialog("x", "0", "C3"); }, {}},
        {"name taken",
         [&] {
             editDialog->prepare(state->table(), 0);
             control<QLineEdit>(editDialog, "EditVarName")->setText(QStringLiteral("B2"));
             click(editDialog, "ButtonOk");
         },
         {}},
        {"table full",
         [&] {
             setUpTable(*state, [](VariableTable &table) { table.Count = VariableTable::MaxVariables; });
             click(window.get(), "ButtonNew");
             setUpTable(*state, [](VariableTable &table) { table.Count = 2; });
         },
         {}},
        {"language", [&] { trigger("NLanguageChinese"); }, {}},
        {"batch download without ports",
         [&] {
             click(window.get(), "ButtonBatchDownload");
             click(window->findChild<BatchDownloadWindow *>(), "ButtonBatchStart");
         },
         QStringLiteral("Cannot start the batch download | Tick the ports to download to, or choose a device sheet.")},
        {"unsaved changes",
         [&] {
             editTable(*state, [](VariableTable &table) { ++table.Count; });
             trigger("NNew");
         },
         QStringLiteral(
             "Cloud Gateway Configuration | The project has been changed. Save it? | &Save/Do&n't Save/Cancel")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = messageOf(c.trigger);
        EXPECT_FALSE(hasChinese(message)) << message.toStdString();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(message, c.expected);
        }
    }
    EXPECT_EQ(dialogRuns.size(), 6);
    for (const ModalUi::FileDialogRun &run : dialogRuns) {
        EXPECT_FALSE(hasChinese(run.title)) << run.title.toStdString();
        EXPECT_FALSE(hasChinese(run.filter)) << run.filter.toStdString();
    }
}

// What the download refuses reaches the user as the window's message and cloudcfg-cli's.
TEST_F(EnglishWindowTest, DownloadRefusalsShowNoChinese)
{
    ProjectState project;
    project.Settings = initialSettings();
    project.Table.Entries[0] = entry(u("温度,1"), Reg4X, DataInt16, QString(), false);
    project.Table.Count = 1;
    QStringList refusals;
    refusals << buildDownloadPlan(project.Settings, project.Table).refusal;
    project.Table.Entries[0].setRegisterType(6);
    refusals << buildDownloadPlan(project.Settings, project.Table).refusal;
    project.Settings.CloudProtocol = 7;
    refusals << buildDownloadPlan(project.Settings, project.Table).refusal;
    project.Settings.CloudProtocol = ProtocolTcp;
    project.Table.Count = 0;
    project.Settings.TcpBlock.Addr.setText("a,b");
    refusals << buildDownloadPlan(project.Settings, project.Table).refusal;
    ASSERT_EQ(refusals.size(), 4);
    for (const QString &refusal : refusals) {
        EXPECT_FALSE(refusal.isEmpty());
        // The variable's name is the user's: it is quoted as stored, everything around it is English.
        QString own = refusal;
        own.remove(u("温度"));
        EXPECT_FALSE(hasChinese(own)) << refusal.toStdString();
    }
    EXPECT_EQ(refusals.at(0), u("The name of variable 1 \"温度,1\" contains a comma (commas separate the fields of a "
                                "command). Please correct it before downloading!"));
}

// The Chinese texts are the sources themselves: after English was in use, going back to Chinese gives a
// window whose every text equals the one built with no translation at all.
TEST(ChineseWindowTest, TextsAreTheSourcesExactly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    ModalUi::setTestMode(true);
    const auto textsOfANewWindow = [] {
        ProjectDocument state;
        MainWindow window(state);
        return ownTexts(&window) << ModalUi::applicationTitle();
    };
    const QStringList sources = textsOfANewWindow();
    ASSERT_TRUE(installLanguage(Language::English));
    const QStringList english = textsOfANewWindow();
    installLanguage(Language::Chinese);
    const QStringList chinese = textsOfANewWindow();

    EXPECT_NE(english, sources);
    EXPECT_EQ(chinese, sources);
    EXPECT_TRUE(sources.contains(u("通讯设置及下载")));
    EXPECT_TRUE(sources.contains(u("云网关配置")));
    // The caption, perhaps with the marker of unsaved changes.
    EXPECT_TRUE(std::any_of(sources.begin(), sources.end(), [](const QString &text) {
        return text.startsWith(u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置"));
    }));
}

} // namespace
