/*
 * Shows a dialog that plots one line series per chosen table row against a shared time axis and a
 * value axis, taking its points from the watch's per-row histories. The constructor copies each
 * row's name, unit and decimal count from the table, builds the controls, then redraws once and
 * again after every roundEnded of the watch unless paused. setSpan and setPaused keep the combo
 * box and the pause button in step with the state, so they work whether called from code or from
 * the controls. redraw picks the time window, asks each history for thinned points and sets both
 * axes from what it drew.
 */
#include "TrendWindow.h"

#include "AtomicFile.h"
#include "ControlNames.h"
#include "Gbk.h"
#include "LastUsed.h"
#include "ModalUi.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using controlnames::named;

namespace {

// Used in the window arithmetic of redraw: ten minutes is 600,000 ms.
constexpr qint64 MinuteMs = 60 * 1000;

// The order must match Span: the combo box index is cast straight to Span, so item 0 is
// TenMinutes, 1 Hour and 2 All.
const char *const SpanTexts[] = {
    QT_TRANSLATE_NOOP("TrendWindow", "最近10分钟"),
    QT_TRANSLATE_NOOP("TrendWindow", "最近1小时"),
    QT_TRANSLATE_NOOP("TrendWindow", "全部"),
};

} // namespace

TrendWindow::TrendWindow(const VariableWatch *watch, const VariableTable &table, const QList<int> &rows,
                         QWidget *parent)
    : QDialog(parent), m_watch(watch), m_rows(rows)
{
    setObjectName(QStringLiteral("FormTrend"));
    setWindowTitle(tr("趋势图"));
    // The three lists are filled in the order of rows, so index i in each matches m_rows[i] and
    // the series built for it in build().
    for (int row : rows) {
        const TVariableRecord &e = table.Entries[size_t(row)];
        m_names << gbk::decode(e.VarName.text());
        m_units << gbk::decode(e.VarUnit.text()).trimmed();
        m_decimals << int(e.DecimalPlaces());
    }
    // build() must come before any redraw, which uses the chart, the axes and m_series.
    build();
    // While paused, rounds still arrive but nothing is drawn; setPaused(false) redraws to catch
    // up.
    connect(watch, &VariableWatch::roundEnded, this, [this] {
        if (!m_paused)
            redraw();
    });
    redraw();
}

void TrendWindow::build()
{
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_timeAxis = new QDateTimeAxis;
    m_timeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    m_timeAxis->setTitleText(tr("时间"));
    m_valueAxis = new QValueAxis;
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *series = new QLineSeries;
        series->setName(m_units[i].isEmpty() ? m_names[i] : QStringLiteral("%1 (%2)").arg(m_names[i], m_units[i]));
        series->setUseOpenGL(false);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
        // i is captured by value so each series reports its own index; leaving a point empties the
        // label, entering one also shows it as a tooltip at the cursor.
        connect(series, &QLineSeries::hovered, this, [this, i](const QPointF &point, bool inside) {
            m_hover->setText(inside ? hoverText(i, point) : QString());
            if (inside)
                QToolTip::showText(QCursor::pos(), m_hover->text(), m_view);
        });
        m_series << series;
    }
    m_view = named(new QChartView(m_chart, this), "ChartTrend");
    m_view->setRenderHint(QPainter::Antialiasing, false); // many points: plain lines draw much faster

    m_spanBox = named(new QComboBox(this), "ComboTrendSpan");
    // tr() translates at run time the texts that QT_TRANSLATE_NOOP only marked, in the
    // "TrendWindow" context.
    for (const char *text : SpanTexts)
        m_spanBox->addItem(tr(text));
    controlnames::nameControl(m_spanBox, tr("显示的时间段"));
    m_pauseButton = named(new QPushButton(tr("暂停"), this), "ButtonTrendPause");
    m_pauseButton->setCheckable(true);
    auto *save = named(new QPushButton(tr("保存图片…"), this), "ButtonTrendSave");
    m_hover = named(new QLabel(this), "LabelTrendHover");
    auto *row = new QHBoxLayout;
    row->addWidget(m_spanBox);
    row->addWidget(m_pauseButton);
    row->addWidget(save);
    row->addWidget(m_hover, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_view, 1);
    connect(m_spanBox, &QComboBox::currentIndexChanged, this, [this](int index) { setSpan(Span(index)); });
    connect(m_pauseButton, &QPushButton::toggled, this, &TrendWindow::setPaused);
    connect(save, &QPushButton::clicked, this, &TrendWindow::onSaveClicked);
    resize(900, 560);
}

