// The version and the language of cloudcfg-cli, as a user's environment and stored choice make them.
#include "RunCli.h"
#include "Version.h"

#include <QDir>
#include <QProcessEnvironment>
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    CliRun run;
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(cliProgram(), args);
    if (!process.waitForStarted(10000))
        return run;
    run.finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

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
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        if (c.stored) {
            QSettings stored(home.filePath(QStringLiteral("cloudcfg/cloudcfg.conf")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("language"), QString::fromLatin1(c.stored));
        }
        const CliRun run = runCliIn({QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("ports")},
                                    QString::fromLatin1(c.lang), home.path());
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, 2) << run;
        const QString expected = c.english ? u("unknown language \"fr\": --lang takes zh or en")
                                           : u("未知的语言 \"fr\"：--lang 只接受 zh 或 en");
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
    EXPECT_EQ(run.out, runCli({QStringLiteral("show"), dataFile("tcp_three.cloudv2")}).out);
}

} // namespace
