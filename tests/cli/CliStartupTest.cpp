// What cloudcfg-cli loads at start: the commands that only read and write project files run on Qt Core
// alone; the others load the library that holds them (and only what it needs); the commands that draw nothing
// run without Qt GUI; the report command loads it with the report's own library, found beside the program,
// and every missing library is said plainly.
#include "RunCli.h"

#include <QDir>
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

// The commands the program holds itself load Qt Core and what it needs, nothing of the serial port, the
// database, the .xlsx writer, the register maps or any command library.
class CliStartupCoreOnly : public ::testing::TestWithParam<StartCase> {};

TEST_P(CliStartupCoreOnly, LoadsNoOtherLibrary)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("p.cloudv2"));
    ASSERT_TRUE(QFile::copy(dataFile(GetParam().project), project));
    // The import reads back the project's own table, written as a workbook beforehand.
    const QString sheet = dir.filePath(QStringLiteral("variables.xlsx"));
    const CliRun exported = runCli({QStringLiteral("export-variables"), project, sheet});
    ASSERT_EQ(exported.exitCode, 0) << exported;
    QStringList args;
    for (const QString &arg : GetParam().args)
        args << QString(arg).replace(QStringLiteral("%P"), project).replace(QStringLiteral("%S"), sheet);
    const TracedRun traced = runTraced(cliProgram(), args);
    ASSERT_EQ(traced.run.exitCode, 0) << traced.run;
    if (traced.libraries.isEmpty())
        GTEST_SKIP() << "the dynamic loader gives no trace of its libraries here (not glibc)";
    for (const char *library : {"libcloudcfg-", "libQt6SerialPort", "libQt6SerialBus", "libQt6Network", "libQt6Sql",
                                "libxlsxwriter", "libcrypto", "libyaml-cpp", "libQt6Gui", "libzip"})
        EXPECT_FALSE(loads(traced, library)) << library << "\n"
                                             << traced.libraries.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliStartupCoreOnly,
    ::testing::Values(StartCase{"version", {QStringLiteral("--version")}},
                      StartCase{"show", {QStringLiteral("show"), QStringLiteral("%P")}},
                      StartCase{"commands", {QStringLiteral("commands"), QStringLiteral("%P")}},
                      StartCase{"lint", {QStringLiteral("lint"), QStringLiteral("%P")}, "mqtt_empty.cloudv2"},
                      StartCase{"set",
                                {QStringLiteral("set"), QStringLiteral("%P"), QStringLiteral("UploadPeriod=60")}},
                      StartCase{"import_variables",
                                {QStringLiteral("import-variables"), QStringLiteral("%P"), QStringLiteral("%S")},
                                "no_block.cloudv2"}),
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

// A program copied away from its libraries still runs the commands it holds itself; a command whose library
// is missing says which library and where it looked, writes nothing and ends with the status of an unusable
// installation. With the serial commands' library beside it, the report says that the report's is missing.
TEST(CliStartupReport, AMissingLibraryIsSaidAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("cloudcfg-cli"));
    ASSERT_TRUE(QFile::copy(cliProgram(), program));
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    const QStringList reportArgs{QStringLiteral("report"), dataFile("tcp_three.cloudv2"), pdf};
    const QString lookedIn = QStringLiteral("; looked for ") + QFileInfo(program).canonicalPath();

    const TracedRun withoutAny = runTraced(program, reportArgs);
    EXPECT_EQ(withoutAny.run.exitCode, 2) << withoutAny.run;
    EXPECT_TRUE(
        withoutAny.run.errText().contains(QStringLiteral("the library libcloudcfg-serial.so is missing") + lookedIn))
        << withoutAny.run;
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const TracedRun exported = runTraced(
        program, {QStringLiteral("export"), dataFile("tcp_three.cloudv2"), dir.filePath(QStringLiteral("cloud.xlsx"))});
    EXPECT_EQ(exported.run.exitCode, 2) << exported.run;
    EXPECT_TRUE(exported.run.errText().contains(QStringLiteral("the library libcloudcfg-workbook.so is missing")))
        << exported.run;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("cloud.xlsx"))));

    ASSERT_TRUE(QFile::copy(QFileInfo(cliProgram()).dir().filePath(QStringLiteral("libcloudcfg-serial.so")),
                            dir.filePath(QStringLiteral("libcloudcfg-serial.so"))));
    const TracedRun withoutReport = runTraced(program, reportArgs);
    EXPECT_EQ(withoutReport.run.exitCode, 2) << withoutReport.run;
    EXPECT_TRUE(
        withoutReport.run.errText().contains(QStringLiteral("the library libcloudcfg-report.so is missing") + lookedIn))
        << withoutReport.run;
    EXPECT_FALSE(QFileInfo::exists(pdf));

    const TracedRun help = runTraced(program, {QStringLiteral("report"), QStringLiteral("--help")});
    EXPECT_EQ(help.run.exitCode, 0) << help.run;
    EXPECT_TRUE(help.run.outText().startsWith(QStringLiteral("Usage: cloudcfg-cli report"))) << help.run;

    const TracedRun show = runTraced(program, {QStringLiteral("show"), dataFile("tcp_three.cloudv2")});
    EXPECT_EQ(show.run.exitCode, 0) << show.run;
}

} // namespace
