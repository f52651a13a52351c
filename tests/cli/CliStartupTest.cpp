// What cloudcfg-cli loads at start: the commands that draw nothing run without Qt GUI; the report command
// loads it with the report's own library, found beside the program, and says so plainly when it is missing.
#include "RunCli.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct TracedRun {
    CliRun run;
    QStringList libraries; // every shared object the dynamic loader initialised, by path
};

// Runs program with the dynamic loader's trace of the libraries it initialises (glibc's LD_DEBUG=libs, which
// writes to standard error).
TracedRun runTraced(const QString &program, const QStringList &args)
{
    TracedRun traced;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    process.setProcessEnvironment(environment);
    process.start(program, QStringList{QStringLiteral("--lang"), QStringLiteral("zh")} + args);
    if (!process.waitForStarted(10000))
        return traced;
    traced.run.finished = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    traced.run.exitCode = process.exitCode();
    traced.run.out = process.readAllStandardOutput();
    traced.run.err = process.readAllStandardError();
    static const QRegularExpression init(QStringLiteral("calling init: (\\S+)"));
    for (auto it = init.globalMatch(traced.run.errText()); it.hasNext();)
        traced.libraries << it.next().captured(1);
    return traced;
}

bool loads(const TracedRun &traced, const char *library)
{
    return traced.libraries.indexOf(QRegularExpression(QStringLiteral(".*/%1[^/]*").arg(QLatin1String(library)))) >= 0;
}

struct StartCase {
    const char *name;
    QStringList args;                          // %P stands for the project, %O for an output file
    const char *project = "tcp_three.cloudv2"; // one the command ends with status 0 on
};

class CliStartup : public ::testing::TestWithParam<StartCase> {};

TEST_P(CliStartup, ACommandThatDrawsNothingLoadsNoQtGui)
{
    QTemporaryDir dir;
    QStringList args;
    for (const QString &arg : GetParam().args)
        args << QString(arg)
                    .replace(QStringLiteral("%P"), dataFile(GetParam().project))
                    .replace(QStringLiteral("%O"), dir.filePath(QStringLiteral("out.xlsx")));
    const TracedRun traced = runTraced(cliProgram(), args);
    ASSERT_EQ(traced.run.exitCode, 0) << traced.run;
    if (traced.libraries.isEmpty())
        GTEST_SKIP() << "the dynamic loader gives no trace of its libraries here (not glibc)";
    EXPECT_TRUE(loads(traced, "libQt6Core")) << traced.libraries.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(loads(traced, "libQt6Gui")) << traced.libraries.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(loads(traced, "libcloudcfg-report")) << traced.libraries.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliStartup,
    ::testing::Values(StartCase{"version", {QStringLiteral("--version")}},
                      StartCase{"help", {QStringLiteral("--help")}},
                      StartCase{"show", {QStringLiteral("show"), QStringLiteral("%P")}},
                      StartCase{"commands", {QStringLiteral("commands"), QStringLiteral("%P")}},
                      StartCase{"lint", {QStringLiteral("lint"), QStringLiteral("%P")}, "mqtt_empty.cloudv2"},
                      StartCase{"export", {QStringLiteral("export"), QStringLiteral("%P"), QStringLiteral("%O")}},
                      StartCase{"export_variables",
                                {QStringLiteral("export-variables"), QStringLiteral("%P"), QStringLiteral("%O")}}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST(CliStartupReport, TheReportLoadsQtGuiThroughItsOwnLibrary)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const TracedRun traced = runTraced(cliProgram(), {QStringLiteral("report"), dataFile("tcp_three.cloudv2"), pdf});
    ASSERT_EQ(traced.run.exitCode, 0) << traced.run;
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    if (traced.libraries.isEmpty())
        GTEST_SKIP() << "the dynamic loader gives no trace of its libraries here (not glibc)";
    EXPECT_TRUE(loads(traced, "libcloudcfg-report")) << traced.libraries.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(loads(traced, "libQt6Gui")) << traced.libraries.join(QLatin1Char('\n')).toStdString();
}

// A program copied away from its report library still runs every other command; the report command says
// where it looked, writes nothing and ends with the status of an unusable installation.
TEST(CliStartupReport, AMissingReportLibraryIsSaidAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("cloudcfg-cli"));
    ASSERT_TRUE(QFile::copy(cliProgram(), program));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));

    const TracedRun report = runTraced(program, {QStringLiteral("report"), dataFile("tcp_three.cloudv2"), pdf});
    EXPECT_EQ(report.run.exitCode, 2) << report.run;
    EXPECT_TRUE(report.run.errText().contains(QStringLiteral("the report library is missing; looked for ") +
                                              QFileInfo(program).canonicalPath()))
        << report.run;
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const TracedRun help = runTraced(program, {QStringLiteral("report"), QStringLiteral("--help")});
    EXPECT_EQ(help.run.exitCode, 0) << help.run;
    EXPECT_TRUE(help.run.outText().startsWith(QStringLiteral("Usage: cloudcfg-cli report"))) << help.run;

    const TracedRun show = runTraced(program, {QStringLiteral("show"), dataFile("tcp_three.cloudv2")});
    EXPECT_EQ(show.run.exitCode, 0) << show.run;
}

} // namespace
