#pragma once
// The values of one variable over time, for the trend: bounded memory and cheap drawing whatever the length
// of the reading. Points come in time order. When a history reaches its limit, its older half is thinned to
// the lowest and highest value of every eight points, so a long reading keeps its shape (peaks included)
// with ever coarser old parts, and never more than the limit. Drawing takes at most the lowest and highest
// point of each pixel's slice of the time shown (thinned()), which looks the same as every point at that width.
#include <QList>
#include <QPointF>

#include <vector>

struct TrendPoint {
    qint64 ms = 0; // since the epoch
    double value = 0;
};

class TrendHistory {
public:
    // 8 h at one read a second fits the default whole.
    static constexpr int DefaultLimit = 40000;

    explicit TrendHistory(int limit = DefaultLimit);

    // A point later than (or at) the last one; an earlier one is ignored (the clock was set back).
    void add(qint64 ms, double value);
    const std::vector<TrendPoint> &points() const { return m_points; }
    bool isEmpty() const { return m_points.empty(); }
    qint64 firstMs() const { return m_points.empty() ? 0 : m_points.front().ms; }
    qint64 lastMs() const { return m_points.empty() ? 0 : m_points.back().ms; }
    // The points within [from, to] to draw on width slices: for each slice its lowest and highest point in
    // time order (one when they are the same point), and the last point before from and the first after to,
    // so the line runs to the edges. x is ms since the epoch, y the value.
    QList<QPointF> thinned(qint64 from, qint64 to, int slices) const;
    // The memory the points take.
    size_t memoryBytes() const { return m_points.capacity() * sizeof(TrendPoint); }

private:
    void thinOlderHalf();

    int m_limit;
    std::vector<TrendPoint> m_points;
};
