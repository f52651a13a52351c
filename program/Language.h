#pragma once
// The language of the program's texts and how a program chooses it at start. Chinese is the language the
// texts are written in; English comes from the embedded translation. Only what the user reads changes: the
// texts the device receives and the project file stores are never translated.
#include <QString>
#include <QStringList>
#include <optional>

class QLocale;

enum class Language { Chinese, English };

// "zh" or "en", as on the command line and in the settings; nothing for any other text.
std::optional<Language> languageFromCode(const QString &code);
QString languageCode(Language language);

// The language a program starts in: the command line's choice, else the choice remembered from the window
// (an unknown stored code counts as none), else the system locale's: English unless the locale's language is
// Chinese, or the locale is C/POSIX (where Chinese, the program's own language, stays).
Language chooseLanguage(std::optional<Language> commandLine, const QString &storedCode, const QLocale &system);

// The choice made in the window's language menu, shared by cloudcfg and cloudcfg-cli (in ProgramSettings; a
// choice an earlier version kept in cloudcfg.conf is moved there when first read); empty when none was made.
QString storedLanguageCode();
void storeLanguage(Language language);

// The option "--lang zh|en" (or "--lang=zh|en") taken out of a program's arguments. Scanning stops at "--".
struct LanguageOption {
    bool given = false;
    QString value;                    // as given
    std::optional<Language> language; // set when the value is a known code

    // The problem with the option in the language installed now (so call it once the chosen language is
    // installed); empty when the option is right or absent.
    QString error() const;
};
LanguageOption takeLanguageOption(QStringList &args);

// Chooses from the command line's option, the stored choice and the system locale, and installs the result.
Language startInLanguage(const LanguageOption &option);

// Loads the program's translation and Qt's own (for its dialogs and buttons) into the application object,
// which must exist. Returns false when a translation could not be loaded; the program then goes on with the
// texts it has.
bool installLanguage(Language language);
// The language installed last; Chinese before any.
Language installedLanguage();
