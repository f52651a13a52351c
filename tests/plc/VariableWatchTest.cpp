// Each row's freshness and counts: a good read, failures told apart by the reader's texts, stale since the
// first failure after the last good read, a changed entry starting over, the round's time.
#include "VariableWatch.h"

#include <gtest/gtest.h>

namespace {

// Station 3, register 100, Int16; the area is left at its default, since only the station matters
// to the failure texts below.
PlcVariable pressure()
{
    PlcVariable v;
    v.station = 3;
    v.address = 100;
    v.type = PlcType::Int16;
    return v;
}

// A good reading carries both the value and a raw word derived from it.
PlcReading good(double value)
{
    PlcReading r;
    r.value = value;
    r.raw = {quint16(value)};
    return r;
}

// A failed reading carries only its error text.
PlcReading failed(const QString &error)
{
    PlcReading r;
    r.error = error;
    return r;
}

// Parsed with no zone, so it is local time, and the texts below show it as 10:15:00.
const QDateTime T0 = QDateTime::fromString(QStringLiteral("2026-01-02T10:15:00"), Qt::ISODate);

TEST(VariableWatch, FailuresAreToldApartByTheReadersTexts)
{
    const PlcVariable v = pressure();
    const struct {
        QString error;
        ReadFailure kind;
    } cases[] = {
        {QString(), ReadFailure::None},
        {silentStationText(3), ReadFailure::Timeout},
        {garbledAnswerText(3), ReadFailure::Garbled},
        {exceptionText(2), ReadFailure::Exception},
        {exceptionText(200), ReadFailure::Exception},
        {silentStationText(4), ReadFailure::Other}, // another station's silence is not this one's
        {QStringLiteral("port gone"), ReadFailure::Other},
    };
    for (const auto &c : cases) {
        // An empty error stands for a good reading, which must classify as None.
        PlcReading r = c.error.isEmpty() ? good(1) : failed(c.error);
        EXPECT_EQ(readFailureOf(v, r), c.kind) << c.error.toStdString();
    }
}

TEST(VariableWatch, AFailureAfterAGoodReadLeavesTheValueStaleSinceTheFirstFailure)
{
    VariableWatch watch;
    QList<int> changed;
    // Records the row of each rowChanged signal, so the test can count one emission per
    // noteReading.
    QObject::connect(&watch, &VariableWatch::rowChanged, [&](int row) { changed << row; });
    watch.noteReading(4, pressure(), good(12), T0);
    EXPECT_FALSE(watch.health(4).stale());
    EXPECT_EQ(watch.health(4).lastGood, T0);
    // Three failures of three different kinds, each counted once: a timeout, an exception and a
    // garbled answer.
    watch.noteReading(4, pressure(), failed(silentStationText(3)), T0.addSecs(5));
    watch.noteReading(4, pressure(), failed(exceptionText(4)), T0.addSecs(10));
    watch.noteReading(4, pressure(), failed(garbledAnswerText(3)), T0.addSecs(15));
    const VariableHealth h = watch.health(4);
    EXPECT_TRUE(h.stale());
    // The stale time stays at the first failure after the last good read, even though later
    // failures follow.
    EXPECT_EQ(h.staleSince, T0.addSecs(5));
    EXPECT_EQ(h.staleWhy, garbledAnswerText(3)) << "the latest reason";
    EXPECT_EQ(h.lastGoodValue, 12);
    EXPECT_EQ(h.lastGood, T0);
    EXPECT_EQ(VariableWatch::staleText(h),
              QStringLiteral("自 10:15:05 起未能更新：%1\n最后一次成功读取：10:15:00").arg(garbledAnswerText(3)));
    // Four reads in all: the good one plus the three failures.
    EXPECT_EQ(VariableWatch::countsText(h), QStringLiteral("读取 4 次，超时 1 次，异常应答 1 次，校验错误 1 次"));
    EXPECT_EQ(changed, (QList<int>{4, 4, 4, 4}));

    // A good read clears staleness, and staleText becomes empty.
    watch.noteReading(4, pressure(), good(13), T0.addSecs(20));
    EXPECT_FALSE(watch.health(4).stale());
    EXPECT_TRUE(VariableWatch::staleText(watch.health(4)).isEmpty());
    ASSERT_NE(watch.history(4), nullptr);
    // The trend holds only 12 and 13; the three failures add no points.
    EXPECT_EQ(watch.history(4)->points().size(), 2u) << "only good values go into the trend";
}

TEST(VariableWatch, AChangedEntryStartsOverAndClearForgetsEverything)
{
    VariableWatch watch;
    watch.noteReading(0, pressure(), failed(silentStationText(3)), T0);
    PlcVariable moved = pressure();
    moved.address = 200;
    // The same row now holds a different address, so its counts start over and the earlier timeout
    // is forgotten.
    watch.noteReading(0, moved, good(1), T0.addSecs(1));
    EXPECT_EQ(watch.health(0).reads, 1);
    EXPECT_EQ(watch.health(0).timeouts, 0);

    TableReadList list;
    ReadRound round;
    // The round's duration in milliseconds, which roundText reports.
    round.ms = 35;
    bool ended = false;
    QObject::connect(&watch, &VariableWatch::roundEnded, [&] { ended = true; });
    // Before any round has been noted, there is no round text.
    EXPECT_TRUE(watch.roundText().isEmpty());
    watch.noteRound(list, round, T0.addSecs(2));
    EXPECT_TRUE(ended);
    EXPECT_EQ(watch.roundText(), QStringLiteral("上一轮 10:15:02，用时 35 ms"));

    // clear resets the counts, drops the row's history and empties the round text.
    watch.clear();
    EXPECT_EQ(watch.health(0).reads, 0);
    EXPECT_EQ(watch.history(0), nullptr);
    EXPECT_TRUE(watch.roundText().isEmpty());
}

} // namespace