void TrendWindow::setSpan(Span span)
{
    m_span = span;
    // The box is set only when it differs, so a call that came from the box's own signal does not
    // set it again.
    if (m_spanBox->currentIndex() != int(span))
        m_spanBox->setCurrentIndex(int(span));
    redraw();
}

void TrendWindow::setPaused(bool paused)
{
    m_paused = paused;
    // Same guard as setSpan: toggled from the button reaches here with the button already in that
    // state.
    if (m_pauseButton->isChecked() != paused)
        m_pauseButton->setChecked(paused);
    m_pauseButton->setText(paused ? tr("继续") : tr("暂停"));
    if (!paused)
        redraw();
}

void TrendWindow::redraw()
{
    // first and last cover every history with data; for histories spanning 1,000–5,000 ms and
    // 3,000–9,000 ms they become 1,000 and 9,000.
    qint64 first = 0, last = 0;
    bool any = false;
    for (int row : m_rows)
        if (const TrendHistory *h = m_watch->history(row); h && !h->isEmpty()) {
            first = any ? std::min(first, h->firstMs()) : h->firstMs();
            last = any ? std::max(last, h->lastMs()) : h->lastMs();
            any = true;
        }
    // With no data the window ends at the current time.
    if (!any)
        last = QDateTime::currentMSecsSinceEpoch();
    // Hour with last = 9,000,000 gives from = 5,400,000; All without data falls back to the
    // ten-minute window.
    const qint64 from =
        m_span == Span::All ? (any ? first : last - 10 * MinuteMs) : last - (m_span == Span::Hour ? 60 : 10) * MinuteMs;
    // At least 100 slices, even when the plot area is still narrow or has no width before the
    // dialog is laid out.
    const int slices = std::max(100, int(m_chart->plotArea().width()));
    // Start at infinity so the first point sets both; they stay infinite when nothing was drawn.
    double low = INFINITY, high = -INFINITY;
    m_drawn = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const TrendHistory *h = m_watch->history(m_rows[i]);
        // A row without a history yet gets an empty list, clearing its series until the watch has
        // one.
        const QList<QPointF> points = h ? h->thinned(from, last, slices) : QList<QPointF>();
        for (const QPointF &p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        m_drawn += points.size();
        m_series[i]->replace(points);
    }
    // The upper bound is at least one second past from, so a single point (first equal to last
    // under All) still gets an axis of nonzero width.
    m_timeAxis->setRange(QDateTime::fromMSecsSinceEpoch(from),
                         QDateTime::fromMSecsSinceEpoch(std::max(last, from + 1000)));
    if (!std::isfinite(low)) {
        low = 0;
        high = 1;
    }
    const double margin = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
    m_valueAxis->setRange(low - margin, high + margin);
}

QString TrendWindow::hoverText(int series, const QPointF &point) const
{
    const QString time = QDateTime::fromMSecsSinceEpoch(qint64(point.x())).toString(QStringLiteral("HH:mm:ss"));
    // QList::value returns 0 decimals for an index out of range instead of failing.
    const QString value = QString::number(point.y(), 'f', m_decimals.value(series));
    const QString unit = m_units.value(series);
    return QStringLiteral("%1  %2 %3%4")
        .arg(time, m_names.value(series), value, unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
}

QString TrendWindow::saveImage(const QString &path)
{
    // The view is rendered into a PNG held in memory and only then written, so a failed render
    // leaves no file behind.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_view->grab().save(&buffer, "PNG"))
        return tr("无法生成图片。");
    // An empty message means success; onSaveClicked shows only a non-empty one.
    return atomicfile::write(path, png).message;
}

void TrendWindow::onSaveClicked()
{
    const QString path = ModalUi::saveFileName(this, tr("保存图片"), LastUsed::folder(LastUsed::Dialog::Export),
                                               tr("PNG 图片 (*.png)"), QStringLiteral("png"), true);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Export, path);
    if (const QString problem = saveImage(path); !problem.isEmpty())
        ModalUi::showMessage(this, problem);
}
