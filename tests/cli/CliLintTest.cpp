// cloudcfg-cli lint, and the table's problems before a download: printed always, refused with --strict.
#include "RunCli.h"

#include "DownloadFixtures.h"
#include "ProjectFile.h"
#include "SimProcess.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Five holding registers V1..V5 at 0..4 of station 1, then what a case adds.
QString writeProject(const QTemporaryDir &dir, void (*change)(VariableTable &))
{
    // The same path, site.cloudv2, is used on every call, so a second call in the same folder
    // overwrites the first project.
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, 5);
    if (change)
        change(*table);
    const QString path = dir.filePath(QStringLiteral("site.cloudv2"));
    // EXPECT rather than ASSERT is used here because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(projectfile::writeFile(path, settings, *table).ok());
    return path;
}

TVariableRecord &added(VariableTable &t, const char *name, unsigned type, quint16 address)
{
    // The new row copies row 0 so that it keeps that row's station and other fields; only the
    // name, type and address are set. Count is increased first, so the first added row is the
    // sixth.
    TVariableRecord &e = t.Entries[t.Count++];
    e = t.Entries[0];
    e.VarName.setText(name);
    e.setDataType(type);
    e.setRegisterAddress(address);
    return e;
}

void withWarnings(VariableTable &t)
{
    // 40001 gives the one-based-address warning, and address 2 repeats V3's register, which gives
    // the same-register warning.
    added(t, "Level", DataInt16, 40001);
    added(t, "Again", DataInt16, 2);
}

void withAnError(VariableTable &t)
{
    added(t, "Level", DataInt16, 40001);
    // A float needs two registers, so at 65535 its second one would be past the last address,
    // which gives the no-second-register error; Level adds one warning.
    added(t, "Total", DataFloat, 65535);
}

// Rows up to count in all, each on a register of its own (V6 at 5, ...).
void fillTo(VariableTable &t, int count)
{
    // Each new row is named after its row number and placed at the register equal to the old
    // Count, e.g. with Count 5 the row "V6" goes at 5, so no two rows share a register.
    while (t.Count < count)
        added(t, QByteArray("V" + QByteArray::number(t.Count + 1)).constData(), DataInt16, quint16(t.Count));
}

void withAsManyAsTheGatewayTakes(VariableTable &t)
{
    fillTo(t, VariableTable::MaxVariables);
}

void withOneTooMany(VariableTable &t)
{
    fillTo(t, VariableTable::MaxVariables + 1);
}

struct LintCase {
    const char *what;
    void (*change)(VariableTable &);
    int exitCode;
    // out is the expected standard output, one line for each problem, and count is the summary
    // line expected alone on standard error.
    const char *out;
    const char *count;
};

// Lets gtest print a case by its description instead of its raw bytes.
void PrintTo(const LintCase &c, std::ostream *os)
{
    *os << c.what;
}

// The exit code follows the worst level found: 0 for none, 1 for warnings only and 2 for any
// error; exactly MaxVariables rows is clean, and one more is an error on row 129.
const LintCase LintCases[] = {
    {"a clean table", nullptr, 0, "", "变量表没有发现问题。"},
    {"warnings only", withWarnings, 1,
     "警告：第6个变量“Level”：4X地址40001像是从1开始的编号，是否应为偏移 0？ [one-based-address]\n"
     "警告：第7个变量“Again”：与第3个变量“V3”配置了同一个寄存器4X2 [same-register]\n",
     "变量表有 0 个错误、2 个警告。"},
    {"an error", withAnError, 2,
     "警告：第6个变量“Level”：4X地址40001像是从1开始的编号，是否应为偏移 0？ [one-based-address]\n"
     "错误：第7个变量“Total”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在 [no-second-register]\n",
     "变量表有 1 个错误、1 个警告。"},
    {"as many variables as the gateway takes", withAsManyAsTheGatewayTakes, 0, "", "变量表没有发现问题。"},
    {"one variable too many", withOneTooMany, 2,
     "错误：第129个变量“V129”：表格有129个变量，网关最多接受128个 [too-many-variables]\n",
     "变量表有 1 个错误、0 个警告。"},
};

