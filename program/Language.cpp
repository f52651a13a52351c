#include "Language.h"

#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

const QString LanguageKey = QStringLiteral("language");

Language installed = Language::Chinese;

// Earlier versions kept the language alone in the platform's native settings (cloudcfg.conf here, the
// registry on Windows): a choice found there is moved into the program's settings once.
void moveEarlierLanguageChoice(ProgramSettings &settings)
{
    QSettings earlier(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(ProgramSettings::Organization),
                      QLatin1String(ProgramSettings::Application));
    if (earlier.fileName() == settings.fileName() || !earlier.contains(LanguageKey))
        return;
    settings.setValue(LanguageKey, earlier.value(LanguageKey));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return; // kept where it was until it can be moved
    earlier.remove(LanguageKey);
    earlier.sync();
    // An emptied file goes (a registry key's name is no file, so it stays, empty).
    if (earlier.allKeys().isEmpty() && QFile::exists(earlier.fileName()))
        QFile::remove(earlier.fileName());
}

// One translator of each kind lives for the whole run; installing again replaces its contents.
QTranslator &programTranslator()
{
    static QTranslator translator;
    return translator;
}

QTranslator &qtTranslator()
{
    static QTranslator translator;
    return translator;
}

} // namespace

std::optional<Language> languageFromCode(const QString &code)
{
    if (code == QLatin1String("zh"))
        return Language::Chinese;
    if (code == QLatin1String("en"))
        return Language::English;
    return std::nullopt;
}

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

Language chooseLanguage(std::optional<Language> commandLine, const QString &storedCode, const QLocale &system)
{
    if (commandLine)
        return *commandLine;
    if (const std::optional<Language> stored = languageFromCode(storedCode))
        return *stored;
    const QLocale::Language language = system.language();
    if (language == QLocale::Chinese || language == QLocale::C || language == QLocale::AnyLanguage)
        return Language::Chinese;
    return Language::English;
}

QString storedLanguageCode()
{
    ProgramSettings settings;
    if (!settings.contains(LanguageKey))
        moveEarlierLanguageChoice(settings);
    return settings.value(LanguageKey).toString();
}

void storeLanguage(Language language)
{
    ProgramSettings settings;
    settings.setValue(LanguageKey, languageCode(language));
    settings.sync();
}

QString LanguageOption::error() const
{
    if (!given || language)
        return {};
    if (value.isEmpty())
        return QCoreApplication::translate("Language", "--lang 需要一个值：zh 或 en");
    return QCoreApplication::translate("Language", "未知的语言 \"%1\"：--lang 只接受 zh 或 en").arg(value);
}

LanguageOption takeLanguageOption(QStringList &args)
{
    LanguageOption option;
    const QString name = QStringLiteral("--lang");
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (arg == name) {
            option.given = true;
            option.value = args.value(i + 1);
            args.remove(i, i + 1 < args.size() ? 2 : 1);
        } else if (arg.startsWith(name + QLatin1Char('='))) {
            option.given = true;
            option.value = arg.mid(name.size() + 1);
            args.removeAt(i);
        } else {
            continue;
        }
        option.language = languageFromCode(option.value);
        return option;
    }
    return option;
}

Language startInLanguage(const LanguageOption &option)
{
    // A language named on the command line needs no look at the settings.
    const Language language =
        option.language ? *option.language : chooseLanguage(std::nullopt, storedLanguageCode(), QLocale::system());
    installLanguage(language);
    return language;
}

bool installLanguage(Language language)
{
    QTranslator &program = programTranslator();
    QTranslator &qt = qtTranslator();
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&qt);
    installed = language;

    // The program's texts are written in Chinese and Qt's own in English: each needs a translation only in
    // the other language.
    if (language == Language::English)
        return program.load(QStringLiteral(":/i18n/cloudcfg_en.qm")) && QCoreApplication::installTranslator(&program);
    return qt.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&qt);
}

Language installedLanguage()
{
    return installed;
}
