#pragma once
// The test read on the variable page: "读取PLC" reads the table once, "连续读取" repeats it with the period
// beside it, the list's context menu reads the selected rows only. The values go to the list's model for its
// column "当前值" (the raw words and the other word order in its tooltip, a failure in red). The reads run on a
// worker thread; the page stays responsive, and a click on the button while reading ends the reading after
// the request in flight.
#include "PlcReader.h"
#include "TestReadout.h"
#include "VariableWatch.h"

#include <QMap>

#include <QObject>

#include <functional>
#include <optional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QThread;
class QVBoxLayout;
class QTimer;
class VariableListView;
class QWidget;
class TrafficLog;

class PlcReadControls : public QObject {
    Q_OBJECT
public:
    // Gives the PLC's serial line on the port of the port box, or nothing with the reason to tell the user.
    using LineSource = std::function<std::optional<SerialLine>(QString *problem)>;

    PlcReadControls(QWidget *page, VariableListView *list, const VariableTable &table);
    ~PlcReadControls() override;

    void setLineSource(LineSource source) { m_lineSource = std::move(source); }
    // Frames go to log (the port's traffic log of the window); set before the first read.
    void setTrafficLog(TrafficLog *log);
    bool isReading() const { return m_reading; }
    // The latest reading of each row read since the project was opened, in row order (a read of the whole
    // table replaces them all), and how the last read was made; for the commissioning report.
    QList<ReadoutLine> lastReadout() const;
    QString lastReadoutNote() const { return m_readoutNote; }
    // Another project was opened: its rows are not the ones read.
    void forgetReadings();
    // The buttons, the period and the status, for the page to lay out below its list.
    QVBoxLayout *layout() const { return m_layout; }
    // For more PLC tools: the row of buttons, the list's context menu, the line and the traffic log.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QMenu *rowMenu() const { return m_rowMenu; }
    const LineSource &lineSource() const { return m_lineSource; }
    TrafficLog *trafficLog() const { return m_trafficLog; }
    // Each row's freshness, counts and values over time, fed by every reading.
    VariableWatch *watch() const { return m_watch; }

signals:
    // No station answered a read and the user chose to search for the PLC's line ("搜索PLC").
    void scanRequested();

private:
    void build(QWidget *page);
    // The one selected row, or -1.
    int singleSelectedRow() const;
    // "写入…" is enabled for one writable variable; disabled, its tooltip says why.
    void showWriteState(QAction *writeValue) const;
    void writeCurrentRow();
    void onReadClicked();
    void onContinuousToggled(bool on);
    void readRows(const QList<int> &rows);
    void onVariableRead(int index, const PlcReading &reading);
    void onFinished(const ReadRound &round);
    // Keeps a row's reading and shows it in the list.
    void keepReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading);
    void showReading(const ReadoutLine &line);
    void showState();
    enum class Action { Read, Write };
    // Before the first read or write: the gateway must be off the PLC's bus. False when the user declines.
    bool gatewayUnplugged(Action action);

    QWidget *m_page;
    VariableListView *m_list;
    const VariableTable &m_table;
    LineSource m_lineSource;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_continuousButton = nullptr;
    QSpinBox *m_periodBox = nullptr;
    QLabel *m_status = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QMenu *m_rowMenu = nullptr;
    VariableWatch *m_watch = nullptr;
    QTimer *m_nextRound = nullptr;
    QThread *m_thread = nullptr;
    PlcReader *m_reader = nullptr;
    StopToken m_readStop; // the stop of the round in flight
    TrafficLog *m_trafficLog = nullptr;
    TableReadList m_round;            // what the round in progress reads
    QList<int> m_roundRows;           // the rows asked for (empty: the whole table)
    QMap<int, ReadoutLine> m_readout; // by row
    QString m_readoutNote;
    bool m_reading = false;
    bool m_warned = false;
};
