// SendAtCommand and SendAtQuery against a scripted device in virtual time.
#include "AtExchange.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

namespace {

using Call = ScriptedDevice::Call;
const QByteArray Cmd = QByteArrayLiteral("AT+CLRVAR?\r\n");

// Every attempt must start with a purge directly followed by the write of the whole command.
void expectPurgeBeforeEveryWrite(const ScriptedDevice &dev, const QByteArray &command)
{
    // A write at index 0 fails the ASSERT_GT, because no purge can come before it; calls of other
    // kinds between attempts are skipped.
    for (int i = 0; i < dev.calls.size(); ++i) {
        if (dev.calls[i].kind != Call::Write)
            continue;
        ASSERT_GT(i, 0);
        EXPECT_EQ(dev.calls[i - 1].kind, Call::Purge);
        EXPECT_EQ(dev.calls[i].bytes, command);
    }
}

// One row of the table holds the device's reply to each write, the markers passed in, and what the
// call must give back; writes counts the attempts, and lastReply is the text kept from the last
// attempt.
struct ExchangeCase {
    const char *name;
    // The device's answers to each write: (delay after the write, bytes).
    std::vector<std::pair<qint64, QByteArray>> answer;
    QByteArray success;
    QByteArray error;
    bool ok;
    int writes;
    qint64 elapsed; // virtual ms until SendAtCommand returned
    QByteArray lastReply;
};

class ExchangeTable : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTable, AnswersDecideWritesTimeAndResult)
{
    // Each write gets the same scripted reply, so a failing case repeats it on all three attempts;
    // dev.now is virtual, so elapsed is matched to the millisecond.
    const ExchangeCase &c = GetParam();
    ScriptedDevice dev;
    dev.onWrite = [&c](ScriptedDevice &d, int, const QByteArray &) {
        for (const auto &[delay, bytes] : c.answer)
            d.arrive(delay, bytes);
    };
    AtExchangeResult result;
    const bool ok = SendAtCommand(dev, dev, Cmd, c.success, c.error, &result);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.writes, c.writes);
    EXPECT_EQ(dev.count(Call::Write), c.writes);
    EXPECT_EQ(dev.count(Call::Purge), c.writes);
    EXPECT_EQ(dev.now, c.elapsed);
    EXPECT_EQ(result.lastReply, c.lastReply);
    expectPurgeBeforeEveryWrite(dev, Cmd);
    // Each poll sleeps 200 ms and then reads at most 100 bytes, and the elapsed times in the table
    // follow from that.
    for (const Call &sleep : dev.callsOf(Call::Sleep))
        EXPECT_EQ(sleep.limit, 200);
    for (const Call &read : dev.callsOf(Call::Read))
        EXPECT_EQ(read.limit, 100);
}

const QByteArray OK = at::OkMarker;
const QByteArray ERR = at::ErrorMarker;
const QByteArray Enter = at::EnterConfigMarker;

