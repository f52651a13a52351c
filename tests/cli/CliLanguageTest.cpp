// The version and the language of cloudcfg-cli, as a user's environment and stored choice make them.
#include "RunCli.h"
#include "Version.h"
#include "WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

// Runs cloudcfg-cli under the locale `lang` with its settings in configHome.
CliRun runCliIn(const QStringList &args, const QString &lang, const QString &configHome)
{
    // Starts from the test process's own environment and then overrides only the locale and the
    // settings location, so everything else the tool needs to start is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL, LC_MESSAGES and LANGUAGE can take precedence over LANG in locale lookup, so they are
    // removed to make LANG alone decide each case.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    // The tests write the stored choice at cloudcfg/cloudcfg.conf under configHome, so pointing
    // XDG_CONFIG_HOME there keeps the user's own settings out of every run.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    CliRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(cliProgram(), args);
    // If the program does not start within ten seconds the run is returned as it was made, and the
    // callers' check on finished reports it.
    if (!process.waitForStarted(10000))
        return run;
    // A run counts as finished only if it ends within sixty seconds and exits normally, so a crash
    // fails the check even though its exit code and output are still collected.
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The whole standard output is compared, so the version line must be "cloudcfg-cli", a space,
// CloudcfgVersion and one newline, with nothing else.
TEST(CliLanguage, VersionIsTheProjectVersion)
{
    const CliRun run = runCli({QStringLiteral("--version")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(run.outText(), u("cloudcfg-cli %1\n").arg(QLatin1String(CloudcfgVersion)));
}

// The message about a wrong --lang value is in the language the tool chose from the stored choice and the
// locale.
TEST(CliLanguage, MessagesFollowTheStoredChoiceAndTheLocale)
{
    struct Case {
        const char *stored; // nullptr: no choice stored
        const char *lang;
        bool english;
    };
    // Without a stored choice, C and a Chinese locale give Chinese while English and German
    // locales give English; a stored choice wins over the locale, e.g. stored "zh" under
    // en_US.UTF-8 still expects the Chinese message.
    const Case cases[] = {
        {nullptr, "C", false},
        {nullptr, "zh_CN.UTF-8", false},
        {nullptr, "en_US.UTF-8", true},
        {nullptr, "de_DE.UTF-8", true},
        {"en", "C", true},
        {"en", "zh_CN.UTF-8", true},
        {"zh", "en_US.UTF-8", false},
    };
    for (const Case &c : cases) {
        // Each case gets a new settings folder, so one case's stored choice cannot leak into the
        // next.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // The QSettings object is scoped to this block so it is destroyed, and its value written
        // to disk, before the tool is started.
        if (c.stored) {
            QSettings stored(home.filePath(QStringLiteral("cloudcfg/cloudcfg.conf")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("language"), QString::fromLatin1(c.stored));
        }
        // "fr" is not accepted, so the run exits 2 and the language of its error message shows
        // which language the tool chose.
        const CliRun run = runCliIn({QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("ports")},
                                    QString::fromLatin1(c.lang), home.path());
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, 2) << run;
        const QString expected = c.english ? u("unknown language \"fr\": --lang takes zh or en")
                                           : u("未知的语言 \"fr\"：--lang 只接受 zh 或 en");
        // contains is used rather than equality so that other lines on standard error do not
        // affect the check.
        EXPECT_TRUE(run.errText().contains(expected))
            << "stored " << (c.stored ? c.stored : "none") << ", LANG " << c.lang << "\n"
            << run;
    }
}

// The option is taken wherever it stands; what the file holds is shown the same in every language.
TEST(CliLanguage, LanguageOptionLeavesTheResultAlone)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const CliRun run = runCliIn(
        {QStringLiteral("show"), dataFile("tcp_three.cloudv2"), QStringLiteral("--lang"), QStringLiteral("en")},
        QStringLiteral("C"), home.path());
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 0) << run;
    // The reference run gives no --lang and uses runCli's own environment, so equal bytes show
    // that the language option, placed after the file, does not change what show prints.
    EXPECT_EQ(run.out, runCli({QStringLiteral("show"), dataFile("tcp_three.cloudv2")}).out);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing CSV fails the later isEmpty
    // check instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool hasChinese(const QString &text)
{
    // The ranges are the CJK punctuation block, the unified ideographs and the full-width forms,
    // so a full-width colon alone is enough for a match; the expression is static so it is
    // compiled only once.
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return cjk.match(text).hasMatch();
}

// The messages follow the language; the workbook and the spreadsheet written are the same in both.
TEST(CliLanguage, MessagesChangeTheFilesWrittenDoNot)
{
    // Both languages share one folder, and their files are named by the code (zh.xlsx, en.xlsx,
    // zh.csv, en.csv), so the second language does not overwrite the first.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    struct Written {
        QString message, missingFileMessage;
        QList<QStringList> cloudRows;
        QByteArray variables;
    };
    // Every run uses LANG=C, so only the --lang value can make the two languages differ.
    const auto writeIn = [&](const char *code) {
        const QString lang = QString::fromLatin1(code);
        const QString cloud = home.filePath(lang + QStringLiteral(".xlsx"));
        const QString csv = home.filePath(lang + QStringLiteral(".csv"));
        Written w;
        const CliRun exported =
            runCliIn({QStringLiteral("--lang"), lang, QStringLiteral("export"), dataFile("tcp_three.cloudv2"), cloud},
                     QStringLiteral("C"), home.path());
        EXPECT_EQ(exported.exitCode, 0) << exported;
        // Trimmed so that the trailing newline does not take part in the comparison with the
        // expected success message.
        w.message = exported.errText().trimmed();
        const ReadWorkbook book = readWorkbook(cloud);
        EXPECT_TRUE(book.error.isEmpty()) << book.error.toStdString();
        // Rows are read from 1 up to and including maxRow, so row indices here start at 1.
        for (int r = 1; r <= book.maxRow; ++r)
            w.cloudRows << book.rowTexts(r);
        const CliRun variables = runCliIn(
            {QStringLiteral("--lang"), lang, QStringLiteral("export-variables"), dataFile("tcp_three.cloudv2"), csv},
            QStringLiteral("C"), home.path());
        EXPECT_EQ(variables.exitCode, 0) << variables;
        w.variables = fileBytes(csv);
        // The path "none" under the fresh folder does not exist, so show must fail with exit
        // status 2 and an error message in the chosen language.
        const CliRun missing =
            runCliIn({QStringLiteral("--lang"), lang, QStringLiteral("show"), home.filePath(QStringLiteral("none"))},
                     QStringLiteral("C"), home.path());
        EXPECT_EQ(missing.exitCode, 2) << missing;
        w.missingFileMessage = missing.errText();
        return w;
    };
    const Written zh = writeIn("zh");
    const Written en = writeIn("en");
    EXPECT_EQ(zh.message, u("云文件导出成功！"));
    EXPECT_EQ(en.message, u("Cloud file exported!"));
    EXPECT_TRUE(hasChinese(zh.missingFileMessage)) << zh.missingFileMessage.toStdString();
    EXPECT_FALSE(hasChinese(en.missingFileMessage)) << en.missingFileMessage.toStdString();
    EXPECT_TRUE(en.missingFileMessage.contains(u("Cannot open the file"))) << en.missingFileMessage.toStdString();

    ASSERT_EQ(zh.cloudRows.size(), 4);
    // The workbook rows must be identical for both languages, and the first cell stays Chinese
    // even under --lang en, so the language changes messages only.
    EXPECT_EQ(en.cloudRows, zh.cloudRows);
    EXPECT_EQ(zh.cloudRows.at(0).at(0), u("变量名称"));
    ASSERT_FALSE(zh.variables.isEmpty());
    EXPECT_EQ(en.variables, zh.variables);
    // The CSV written under --lang en still holds Chinese text, which shows the file content is
    // not translated.
    EXPECT_TRUE(hasChinese(QString::fromUtf8(en.variables)));
}

} // namespace
