// The identity query before a download: what it returns, how long a device can keep it waiting, and that
// its answer coming too late is not taken for the download's first command.
#include "DeviceIdentity.h"
#include "ScriptedDevice.h"

#include <gtest/gtest.h>

namespace {

struct IdentityCase {
    const char *name;
    qint64 answerAfterMs; // -1: silent
    QByteArray answer;
    std::optional<QString> text;
    qint64 elapsedMs;
    bool strayTag;
};

TEST(DeviceIdentity, AnswersAndSilenceCostNoMoreThanTheQuerysWait)
{
    const IdentityCase cases[] = {
        {"answers at once", 50, "+MINFO: DTU,V1.0\r\nOK\r\n", QStringLiteral("+MINFO: DTU,V1.0\r\nOK"), 200, false},
        {"answers late in the wait", 900, "+MINFO: DTU\r\nOK\r\n", QStringLiteral("+MINFO: DTU\r\nOK"), 1000, false},
        {"refuses", 50, "ERROR\r\n", std::nullopt, 200, false},
        {"no OK", 50, "+MINFO: DTU\r\n", std::nullopt, 1000, true},
        {"silent", -1, {}, std::nullopt, 1000, true},
        {"secret echoed", 50, "+MINFO: key s3cret\r\nOK\r\n", QStringLiteral("+MINFO: key ******\r\nOK"), 200, false},
    };
    for (const IdentityCase &c : cases) {
        ScriptedDevice dev;
        dev.onWrite = [&c](ScriptedDevice &d, int, const QByteArray &) {
            if (c.answerAfterMs >= 0)
                d.arrive(c.answerAfterMs, c.answer);
        };
        const DeviceIdentity identity = askDeviceIdentity(dev, dev, {"s3cret"});
        EXPECT_EQ(identity.text, c.text) << c.name;
        EXPECT_EQ(dev.now, c.elapsedMs) << c.name;
        EXPECT_EQ(identity.strayAnswerTag, c.strayTag ? at::InfoAnswerTag : QByteArray()) << c.name;
        ASSERT_EQ(dev.callsOf(ScriptedDevice::Call::Write).size(), 1) << c.name;
        EXPECT_EQ(dev.callsOf(ScriptedDevice::Call::Write).at(0).bytes, at::InfoCommand) << c.name;
    }
}

TEST(DeviceIdentity, AnAnswerThatComesTooLateIsNotTakenForTheNextCommands)
{
    // The identity answer arrives 1.5 s after its query, during the next command's first attempt; the
    // command's own answer comes 800 ms after it is sent, or never.
    for (const bool commandAnswers : {true, false}) {
        ScriptedDevice dev;
        dev.onWrite = [commandAnswers](ScriptedDevice &d, int index, const QByteArray &) {
            if (index == 0)
                d.arrive(1500, "+MINFO: DTU\r\nOK\r\n");
            else if (index == 1 && commandAnswers)
                d.arrive(800, "OK\r\n");
        };
        const DeviceIdentity identity = askDeviceIdentity(dev, dev);
        ASSERT_EQ(identity.strayAnswerTag, at::InfoAnswerTag);
        AtExchangeResult result;
        const bool ok = SendAtCommand(dev, dev, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker, &result, nullptr, {},
                                      identity.strayAnswerTag);
        EXPECT_EQ(ok, commandAnswers);
        // Answered: at its own answer (1000 + 800), not at the stray one (1500).
        EXPECT_EQ(dev.now, commandAnswers ? 1800 : 1000 + 3 * 2000);
    }
}

// A device on a slow line sends its answer one byte at a time; noise never ends.
void arriveByteByByte(ScriptedDevice &d, const QByteArray &bytes, qint64 everyMs)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d.arrive(everyMs * (i + 1), bytes.mid(i, 1));
}

TEST(DeviceIdentity, AnAnswerStillArrivingIsWaitedForBeforeTheFirstCommand)
{
    const QByteArray answer = "+MINFO: DTU,V1.0\r\nOK\r\n";
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QString> text;
        bool strayTag;
        qint64 identityEndsBy; // the identity's wait is over by then
    } cases[] = {
        // 150 ms a byte: the "OK" is complete at 21 * 150 ms; the next poll sees it.
        {"slow answer", answer, QStringLiteral("+MINFO: DTU,V1.0\r\nOK"), false, 21 * 150 + 200},
        // A line that never stops talking costs the query's second and the bound, no more.
        {"endless noise", QByteArray(200, '~'), std::nullopt, true, at::QueryWaitMs + at::IdentityTailMs},
    };
    for (const auto &c : cases) {
        ScriptedDevice dev;
        qint64 lastArrival = 0;
        dev.onWrite = [&](ScriptedDevice &d, int index, const QByteArray &) {
            if (index == 0) {
                arriveByteByByte(d, c.bytes, 150);
                lastArrival = d.now + 150 * c.bytes.size();
            } else {
                d.arrive(300, "OK\r\n");
            }
        };
        const DeviceIdentity identity = askDeviceIdentity(dev, dev);
        EXPECT_EQ(identity.text, c.text) << c.name;
        EXPECT_EQ(identity.strayAnswerTag, c.strayTag ? at::InfoAnswerTag : QByteArray()) << c.name;
        EXPECT_LE(dev.now, c.identityEndsBy) << c.name;
        if (c.strayTag)
            continue;
        // The whole answer up to its "OK" was read before the identity's wait ended.
        EXPECT_GE(dev.now, lastArrival - 2 * 150) << c.name;
        AtExchangeResult result;
        EXPECT_TRUE(SendAtCommand(dev, dev, "AT+CLRVAR?\r\n", at::OkMarker, at::ErrorMarker, &result, nullptr, {},
                                  identity.strayAnswerTag))
            << c.name;
        // Sent once, answered by its own "OK".
        EXPECT_EQ(result.writes, 1) << c.name;
        EXPECT_EQ(dev.callsOf(ScriptedDevice::Call::Write).size(), 2) << c.name;
    }
}

} // namespace
