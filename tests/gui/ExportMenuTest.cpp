// The export command from the main window's menus, answered through the modal seam and read back with
// openpyxl.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "ProjectFile.h"
#include "TestEntries.h"
#include "Utf8.h"
#include "WorkbookReader.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a window over a project holding two variables and a temporary folder for the
// workbook. File names and messages go through ModalUi's test mode instead of real dialogs.
class ExportMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        // The table is filled before the window is built, so the window starts from these two
        // rows.
        setUpTable(*state, [](VariableTable &table) {
            append(table, {.name = "温度",
                           .unit = "℃",
                           .dataType = DataInt16,
                           .decimals = 1,
                           .readWrite = 1,
                           .storeMode = 1,
                           .period = "5"});
            append(table, {.name = "Run", .dataType = DataBit});
        });
        window = std::make_unique<MainWindow>(*state);
    }

    // Finds the menu item by object name and returns null when the window has none.
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    // Initialised where it is declared, so it exists before SetUp. It is declared before window,
    // so the window, which refers to it, is destroyed first.
    std::unique_ptr<ProjectDocument> state = std::make_unique<ProjectDocument>();
    std::unique_ptr<MainWindow> window;
    QTemporaryDir dir;
};

// The parameter is the object name of the menu item to trigger.
class ExportMenuItem : public ExportMenu, public ::testing::WithParamInterface<const char *> {};

} // namespace

TEST_P(ExportMenuItem, WritesTheTableAndSaysSo)
{
    QAction *item = action(GetParam());
    ASSERT_NE(item, nullptr);
    // Edited on the settings page before exporting; the check below expects the edit in the
    // project's settings.
    control<QLineEdit>(window, "EditPortMQTT")->setText(QStringLiteral("1999"));
    const QString path = dir.filePath(QStringLiteral("cloud.xlsx"));
    ModalUi::setNextFileName(path);
    item->trigger();

    // One file dialog with this title, then exactly one message.
    EXPECT_EQ(ModalUi::fileDialogTitles(), QList<QString>{u("导出云文件")});
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).text, u("云文件导出成功！"));
    // The edit of the settings page went into the project as it was made.
    EXPECT_EQ(state->settings().MqttBlock.Port.text(), QByteArray("1999"));

    const ReadWorkbook book = readWorkbook(path);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    // Row 1 holds the headers and rows 2 and 3 the two variables, ten columns each.
    EXPECT_EQ(book.maxRow, 3);
    EXPECT_EQ(book.text(1, 1), u("变量名称"));
    EXPECT_EQ(book.rowTexts(2), QStringList({u("温度"), u("℃"), u("float32"), u("可读可写"), u("不启用"), u("存储"),
                                             u("5分钟"), QString(), QString(), QString()}));
    EXPECT_EQ(book.rowTexts(3), QStringList({u("Run"), QString(), u("bool"), u("只读"), u("不启用"), u("不存储"),
                                             QString(), QString(), QString(), QString()}));
}

// Both menu items must produce the same export.
INSTANTIATE_TEST_SUITE_P(BothItems, ExportMenuItem, ::testing::Values("NExport", "excel2"));

TEST_F(ExportMenu, CancelDoesNothing)
{
    control<QLineEdit>(window, "EditPortMQTT")->setText(QStringLiteral("1999"));
    const QByteArray before = projectfile::toBytes(state->settings(), state->table());
    const bool modifiedBefore = state->isModified();
    // An empty file name is how the test mode answers a cancelled file dialog.
    ModalUi::setNextFileName(QString());
    action("NExport")->trigger();
    EXPECT_EQ(ModalUi::fileDialogTitles().size(), 1);
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(projectfile::toBytes(state->settings(), state->table()), before);
    EXPECT_EQ(state->isModified(), modifiedBefore);
    // The temporary folder stays empty, so no file was written.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(ExportMenu, ReplacesAnExistingWorkbookWithoutAsking)
{
    const QString path = dir.filePath(QStringLiteral("cloud.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ModalUi::setNextFileName(path);
    action("excel2")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1); // no question, only the result
    EXPECT_EQ(ModalUi::shown().at(0).text, u("云文件导出成功！"));
    // Run in row 3 shows that the three old bytes were replaced by a real workbook.
    EXPECT_EQ(readWorkbook(path).text(3, 1), u("Run"));
}

TEST_F(ExportMenu, FailureShowsWhyInsteadOfSuccess)
{
    // The folder does not exist, so the export cannot create the file.
    const QString path = dir.filePath(QStringLiteral("missing/cloud.xlsx"));
    ModalUi::setNextFileName(path);
    action("NExport")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    const QString text = ModalUi::shown().at(0).text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("不存在"))) << text.toStdString();
    EXPECT_FALSE(text.contains(u("成功")));
    EXPECT_FALSE(text.contains(QStringLiteral("Excel")));
    EXPECT_FALSE(QFileInfo::exists(path));
}
