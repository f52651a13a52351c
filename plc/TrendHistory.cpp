/*
 * Keeps a time-ordered vector of points bounded by m_limit. add() appends, calling thinOlderHalf()
 * first whenever the vector is full. thinned() binary-searches the same vector to reduce a time
 * range to at most two points per slice. Both rely on the order add() keeps by dropping earlier
 * times.
 */
#include "TrendHistory.h"

#include <algorithm>

namespace {

constexpr int ThinningGroup = 8; // points of the older half that become two

} // namespace

// The floor of 32 keeps the older half at least two groups of eight.
TrendHistory::TrendHistory(int limit) : m_limit(std::max(limit, 4 * ThinningGroup))
{
    m_points.reserve(size_t(m_limit));
}

void TrendHistory::add(qint64 ms, double value)
{
    if (!m_points.empty() && ms < m_points.back().ms)
        return;
    if (int(m_points.size()) >= m_limit)
        thinOlderHalf();
    m_points.push_back({ms, value});
}

void TrendHistory::thinOlderHalf()
{
    // Rounded down to whole groups: 40000 points give a half of 20000, 2500 groups and 5000 points
    // kept, so 25000 remain.
    const size_t half = m_points.size() / 2 / ThinningGroup * ThinningGroup;
    size_t out = 0;
    for (size_t group = 0; group < half; group += ThinningGroup) {
        const auto begin = m_points.begin() + qsizetype(group), end = begin + ThinningGroup;
        const auto [low, high] =
            std::minmax_element(begin, end, [](const TrendPoint &a, const TrendPoint &b) { return a.value < b.value; });
        const TrendPoint first = low->ms <= high->ms ? *low : *high, second = low->ms <= high->ms ? *high : *low;
        // out grows by 2 per group while group grows by 8, so writes never reach a group not yet
        // read.
        m_points[out++] = first;
        m_points[out++] = second;
    }
    m_points.erase(m_points.begin() + qsizetype(out), m_points.begin() + qsizetype(half));
}

QList<QPointF> TrendHistory::thinned(qint64 from, qint64 to, int slices) const
{
    QList<QPointF> out;
    if (m_points.empty() || to < from || slices <= 0)
        return out;
    const auto byTime = [](const TrendPoint &p, qint64 ms) { return p.ms < ms; };
    auto it = std::lower_bound(m_points.begin(), m_points.end(), from, byTime);
    if (it != m_points.begin()) // the line comes in from the left edge
        out << QPointF(double(std::prev(it)->ms), std::prev(it)->value);
    const double span = double(to - from) + 1;
    while (it != m_points.end() && it->ms <= to) {
        // With from 0, to 999 and 100 slices, span is 1000 and ms 537 gives slice 53.
        const int slice = int(double(it->ms - from) * slices / span);
        auto low = it, high = it;
        for (++it; it != m_points.end() && it->ms <= to && int(double(it->ms - from) * slices / span) == slice; ++it) {
            if (it->value < low->value)
                low = it;
            if (it->value > high->value)
                high = it;
        }
        const auto first = low->ms <= high->ms ? low : high, second = low->ms <= high->ms ? high : low;
        out << QPointF(double(first->ms), first->value);
        if (second != first)
            out << QPointF(double(second->ms), second->value);
    }
    if (it != m_points.end()) // and leaves at the right edge
        out << QPointF(double(it->ms), it->value);
    return out;
}
