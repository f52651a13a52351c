// The trend's worst case named for it: eight hours of ten variables read once a second (288,000 points).
// Feeds the core's VariableWatch as the test read does, opens the trend window on all of it and measures a
// redraw (thinning every history to the plot's width, handing the points to the chart and painting the
// view), for "全部" and "最近10分钟", and the memory of the whole program.
//   trend_bench [VARIABLES [HOURS]]     (offscreen without a display)
#include "TrendWindow.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A line of /proc/self/status in MB ("VmRSS", "VmHWM"); -1 where there is none.
double statusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

struct Timing {
    double median = 0, worst = 0;
};

Timing timeRedraws(TrendWindow &trend, QChartView *view, int times)
{
    QList<double> ms;
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < times; ++i) {
        QElapsedTimer clock;
        clock.start();
        trend.redraw();
        QPainter painter(&image);
        view->render(&painter); // what the screen would paint
        painter.end();
        ms << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.last()};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int variables = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int hours = argc > 2 ? std::max(1, atoi(argv[2])) : 8;
    const int seconds = hours * 3600;

    VariableTable table;
    QList<int> rows;
    for (int i = 0; i < variables; ++i) {
        table.Entries[size_t(i)].VarName.setText(QByteArray("V") + QByteArray::number(i));
        table.Entries[size_t(i)].VarUnit.setText("kPa");
        rows << i;
    }
    table.Count = variables;
    const double rssBefore = statusMb("VmRSS:");
    VariableWatch watch;
    QElapsedTimer feed;
    feed.start();
    const QDateTime start = QDateTime::currentDateTime().addSecs(-seconds);
    for (int s = 0; s < seconds; ++s) {
        const QDateTime at = start.addSecs(s);
        for (int i = 0; i < variables; ++i) {
            PlcVariable v;
            v.row = i;
            PlcReading r;
            r.value = 100 * std::sin(double(s) / (300 + 40 * i)) + i * 10 + (s % 97 == 0 ? 30 : 0);
            watch.noteReading(i, v, r, at);
        }
    }
    const double feedMs = double(feed.elapsed());

    TrendWindow trend(&watch, table, rows);
    trend.resize(1280, 720);
    trend.show();
    QCoreApplication::processEvents();
    auto *view = trend.findChild<QChartView *>(QStringLiteral("ChartTrend"));
    size_t kept = 0, historyBytes = 0;
    for (int row : rows) {
        kept += watch.history(row)->points().size();
        historyBytes += watch.history(row)->memoryBytes();
    }
    trend.setSpan(TrendWindow::Span::All);
    const Timing all = timeRedraws(trend, view, 20);
    const qsizetype drawnAll = trend.drawnPoints();
    trend.setSpan(TrendWindow::Span::TenMinutes);
    const Timing recent = timeRedraws(trend, view, 20);

    // The thinning alone: what the core does before Qt Charts takes the points.
    QElapsedTimer thinClock;
    thinClock.start();
    qsizetype thinnedPoints = 0;
    for (int row : rows)
        thinnedPoints +=
            watch.history(row)->thinned(watch.history(row)->firstMs(), watch.history(row)->lastMs(), 1200).size();
    const double thinMs = double(thinClock.nsecsElapsed()) / 1e6;

    std::printf("%d variables x %d s = %d points read, %zu kept (%.1f MB of history), fed in %.0f ms\n", variables,
                seconds, variables * seconds, kept, double(historyBytes) / 1048576, feedMs);
    std::printf("redraw, all %d h (%lld points drawn): median %.1f ms, worst %.1f ms (goal < 50 ms)\n", hours,
                static_cast<long long>(drawnAll), all.median, all.worst);
    std::printf("thinning alone, all %d h to 1200 pixels: %.1f ms (%lld points)\n", hours, thinMs,
                static_cast<long long>(thinnedPoints));
    std::printf("redraw, last 10 minutes (%lld points drawn): median %.1f ms, worst %.1f ms\n",
                static_cast<long long>(trend.drawnPoints()), recent.median, recent.worst);
    std::printf("memory of the whole program: %.1f MB now, %.1f MB at most (goal < 100 MB); %.1f MB before the "
                "history\n",
                statusMb("VmRSS:"), statusMb("VmHWM:"), rssBefore);
    return 0;
}