// Delays count from each write. In OThenKOnTwoPolls the poll at 200 ms reads O and the one at 400
// ms reads K, so success comes at 400. In ErrorLaterInAttempt the error arrives at 450 and is read
// at the 600 ms poll, three times over, for 1800. A reply without a marker uses a full 2000 ms
// attempt of ten polls, so three attempts take 6000. ErrorThenOk succeeds, so OK wins when both
// markers arrive together, and LowerCaseOk shows that the match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Replies, ExchangeTable,
    ::testing::Values(
        ExchangeCase{"OkFirstPoll", {{50, "OK\r\n"}}, OK, ERR, true, 1, 200, "OK\r\n"},
        ExchangeCase{"OThenKOnTwoPolls", {{100, "O"}, {300, "K"}}, OK, ERR, true, 1, 400, "OK"},
        ExchangeCase{
            "ErrorEveryTimeEndsEachAttemptAfterItsPoll", {{50, "ERROR\r\n"}}, OK, ERR, false, 3, 600, "ERROR\r\n"},
        ExchangeCase{"ErrorLaterInAttempt", {{450, "ERROR\r\n"}}, OK, ERR, false, 3, 1800, "ERROR\r\n"},
        ExchangeCase{
            "ErrorThenOkInOneReply", {{50, "ERROR\r\n"}, {60, "OK\r\n"}}, OK, ERR, true, 1, 200, "ERROR\r\nOK\r\n"},
        ExchangeCase{"OkInsideLongerWord", {{50, "BOOKED\r\n"}}, OK, ERR, true, 1, 200, "BOOKED\r\n"},
        ExchangeCase{"LowerCaseOkIsNoSuccess", {{50, "ok\r\n"}}, OK, ERR, false, 3, 6000, "ok\r\n"},
        ExchangeCase{"NoAnswerCostsThreeFullAttempts", {}, OK, ERR, false, 3, 6000, ""},
        ExchangeCase{"LeadingZeroBytesSkipped",
                     {{50, QByteArray("\0\0\0OK\r\n", 7)}},
                     OK,
                     ERR,
                     true,
                     1,
                     200,
                     QByteArray("\0\0\0OK\r\n", 7)},
        // The rest is no answer, but the reply shown keeps it (a secret may go on after the zero byte).
        ExchangeCase{"ZeroInsideChunkDropsItsRest",
                     {{50, QByteArray("ab\0OK\r\n", 7)}},
                     OK,
                     ERR,
                     false,
                     3,
                     6000,
                     QByteArray("ab\0OK\r\n", 7)},
        // The zero byte ends only its own chunk: the next poll's bytes count again.
        ExchangeCase{"ZeroEndsOnlyItsChunk",
                     {{50, QByteArray("ab\0xy", 5)}, {250, "OK"}},
                     OK,
                     ERR,
                     true,
                     1,
                     400,
                     QByteArray("ab\0xyOK", 7)},
        ExchangeCase{"EnterConfigMarkerNotSatisfiedByOk", {{50, "OK\r\n"}}, Enter, {}, false, 3, 6000, "OK\r\n"},
        ExchangeCase{"EnterConfigMarkerSplitOverPolls",
                     {{50, "4G DTU Enter "}, {250, "Config Mode OK\r\n"}},
                     Enter,
                     {},
                     true,
                     1,
                     400,
                     "4G DTU Enter Config Mode OK\r\n"},
        // Without an error marker "ERROR" does not end the attempt.
        ExchangeCase{"NoErrorMarkerRunsAllPolls", {{50, "ERROR\r\n"}}, Enter, {}, false, 3, 6000, "ERROR\r\n"}),
    [](const ::testing::TestParamInfo<ExchangeCase> &info) { return std::string(info.param.name); });

// The first attempt ends on ERROR at its 200 ms poll, and the resend hears OK at its own first
// poll 200 ms later: 400 ms and two writes.
TEST(AtExchange, ErrorThenOkOnSecondAttemptSucceeds)
{
    ScriptedDevice dev;
    dev.onWrite = [](ScriptedDevice &d, int index, const QByteArray &) {
        d.arrive(50, index == 0 ? QByteArray("ERROR\r\n") : QByteArray("OK\r\n"));
    };
    AtExchangeResult result;
    EXPECT_TRUE(SendAtCommand(dev, dev, Cmd, OK, ERR, &result));
    EXPECT_EQ(result.writes, 2);
    EXPECT_EQ(dev.now, 400);
}

TEST(AtExchange, LateAnswerOfEarlierCommandIsPurged)
{
    ScriptedDevice dev;
    // The purge before the first write removes this answer, so every read comes back empty and all
    // three attempts fail.
    dev.queue = "OK\r\n"; // an earlier command's answer, still waiting to be read
    AtExchangeResult result;
    EXPECT_FALSE(SendAtCommand(dev, dev, Cmd, OK, ERR, &result));
    EXPECT_EQ(result.writes, 3);
    for (const Call &read : dev.callsOf(Call::Read))
        EXPECT_TRUE(read.bytes.isEmpty());
}

