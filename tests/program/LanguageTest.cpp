/*
 * Tests how the program picks and applies its interface language. chooseLanguage ranks a
 * command-line choice above a stored code, and the stored code above the system locale.
 * takeLanguageOption pulls --lang and its value out of the argument list. storeLanguage and
 * storedLanguageCode keep the code in the program's settings file. installLanguage loads the
 * translations that QCoreApplication::translate and aboutText then use, so those checks read
 * whatever was installed last. The settings tests point QSettings' user scope at a temporary
 * folder before the first read.
 */
#include "Language.h"
#include "AboutText.h"
#include "Version.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Shorthand for UTF-8 literals, since many expected texts are Chinese.
QString u(const char *s)
{
    return QString::fromUtf8(s);
}

constexpr auto zh = Language::Chinese;
constexpr auto en = Language::English;

// stored is the raw code found in the settings. A code chooseLanguage does not take is passed over
// and the locale decides: "fr" gives English under en_US and Chinese under zh_CN, and "EN" in
// capitals gives Chinese under C.
struct ChoiceCase {
    std::optional<Language> commandLine;
    const char *stored;
    const char *locale;
    Language expected;
};

// The command line beats the stored choice, which beats the locale; a locale gives English unless it is
// Chinese or C/POSIX.
const ChoiceCase ChoiceCases[] = {
    {std::nullopt, "", "zh_CN", zh},
    {std::nullopt, "", "zh_TW", zh},
    {std::nullopt, "", "C", zh},
    {std::nullopt, "", "POSIX", zh},
    {std::nullopt, "", "en_US", en},
    {std::nullopt, "", "de_DE", en},
    {std::nullopt, "", "ja_JP", en},
    {std::nullopt, "en", "zh_CN", en},
    {std::nullopt, "zh", "en_US", zh},
    {std::nullopt, "fr", "en_US", en},
    {std::nullopt, "fr", "zh_CN", zh},
    {std::nullopt, "EN", "C", zh},
    {en, "", "zh_CN", en},
    {en, "zh", "zh_CN", en},
    {zh, "en", "en_US", zh},
    {zh, "", "de_DE", zh},
};

TEST(Language, ChoiceFollowsCommandLineThenStoredChoiceThenLocale)
{
    // A loop rather than a parameterised test; the streamed message names the failing case, and a
    // missing command-line choice prints as -1.
    for (const ChoiceCase &c : ChoiceCases) {
        EXPECT_EQ(chooseLanguage(c.commandLine, QString::fromLatin1(c.stored), QLocale(QString::fromLatin1(c.locale))),
                  c.expected)
            << "flag " << (c.commandLine ? int(*c.commandLine) : -1) << ", stored \"" << c.stored << "\", locale "
            << c.locale;
    }
}

// language is the choice found in the arguments, error says whether a message is expected, and
// left is what the list should hold afterwards.
struct OptionCase {
    QStringList args;
    std::optional<Language> language;
    bool error;
    QStringList left;
};

TEST(Language, OptionIsTakenOutOfTheArguments)
{
    const QString lang = QStringLiteral("--lang");
    const OptionCase cases[] = {
        {{"show", "a.cloudv2"}, std::nullopt, false, {"show", "a.cloudv2"}},
        {{lang, "en", "show", "a.cloudv2"}, en, false, {"show", "a.cloudv2"}},
        {{"show", "a.cloudv2", lang, "zh"}, zh, false, {"show", "a.cloudv2"}},
        {{"--lang=en", "ports"}, en, false, {"ports"}},
        {{lang, "fr", "ports"}, std::nullopt, true, {"ports"}},
        {{"--lang=", "ports"}, std::nullopt, true, {"ports"}},
        {{"ports", lang}, std::nullopt, true, {"ports"}},
        // After "--" an argument is a name, even one that reads like the option.
        {{"show", "--", lang, "en"}, std::nullopt, false, {"show", "--", lang, "en"}},
    };
    for (const OptionCase &c : cases) {
        // The cases are copied because takeLanguageOption edits the list in place. The option and
        // its value are removed even when the value is refused: "--lang fr ports" leaves only
        // "ports".
        QStringList args = c.args;
        const LanguageOption option = takeLanguageOption(args);
        EXPECT_EQ(option.language, c.language) << c.args.join(u(" ")).toStdString();
        // error() returns a message; an empty one means the option was absent or valid.
        EXPECT_EQ(!option.error().isEmpty(), c.error) << c.args.join(u(" ")).toStdString();
        EXPECT_EQ(args, c.left) << c.args.join(u(" ")).toStdString();
    }
}

