// The trend's history: bounded however long the reading, peaks kept when old points are thinned, and the
// points drawn per pixel slice keeping each slice's lowest and highest value in time order.
#include "TrendHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double highest(const QList<QPointF> &points)
{
    double h = -INFINITY;
    for (const QPointF &p : points)
        h = std::max(h, p.y());
    return h;
}

bool inTimeOrder(const QList<QPointF> &points)
{
    return std::is_sorted(points.begin(), points.end(),
                          [](const QPointF &a, const QPointF &b) { return a.x() < b.x(); });
}

TEST(TrendHistory, StaysWithinItsLimitAndKeepsAnOldPeak)
{
    TrendHistory h(1000);
    for (qint64 i = 0; i < 200000; ++i)
        h.add(i * 1000, i == 50 ? 999.0 : std::sin(double(i) / 100));
    EXPECT_LE(h.points().size(), 1000u);
    EXPECT_LE(h.firstMs(), 50000) << "the oldest part is thinned, not dropped";
    EXPECT_EQ(h.lastMs(), 199999 * 1000LL);
    const auto peak = std::max_element(h.points().begin(), h.points().end(),
                                       [](const TrendPoint &a, const TrendPoint &b) { return a.value < b.value; });
    EXPECT_EQ(peak->value, 999.0);
    EXPECT_EQ(peak->ms, 50000);
    EXPECT_TRUE(std::is_sorted(h.points().begin(), h.points().end(),
                               [](const TrendPoint &a, const TrendPoint &b) { return a.ms < b.ms; }));
    EXPECT_LE(h.memoryBytes(), 1000 * sizeof(TrendPoint) * 2);
}

TEST(TrendHistory, EightHoursAtOneSecondFitWhole)
{
    TrendHistory h;
    for (qint64 i = 0; i < 8 * 3600; ++i)
        h.add(i * 1000, double(i));
    EXPECT_EQ(h.points().size(), size_t(8 * 3600));
}

TEST(TrendHistory, AnEarlierPointIsIgnored)
{
    TrendHistory h;
    h.add(2000, 1);
    h.add(1000, 2);
    h.add(2000, 3);
    ASSERT_EQ(h.points().size(), 2u);
    EXPECT_EQ(h.points().back().value, 3);
}

struct ThinCase {
    const char *what;
    qint64 from, to;
    int slices;
    size_t most;   // points at most
    double peak;   // the highest value drawn
    bool leftEdge; // the point before `from` is drawn
};

class Thinned : public testing::TestWithParam<ThinCase> {};

// 10,000 points a second apart, value i % 100, with a spike of 5000 at 7,777 s.
TEST_P(Thinned, KeepsEachSlicesExtremesInTimeOrder)
{
    const ThinCase &c = GetParam();
    TrendHistory h;
    for (qint64 i = 0; i < 10000; ++i)
        h.add(i * 1000, i == 7777 ? 5000.0 : double(i % 100));
    const QList<QPointF> points = h.thinned(c.from, c.to, c.slices);
    EXPECT_LE(size_t(points.size()), c.most) << c.what;
    EXPECT_EQ(highest(points), c.peak) << c.what;
    EXPECT_TRUE(inTimeOrder(points)) << c.what;
    ASSERT_FALSE(points.isEmpty());
    EXPECT_EQ(points.first().x() < double(c.from), c.leftEdge) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Thinned,
    testing::Values(ThinCase{"all on 800 pixels", 0, 9999000, 800, 2 * 800 + 2, 5000, false},
                    ThinCase{"all on 10 pixels", 0, 9999000, 10, 22, 5000, false},
                    ThinCase{"the last ten minutes", 9999000 - 600000, 9999000, 800, 2 * 800 + 2, 99, true},
                    ThinCase{"the spike's minute", 7777000 - 30000, 7777000 + 30000, 800, 63, 5000, true}));

TEST(TrendHistory, NothingToDrawOutsideAndEmpty)
{
    TrendHistory h;
    EXPECT_TRUE(h.thinned(0, 1000, 100).isEmpty());
    h.add(5000, 1);
    EXPECT_TRUE(h.thinned(0, 1000, 0).isEmpty());
    const QList<QPointF> after = h.thinned(0, 1000, 100); // only the point after the range, for the edge
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.first().x(), 5000.0);
}

} // namespace