TEST(AtExchange, RestOfEarlierAttemptIsPurgedBeforeTheResend)
{
    // The first answer is longer than one chunk: "ERROR" ends the attempt after the first 100 bytes, and
    // the "OK" left in the queue must not count for the resend.
    ScriptedDevice dev;
    // Only the first write is answered. ERROR and 95 spaces fill the first 100-byte read exactly,
    // and the two resends then hear nothing for 2000 ms each.
    dev.onWrite = [](ScriptedDevice &d, int index, const QByteArray &) {
        if (index == 0)
            d.arrive(50, "ERROR" + QByteArray(95, ' ') + "OK\r\n");
    };
    AtExchangeResult result;
    EXPECT_FALSE(SendAtCommand(dev, dev, Cmd, OK, ERR, &result));
    EXPECT_EQ(result.writes, 3);
    EXPECT_EQ(dev.now, 200 + 2000 + 2000);
    // The last attempt heard nothing, so no reply is kept, even though an earlier attempt had one.
    EXPECT_TRUE(result.lastReply.isEmpty());
}

TEST(AtExchange, FloodBeyondTheReplyCapacityIsDroppedSafely)
{
    for (const qint64 overReport : {qint64(0), qint64(500)}) {
        SCOPED_TRACE(overReport);
        ScriptedDevice dev;
        dev.overReport = overReport; // a faulty layer that claims more bytes than asked for
        dev.onWrite = [](ScriptedDevice &d, int, const QByteArray &) {
            // The OK lies past the 1000 bytes the reply can hold, so it is never seen; lastReply
            // stops at 1000 bytes, and no read goes over its 100-byte limit.
            d.arrive(10, QByteArray(3000, 'x') + "OK\r\n");
        };
        AtExchangeResult result;
        EXPECT_FALSE(SendAtCommand(dev, dev, Cmd, OK, ERR, &result));
        EXPECT_EQ(result.writes, 3);
        EXPECT_EQ(result.lastReply, QByteArray(1000, 'x'));
        for (const Call &read : dev.callsOf(Call::Read))
            EXPECT_LE(read.bytes.size(), 100);
    }
}

TEST(AtExchange, PortLostMidCommandFailsAtOnce)
{
    ScriptedDevice dev;
    // The port is lost at 500 ms and the poll at 600 ms ends the command without a resend; only
    // the reads at 200 and 400 ms are counted.
    dev.loseAt = 500;
    AtExchangeResult result;
    EXPECT_FALSE(SendAtCommand(dev, dev, Cmd, OK, ERR, &result));
    EXPECT_EQ(result.writes, 1);
    EXPECT_EQ(dev.now, 600); // the first poll after the loss
    EXPECT_EQ(dev.count(Call::Read), 2);
}

TEST(AtExchange, ClosedPortSendsNothing)
{
    ScriptedDevice dev;
    // An inactive port gets neither a purge nor a write from either call.
    dev.active = false;
    EXPECT_FALSE(SendAtCommand(dev, dev, Cmd, OK, ERR));
    EXPECT_TRUE(dev.calls.isEmpty());
    EXPECT_TRUE(SendAtQuery(dev, dev, at::InfoCommand, 1000).isEmpty());
    EXPECT_TRUE(dev.calls.isEmpty());
}

// waitMs is the single sleep before the one read, and shown is the text SendAtQuery returns.
struct QueryCase {
    const char *name;
    std::vector<std::pair<qint64, QByteArray>> answer;
    int waitMs;
    QByteArray shown;
};

class QueryTable : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryTable, ReadsOnceAfterTheWait)
{
    const QueryCase &c = GetParam();
    ScriptedDevice dev;
    dev.queue = "stale"; // purged before the send
    dev.onWrite = [&c](ScriptedDevice &d, int, const QByteArray &) {
        for (const auto &[delay, bytes] : c.answer)
            d.arrive(delay, bytes);
    };
    EXPECT_EQ(SendAtQuery(dev, dev, at::SignalCommand, c.waitMs), c.shown);
    // The query always makes exactly four calls with no polling, so bytes that arrive after the
    // wait are never read.
    ASSERT_EQ(dev.calls.size(), 4);
    EXPECT_EQ(dev.calls[0].kind, Call::Purge);
    EXPECT_EQ(dev.calls[1].kind, Call::Write);
    EXPECT_EQ(dev.calls[1].bytes, at::SignalCommand);
    EXPECT_EQ(dev.calls[2].kind, Call::Sleep);
    EXPECT_EQ(dev.calls[2].limit, c.waitMs);
    EXPECT_EQ(dev.calls[3].kind, Call::Read);
    EXPECT_EQ(dev.calls[3].limit, 1000);
}

