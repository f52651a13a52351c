/*
 * Adds the CSV-log and trend buttons to the read controls' row and follows the controls'
 * VariableWatch. Each row change pushes that row's health into the list's model. Each round's end
 * updates the last-round label and, while a log is open, appends one CSV line. The log's header is
 * fixed when the log starts, and rounds whose header differs are skipped, so every line matches
 * the file's columns. A failed append closes the log and shows the error.
 */
#include "PlcMonitor.h"

#include "ControlNames.h"
#include "LastUsed.h"
#include "ModalUi.h"
#include "PlcReadControls.h"
#include "TestReadout.h"
#include "TrendWindow.h"
#include "VariableListView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using controlnames::named;

PlcMonitor::PlcMonitor(QWidget *page, VariableListView *list, const VariableTable &table, PlcReadControls *controls)
    : QObject(page), m_page(page), m_list(list), m_table(table), m_controls(controls)
{
    m_logButton = named(new QPushButton(tr("记录到CSV…"), page), "ButtonReadLog");
    m_logButton->setCheckable(true);
    m_logButton->setToolTip(tr("把每一轮读取的值记录到CSV文件（每轮一行）"));
    auto *trendButton = named(new QPushButton(tr("趋势图…"), page), "ButtonTrend");
    trendButton->setToolTip(tr("所选变量（未选时全部变量）随时间的曲线"));
    m_lastRound = named(new QLabel(page), "LabelLastRound");
    QHBoxLayout *row = controls->buttonRow();
    // Inserting at count() - 1 puts each button before the row's last item; in the row built by
    // PlcReadControls::build that item is the stretch, so the buttons sit beside the period box
    // and the label added below lands after the stretch, at the right end.
    row->insertWidget(row->count() - 1, m_logButton);
    row->insertWidget(row->count() - 1, trendButton);
    connect(trendButton, &QPushButton::clicked, this, &PlcMonitor::openTrend);
    row->addWidget(m_lastRound);
    connect(m_logButton, &QPushButton::toggled, this, &PlcMonitor::onLogToggled);
    connect(controls->watch(), &VariableWatch::rowChanged, this, &PlcMonitor::onRowChanged);
    connect(controls->watch(), &VariableWatch::roundEnded, this, &PlcMonitor::onRoundEnded);
}

void PlcMonitor::onLogToggled(bool on)
{
    if (!on) {
        stopLog();
        return;
    }
    const QString path = ModalUi::saveFileName(m_page, tr("记录到CSV"), LastUsed::folder(LastUsed::Dialog::Export),
                                               tr("CSV 文件 (*.csv)"), QStringLiteral("csv"), true);
    // An empty path means the file dialog was cancelled. In either failure case the button is
    // unticked with its signals blocked, so onLogToggled is not re-entered to stop a log that
    // never opened.
    if (path.isEmpty() || !startLog(path)) {
        const QSignalBlocker blocker(m_logButton);
        m_logButton->setChecked(false);
        return;
    }
    LastUsed::setFolderOf(LastUsed::Dialog::Export, path);
}

bool PlcMonitor::startLog(const QString &path)
{
    // The header is built over the whole table's read list, so later rounds are logged only when
    // their list gives exactly these columns.
    m_logHeader = roundLogHeader(m_table, tableReadList(m_table));
    QString error;
    if (!m_log.open(path, m_logHeader, &error)) {
        ModalUi::showMessage(m_page, error);
        return false;
    }
    // startLog can also be called directly, without the button, so it ticks the button itself; the
    // blocker keeps toggled from calling onLogToggled again.
    const QSignalBlocker blocker(m_logButton);
    m_logButton->setChecked(true);
    m_logButton->setToolTip(tr("正在记录到 %1；再点一次停止").arg(path));
    return true;
}

void PlcMonitor::stopLog()
{
    m_log.close();
    const QSignalBlocker blocker(m_logButton);
    m_logButton->setChecked(false);
    m_logButton->setToolTip(tr("把每一轮读取的值记录到CSV文件（每轮一行）"));
}

void PlcMonitor::onRoundEnded(const TableReadList &list, const ReadRound &round, const QDateTime &at)
{
    m_lastRound->setText(m_controls->watch()->roundText());
    // A read of selected rows, or of a table changed since the log began, has other columns: not logged.
    if (!m_log.isOpen() || round.stopped || roundLogHeader(m_table, list) != m_logHeader)
        return;
    QString error;
    // The time logged is the round's start: the end time minus the round's duration. For example,
    // a round ending at 12:00:01.500 that took 1500 ms is logged at 12:00:00.000.
    if (!m_log.append(roundLogCells(list, round, at.addMSecs(-round.ms)), &error)) {
        // The log is closed and the button unticked before the message appears, so no later round
        // is appended to the failing file.
        stopLog();
        ModalUi::showMessage(m_page, error);
    }
}

void PlcMonitor::onRowChanged(int row)
{
    // The list's model shows a stale value greyed and the counts in the value's tooltip.
    m_list->tableModel()->setHealth(row, m_controls->watch()->health(row));
}

TrendWindow *PlcMonitor::openTrend()
{
    QList<int> rows = m_list->selectedRows();
    // With no selection the trend takes every row, 0 to Count - 1.
    if (rows.isEmpty())
        for (int row = 0; row < m_table.Count; ++row)
            rows << row;
    auto *trend = new TrendWindow(m_controls->watch(), m_table, rows, m_page);
    // The window is a child of the page and deletes itself when closed, so the returned pointer is
    // valid only until then.
    trend->setAttribute(Qt::WA_DeleteOnClose);
    trend->show();
    return trend;
}
