// The provisioning sequence in virtual time: configuration mode, the download and the restart, each
// failure ending the run where it happens, a stop, and the one report every caller learns the end from.
#include "Provisioning.h"
#include "DownloadFixtures.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

namespace {

// The reply that confirms configuration mode; okOrEntered gives it only to the "+++++\n" command.
const QByteArray Entered = "4G DTU Enter Config Mode OK\r\n";

struct SequenceCase {
    const char *name;
    bool enterConfig;
    bool restart;
    // The answer to each command by its bytes; empty: silence.
    std::function<QByteArray(const QByteArray &command)> answer;
    int stopBeforeCommand; // the stop is asked for as this command (0-based) is about to be sent; -1 never
    bool ok;
    bool stopped;
    ProvisioningStage stage;
    const char *failedCommand; // as sent; "" when none failed
    const char *messageStart;
    int commandsSent; // distinct commands in the report
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes, std::function
// included.
void PrintTo(const SequenceCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray okOrEntered(const QByteArray &command)
{
    return command == "+++++\n" ? Entered : QByteArrayLiteral("OK\r\n");
}

class ProvisioningSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(ProvisioningSequence, RunsTheStagesInOrderAndEndsWhereOneFails)
{
    // The case is copied so the lambdas below can capture it by reference for the whole run.
    const SequenceCase c = GetParam();
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    ProvisioningJob job;
    job.port = QStringLiteral("/dev/gw");
    job.plan = buildDownloadPlan(s, t);
    job.enterConfig = c.enterConfig;
    job.restart = c.restart;
    // Every case depends on the worked example building into a valid plan.
    ASSERT_TRUE(job.plan.ok());

    ScriptedDevice d;
    int sent = 0;
    bool stop = false;
    // Each reply arrives 50 ms of virtual time after its write. An empty reply schedules nothing,
    // so the run sees only silence.
    d.onWrite = [&](ScriptedDevice &dev, int, const QByteArray &bytes) {
        if (const QByteArray reply = c.answer(bytes); !reply.isEmpty())
            dev.arrive(50, reply);
    };
    ProvisioningRunOptions options;
    // Steps are numbered from 1 and must come one by one. The stop flag goes up once the count
    // reaches stopBeforeCommand and stays up after that.
    options.stepBegun = [&](int step) {
        EXPECT_EQ(step, ++sent);
        if (c.stopBeforeCommand >= 0 && sent >= c.stopBeforeCommand)
            stop = true;
    };
    options.stopRequested = [&] { return stop; };
    int reports = 0;
    ProvisioningReport report;
    options.finished = [&](const ProvisioningReport &r) {
        ++reports;
        report = r;
    };
    // The device is passed as both the serial line and the waiter. The run's sleeps advance its
    // clock and deliver the scheduled replies, with no real time passing.
    const ProvisioningOutcome outcome = provision(d, d, job, options);

    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.stopped, c.stopped);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.failedCommand, QByteArray(c.failedCommand));
    EXPECT_TRUE(outcome.message.startsWith(QString::fromUtf8(c.messageStart))) << outcome.message.toStdString();
    // The one report: once, with the port, what went over the line (each command once) and the outcome.
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(report.port, job.port);
    EXPECT_EQ(report.outcome.message, outcome.message);
    EXPECT_EQ(report.started.timeSpec(), Qt::UTC);
    // A write that repeats the one before it is counted once. This builds "each command once" from
    // the recorded writes, for comparison with what the report says was sent.
    QByteArray distinct;
    for (const auto &call : d.callsOf(ScriptedDevice::Call::Write))
        if (!distinct.endsWith(call.bytes))
            distinct += call.bytes;
    EXPECT_EQ(report.sent, distinct);
    // commandsSent counts steps begun, including the one during which a stop was asked for.
    EXPECT_EQ(sent, c.commandsSent);
}

// Answers ERROR to every command that starts with the prefix, and otherwise answers the way
// okOrEntered does.
QByteArray refuse(const QByteArray &command, const char *prefix)
{
    return command.startsWith(prefix) ? QByteArrayLiteral("ERROR\r\n") : okOrEntered(command);
}

// Counts: 8 download steps on their own, or 10 with configuration mode and the restart. In
// stopped_in_download, configuration mode is step 1, so step 3 is the second download command,
// which matches the "2 of 8" in the message. In restart_refused the download itself succeeded, and
// the message starts with that success.
INSTANTIATE_TEST_SUITE_P(
    Table, ProvisioningSequence,
    ::testing::Values(
        SequenceCase{"download_alone", false, false, okOrEntered, -1, true, false, ProvisioningStage::Download, "",
                     "下载成功！", 8},
        SequenceCase{"all_three", true, true, okOrEntered, -1, true, false, ProvisioningStage::Restart, "",
                     "下载成功！", 10},
        SequenceCase{"silent_on_entering", true, true,
                     [](const QByteArray &c) { return c == "+++++\n" ? QByteArray() : okOrEntered(c); }, -1, false,
                     false, ProvisioningStage::EnterConfig, "+++++\n", "进入配置模式失败！", 1},
        SequenceCase{"third_entry_refused", true, true, [](const QByteArray &c) { return refuse(c, "AT+SET3X"); }, -1,
                     false, false, ProvisioningStage::Download, "AT+SET3X@2,4,100,1,1,AI1,1,1\r\n", "下载失败！", 8},
        SequenceCase{"restart_refused", false, true, [](const QByteArray &c) { return refuse(c, "AT+REBOOT"); }, -1,
                     false, false, ProvisioningStage::Restart, "AT+REBOOT\r\n", "下载成功！\n设备拒绝了命令！", 9},
        SequenceCase{"stopped_in_download", true, true, okOrEntered, 3, false, true, ProvisioningStage::Download, "",
                     "下载已停止：设备收到了前2条命令（共8条）", 3},
        SequenceCase{"stopped_before_restart", false, true, okOrEntered, 8, false, true, ProvisioningStage::Restart, "",
                     "下载成功！\n已停止，没有重启设备。", 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Provisioning, StepsCountConfigurationModeTheDownloadAndTheRestart)
{
    TProjectSettings s;
    VariableTable t;
    fixture::workedExample(s, t);
    ProvisioningJob job;
    job.plan = buildDownloadPlan(s, t);
    EXPECT_EQ(provisioningSteps(job), 8);
    job.enterConfig = job.restart = true;
    EXPECT_EQ(provisioningSteps(job), 10);
}

} // namespace