// In LateBytesStayUnread, late arrives at 1100 ms, after the 1000 ms wait, so only part is shown.
// In MoreThanTheBufferIsCut, the single read's 1000-byte limit cuts 1500 bytes down to 1000. In
// TextEndsAtFirstZero the query's text stops at the first zero byte, whereas SendAtCommand keeps
// the bytes that follow it.
INSTANTIATE_TEST_SUITE_P(
    Replies, QueryTable,
    ::testing::Values(QueryCase{"Answer", {{100, "+CSQ: 24,99\r\nOK\r\n"}}, 1000, "+CSQ: 24,99\r\nOK\r\n"},
                      QueryCase{"NothingGivesEmpty", {}, 1000, ""},
                      QueryCase{"LateBytesStayUnread", {{100, "part"}, {1100, "late"}}, 1000, "part"},
                      QueryCase{"RestartWait", {{400, "OK\r\n"}}, 500, "OK\r\n"},
                      QueryCase{
                          "SeveralHundredBytesShownWhole", {{100, QByteArray(700, 'a')}}, 1000, QByteArray(700, 'a')},
                      QueryCase{"MoreThanTheBufferIsCut", {{100, QByteArray(1500, 'b')}}, 1000, QByteArray(1000, 'b')},
                      QueryCase{"TextEndsAtFirstZero", {{100, QByteArray("AB\0CD", 5)}}, 1000, "AB"}),
    [](const ::testing::TestParamInfo<QueryCase> &info) { return std::string(info.param.name); });

} // namespace

// A device that echoes each command before it answers: the echo is no answer, even where the command's
// own text holds a marker.
TEST(AtExchange, AnEchoedCommandIsNoAnswer)
{
    // The command's own text contains OK inside BOOK1, so if the echo counted as an answer, the
    // success marker would be found in it.
    const QByteArray book = QByteArrayLiteral("AT+SET4X@1,BOOK1,1,1\r\n");
    // ok and writes mean what they mean in ExchangeCase; each case also names the command it
    // sends.
    const struct {
        const char *name;
        QByteArray command;
        std::vector<std::pair<qint64, QByteArray>> answer; // to every send
        bool ok;
        int writes;
    } cases[] = {
        {"echo_then_error", book, {{20, book}, {60, "ERROR\r\n"}}, false, 3},
        {"echo_cut_over_polls_then_error",
         book,
         {{20, book.left(12)}, {300, book.mid(12)}, {500, "ERROR\r\n"}},
         false,
         3},
        {"echo_with_another_line_end", book, {{20, "AT+SET4X@1,BOOK1,1,1\r\r\n"}, {60, "ERROR\r\n"}}, false, 3},
        {"echo_alone", book, {{20, book}}, false, 3},
        {"echo_then_ok", book, {{20, book}, {250, "OK\r\n"}}, true, 1},
        {"no_echo_ok", book, {{20, "OK\r\n"}}, true, 1},
        {"no_echo_error", book, {{20, "ERROR\r\n"}}, false, 3},
        // What the device says after the echo still counts, a marker inside a longer word included.
        {"echo_then_booked", Cmd, {{20, Cmd + "BOOKED\r\n"}}, true, 1},
    };
    // In echo_cut_over_polls_then_error, the polls at 200 and 400 ms read the echo in two pieces
    // and ERROR is read at 600, so a split echo still counts as no answer.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDevice dev;
        dev.onWrite = [&c](ScriptedDevice &d, int, const QByteArray &) {
            for (const auto &[delay, bytes] : c.answer)
                d.arrive(delay, bytes);
        };
        AtExchangeResult result;
        EXPECT_EQ(SendAtCommand(dev, dev, c.command, OK, ERR, &result), c.ok);
        EXPECT_EQ(result.writes, c.writes);
    }
}