TEST(Language, StoredChoiceIsRemembered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both formats are redirected before any QSettings is made, so the first read below finds
    // nothing stored and every write lands in the temporary folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(storedLanguageCode(), QString());
    storeLanguage(en);
    EXPECT_EQ(storedLanguageCode(), u("en"));
    storeLanguage(zh);
    EXPECT_EQ(storedLanguageCode(), u("zh"));
    // Beside everything else the program keeps, in the one settings file.
    EXPECT_EQ(QSettings(dir.filePath(u("cloudcfg/cloudcfg.ini")), QSettings::IniFormat).value(u("language")), u("zh"));
}

#ifdef Q_OS_UNIX
// A choice an earlier version kept alone in cloudcfg.conf is moved into cloudcfg.ini once; the old file goes
// when nothing else is left in it.
TEST(Language, AnEarlierChoiceIsMovedIntoTheProgramSettingsOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    const QString earlier = dir.filePath(u("cloudcfg/cloudcfg.conf"));
    {
        // Closing this scope destroys the QSettings, which writes the value to disk before the
        // file's existence is checked.
        QSettings old(earlier, QSettings::IniFormat);
        old.setValue(u("language"), u("en"));
    }
    ASSERT_TRUE(QFile::exists(earlier));

    // Reading the stored code moves it: afterwards the old file is gone and the ini file holds
    // "en".
    EXPECT_EQ(storedLanguageCode(), u("en"));
    EXPECT_FALSE(QFile::exists(earlier));
    EXPECT_EQ(QSettings(dir.filePath(u("cloudcfg/cloudcfg.ini")), QSettings::IniFormat).value(u("language")), u("en"));

    // Once moved, the program's own choice rules.
    storeLanguage(zh);
    // The new choice is read from the ini file; the moved value does not come back.
    EXPECT_EQ(storedLanguageCode(), u("zh"));
}
#endif

// English translates the program's texts; Chinese keeps them and brings Qt's own dialogs' texts in Chinese.
TEST(Language, InstalledTranslationsChangeWhatTheUserReads)
{
    // Each call replaces the installed translations, so the checks that follow see only the
    // language just installed.
    ASSERT_TRUE(installLanguage(en));
    EXPECT_EQ(installedLanguage(), en);
    EXPECT_EQ(QCoreApplication::translate("LanguageMenu", "语言"), u("Language"));
    // The about text's form differs by language, not only its words; the version number comes from
    // CloudcfgVersion in both.
    EXPECT_EQ(aboutText(), u("Version %1 (20210610)").arg(QLatin1String(CloudcfgVersion)));
    // Qt's own texts are looked up under Qt's contexts, such as QPlatformTheme and QFileDialog;
    // English keeps Qt's source text.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u("Cancel"));

    ASSERT_TRUE(installLanguage(zh));
    EXPECT_EQ(installedLanguage(), zh);
    EXPECT_EQ(QCoreApplication::translate("LanguageMenu", "语言"), u("语言"));
    EXPECT_EQ(aboutText(), u("版本V%1 20210610").arg(QLatin1String(CloudcfgVersion)));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u("取消"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), u("查找范围："));
}

} // namespace