class CliLint : public ::testing::TestWithParam<LintCase> {};

TEST_P(CliLint, PrintsOneLineAProblemAndExitsByTheWorstLevelLeavingTheFileAsItWas)
{
    const LintCase &c = GetParam();
    QTemporaryDir dir;
    const QString project = writeProject(dir, c.change);
    const QByteArray before = testfiles::fileBytes(project);
    // The modification time is checked as well as the bytes, so rewriting the file with identical
    // content would also fail.
    const QDateTime modified = QFileInfo(project).lastModified();

    const CliRun run = runCli({QStringLiteral("lint"), project});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, c.exitCode) << run;
    EXPECT_EQ(run.outText(), u(c.out)) << run;
    EXPECT_EQ(run.errText(), u(c.count) + QLatin1Char('\n')) << run;
    EXPECT_EQ(testfiles::fileBytes(project), before);
    EXPECT_EQ(QFileInfo(project).lastModified(), modified);
}

INSTANTIATE_TEST_SUITE_P(Tables, CliLint, ::testing::ValuesIn(LintCases));

TEST(CliLintJson, GivesEveryProblemWithItsFields)
{
    QTemporaryDir dir;
    const CliRun run = runCli({QStringLiteral("lint"), writeProject(dir, withAnError), QStringLiteral("--json")});
    ASSERT_TRUE(run.finished) << run;
    EXPECT_EQ(run.exitCode, 2) << run;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run;
    const QJsonArray problems = doc.object().value(QStringLiteral("problems")).toArray();
    ASSERT_EQ(problems.size(), 2) << run;
    const QJsonObject last = problems.at(1).toObject();
    // QJsonObject keeps its keys sorted and upper-case letters come before lower-case ones, so
    // "VarName" is listed first.
    EXPECT_EQ(last.keys(), (QStringList{"VarName", "level", "row", "rule", "text"}));
    EXPECT_EQ(last.value(QStringLiteral("level")).toString(), QStringLiteral("error"));
    // The added rows follow the five fixture rows, so Total, the second one added, is row 7.
    EXPECT_EQ(last.value(QStringLiteral("row")).toInt(), 7);
    EXPECT_EQ(last.value(QStringLiteral("VarName")).toString(), QStringLiteral("Total"));
    EXPECT_EQ(last.value(QStringLiteral("rule")).toString(), QStringLiteral("no-second-register"));
    EXPECT_EQ(last.value(QStringLiteral("text")).toString(),
              u("第7个变量“Total”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在"));
    EXPECT_EQ(problems.at(0).toObject().value(QStringLiteral("level")).toString(), QStringLiteral("warning"));

    // This overwrites the erroneous project at the same path with a clean one, which must give
    // exactly an empty problems array.
    const CliRun clean = runCli({QStringLiteral("lint"), writeProject(dir, nullptr), QStringLiteral("--json")});
    EXPECT_EQ(clean.exitCode, 0) << clean;
    EXPECT_EQ(QJsonDocument::fromJson(clean.out).object(), QJsonObject({{QStringLiteral("problems"), QJsonArray()}}))
        << clean;
}

TEST(CliLintRefusals, AFileThatCannotBeReadOrWrongUsageExitsTwoWithNothingOnStandardOutput)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.cloudv2"));
    testfiles::putFile(damaged, "not a project");
    const QString project = writeProject(dir, nullptr);
    // The cases are a file that does not exist, a file that is not a project, no file, two files
    // and an unknown option; each must exit 2, print to standard error and print nothing on
    // standard output.
    const QList<QStringList> runs = {
        {"lint", dir.filePath(QStringLiteral("missing.cloudv2"))},
        {"lint", damaged},
        {"lint"},
        {"lint", project, project},
        {"lint", project, "--fix"},
    };
    for (const QStringList &args : runs) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString() << "\n" << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
        EXPECT_FALSE(run.err.isEmpty()) << run;
    }
}

