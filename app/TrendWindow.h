#pragma once
// "趋势图": the chosen rows' values over time while the reading goes on, from the VariableWatch's histories.
// One shared time axis, a legend of names with units, the last 10 minutes, the last hour or everything,
// "暂停" (the values are still kept, only the drawing waits), the time and value under the mouse, and
// "保存图片…" as PNG. Each redraw takes at most two points per pixel of the plot's width from each history
// (TrendHistory::thinned), so eight hours of ten variables draw as fast as a few minutes.
#include "VariableWatch.h"

#include <QDialog>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

class TrendWindow : public QDialog {
    Q_OBJECT
public:
    enum class Span { TenMinutes, Hour, All };

    // rows: the table's rows to plot (those the watch has no history for yet join when it has).
    TrendWindow(const VariableWatch *watch, const VariableTable &table, const QList<int> &rows,
                QWidget *parent = nullptr);

    void setSpan(Span span);
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Draws the histories as they are now.
    void redraw();
    // The chart as a PNG, written through the checked writer; the message on failure.
    QString saveImage(const QString &path);
    QChart *chart() const { return m_chart; }
    // The hover text of a point: "10:15:02  press 123.4 kPa".
    QString hoverText(int series, const QPointF &point) const;
    // Points drawn by the last redraw, all series together.
    qsizetype drawnPoints() const { return m_drawn; }

private:
    void build();
    void onSaveClicked();

    const VariableWatch *m_watch;
    QList<int> m_rows;
    QStringList m_names; // by series
    QStringList m_units;
    QList<int> m_decimals;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QDateTimeAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    QList<QLineSeries *> m_series;
    QComboBox *m_spanBox = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QLabel *m_hover = nullptr;
    Span m_span = Span::TenMinutes;
    bool m_paused = false;
    qsizetype m_drawn = 0;
};
