/*
 * Checks the main window's language menu: its place before the N4 item, its two actions, and that
 * a choice is stored through QSettings for the next start, with a notice only when it differs from
 * the running language. QSettings is pointed at a temporary folder so stored choices do not carry
 * over between tests.
 */
#include "Language.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "ProjectDocument.h"
#include "Utf8.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class LanguageMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(settingsDir.isValid());
        // User-scope native settings go to the temporary folder, so no stored language exists at
        // the start of a test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        ModalUi::setTestMode(true);
        ModalUi::clearShown();
    }
    // Builds a window on the shared document and refreshes the menu and action pointers from it by
    // object name, so they always refer to the newest window.
    std::unique_ptr<MainWindow> makeWindow()
    {
        auto w = std::make_unique<MainWindow>(state);
        menu = w->findChild<QMenu *>(QStringLiteral("NLanguage"));
        chinese = w->findChild<QAction *>(QStringLiteral("NLanguageChinese"));
        english = w->findChild<QAction *>(QStringLiteral("NLanguageEnglish"));
        return w;
    }
    QTemporaryDir settingsDir;
    ProjectDocument state;
    QMenu *menu = nullptr;
    QAction *chinese = nullptr;
    QAction *english = nullptr;
};

TEST_F(LanguageMenuTest, StandsBeforeAboutWithBothLanguages)
{
    const auto w = makeWindow();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(chinese, nullptr);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(menu->title(), u("语言"));
    EXPECT_EQ(chinese->text(), u("中文"));
    EXPECT_EQ(english->text(), u("English"));
    const QList<QAction *> bar = w->menuBar()->actions();
    const qsizetype languageAt = bar.indexOf(menu->menuAction());
    ASSERT_GE(languageAt, 0);
    // The item right after the language menu on the menu bar is N4.
    EXPECT_EQ(bar.value(languageAt + 1), w->findChild<QAction *>(QStringLiteral("N4")));
    // Nothing stored: the running language is checked.
    EXPECT_TRUE(chinese->isChecked());
    EXPECT_FALSE(english->isChecked());
}

TEST_F(LanguageMenuTest, ChoiceIsStoredAndAppliesAtTheNextStart)
{
    const auto w = makeWindow();
    english->trigger();
    EXPECT_EQ(storedLanguageCode(), u("en"));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    // Choosing a language other than the running one shows exactly one notice.
    EXPECT_EQ(ModalUi::shown().at(0).text, u("界面语言将在下次启动程序时更改。"));
    EXPECT_TRUE(english->isChecked());
    // The window itself stays as it is until then.
    EXPECT_EQ(menu->title(), u("语言"));

    // Back to the running language: stored, nothing to announce.
    ModalUi::clearShown();
    // Choosing the running language again stores it without a notice.
    chinese->trigger();
    EXPECT_EQ(storedLanguageCode(), u("zh"));
    EXPECT_TRUE(ModalUi::shown().isEmpty());

    // A window of the next start shows the stored choice.
    storeLanguage(Language::English);
    const auto next = makeWindow();
    EXPECT_TRUE(english->isChecked());
}

} // namespace