TEST(CliLintDownload, StrictRefusesATableWithErrorsAndSendsNothing)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, withAnError);
    // Both simulated ports are started so that any command the tool did send would appear in their
    // logs.
    SimProcess first, second;
    QString error;
    ASSERT_TRUE(first.start(&error)) << error.toStdString();
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    const QList<QStringList> runs = {
        {"download", project, "--port", first.devicePath(), "--strict", "--enter-config"},
        {"download", project, "--port", first.devicePath(), "--port", second.devicePath(), "--strict"},
    };
    for (const QStringList &args : runs) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_EQ(run.errText(),
                  u("警告：第6个变量“Level”：4X地址40001像是从1开始的编号，是否应为偏移 0？ [one-based-address]\n"
                    "错误：第7个变量“Total”：32位数据或浮点数位于地址65535，它的第二个寄存器不存在 "
                    "[no-second-register]\n"
                    "变量表有错误，按 --strict 的要求没有发送任何命令。\n"))
            << run;
        EXPECT_TRUE(run.out.isEmpty()) << run;
    }
    // Empty logs on both ports show that --strict refused the table before anything was sent to
    // either of them.
    EXPECT_EQ(first.log(), QByteArray());
    EXPECT_EQ(second.log(), QByteArray());
}

TEST(CliLintDownload, WithoutStrictTheProblemsArePrintedAndEverythingIsSent)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, withAnError);
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    // With --reveal-secrets, commands prints the exact text that a download sends, so it serves as
    // the expected port log.
    const CliRun commands = runCli({QStringLiteral("commands"), project, QStringLiteral("--reveal-secrets")});
    ASSERT_EQ(commands.exitCode, 0) << commands;

    const CliRun run = runCli({QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath()});
    EXPECT_EQ(run.exitCode, 0) << run;
    // SkipEmptyParts drops the empty piece after the final newline, so last() is the success line.
    const QStringList lines = run.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << run;
    EXPECT_TRUE(lines.at(0).startsWith(u("警告：第6个变量“Level”"))) << run;
    EXPECT_TRUE(lines.at(1).startsWith(u("错误：第7个变量“Total”"))) << run;
    EXPECT_EQ(lines.last(), u("下载成功！")) << run;
    // The identity query for the provisioning record, then exactly what `commands` shows.
    EXPECT_EQ(sim.log(), "AT+MINFO\r\n" + commands.out);
}

TEST(CliLintDownload, StrictSendsATableWithWarningsOnly)
{
    QTemporaryDir dir;
    const QString project = writeProject(dir, withWarnings);
    SimProcess sim({QStringLiteral("--config-mode")});
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    const CliRun commands = runCli({QStringLiteral("commands"), project, QStringLiteral("--reveal-secrets")});
    ASSERT_EQ(commands.exitCode, 0) << commands;

    // --strict refuses only errors, so a table with warnings only is still sent in full and the
    // warning is still printed first.
    const CliRun run = runCli(
        {QStringLiteral("download"), project, QStringLiteral("--port"), sim.devicePath(), QStringLiteral("--strict")});
    EXPECT_EQ(run.exitCode, 0) << run;
    EXPECT_TRUE(run.errText().startsWith(u("警告：第6个变量“Level”"))) << run;
    // The identity query for the provisioning record, then exactly what `commands` shows.
    EXPECT_EQ(sim.log(), "AT+MINFO\r\n" + commands.out);
}

TEST(CliLintDownload, CommandsPlansNoMoreVariablesThanTheGatewayTakes)
{
    const struct {
        void (*change)(VariableTable &);
        int exitCode;
        int setLines;
    } cases[] = {{withAsManyAsTheGatewayTakes, 0, VariableTable::MaxVariables}, {withOneTooMany, 2, 0}};
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const CliRun run = runCli({QStringLiteral("commands"), writeProject(dir, c.change)});
        ASSERT_TRUE(run.finished) << run;
        EXPECT_EQ(run.exitCode, c.exitCode) << run;
        // count counts the occurrences of "AT+SET" anywhere in standard output.
        EXPECT_EQ(run.out.count("AT+SET"), c.setLines) << run;
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.errText().contains(u("网关最多接受128个"))) << run;
        }
    }
}

} // namespace
