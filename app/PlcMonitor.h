#pragma once
// Watching the PLC from the variable page, on the core's VariableWatch: a value that a later round could not
// update keeps its text, greyed, its tooltip saying since when and why; every value's tooltip gives its
// row's counts (reads, timeouts, exception answers, CRC errors); the row of buttons shows the time and the
// duration of the last round. "记录到CSV…" logs every round of the whole table to a CSV file chosen by the
// user (RoundLogFile: whole lines, written out each round) until it is clicked again. "趋势图…" plots the
// selected rows (every row when none is selected) in a TrendWindow.
#include "RoundLog.h"

#include <QObject>

class PlcReadControls;
class QLabel;
class QPushButton;
class TrendWindow;
class VariableListView;
class QWidget;

class PlcMonitor : public QObject {
    Q_OBJECT
public:
    PlcMonitor(QWidget *page, VariableListView *list, const VariableTable &table, PlcReadControls *controls);

    // Starts logging to path, as choosing it in "记录到CSV…" does; false (with the reason shown) when the
    // file cannot be written.
    bool startLog(const QString &path);
    void stopLog();
    bool isLogging() const { return m_log.isOpen(); }
    // Opens a trend of the selected rows, as "趋势图…" does.
    TrendWindow *openTrend();

private:
    void onLogToggled(bool on);
    void onRowChanged(int row);
    void onRoundEnded(const TableReadList &list, const ReadRound &round, const QDateTime &at);

    QWidget *m_page;
    VariableListView *m_list;
    const VariableTable &m_table;
    PlcReadControls *m_controls;
    QPushButton *m_logButton = nullptr;
    QLabel *m_lastRound = nullptr;
    RoundLogFile m_log;
    QStringList m_logHeader; // the rounds logged are those over exactly these columns
};
