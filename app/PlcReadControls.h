#pragma once
// The test read on the variable page: "读取PLC" reads the table once, "连续读取" repeats it with the period
// beside it, the list's context menu reads the selected rows only. The values go to the list's model for its
// column "当前值" (the raw words and the other word order in its tooltip, a failure in red); "通讯日志" shows the
// PLC port's frames. The work is the PlcController's: these controls turn clicks into its slots and its
// signals into controls, and ask the user's questions. A click on the button while reading ends the reading
// after the request in flight.
#include "PlcController.h"

#include <QObject>
#include <QPointer>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class VariableListView;
class QWidget;
class ProjectDocument;
class TrafficLogWindow;

class PlcReadControls : public QObject {
    Q_OBJECT
public:
    // The controls drive a PlcController of their own on document (it is their child).
    PlcReadControls(QWidget *page, VariableListView *list, ProjectDocument &document);
    ~PlcReadControls() override;

    PlcController *controller() const { return m_plc; }
    bool isReading() const { return m_plc->isReading(); }
    // The buttons, the period and the status, for the page to lay out below its list.
    QVBoxLayout *layout() const { return m_layout; }
    // For more PLC tools: the row of buttons and the list's context menu.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    QMenu *rowMenu() const { return m_rowMenu; }
    // Each row's freshness, counts and values over time, fed by every reading.
    VariableWatch *watch() const { return m_plc->watch(); }
    // Opens (or raises) the PLC port's traffic log, as "通讯日志" beside the buttons does.
    TrafficLogWindow *openTrafficLog();

signals:
    // No station answered a read and the user chose to search for the PLC's line ("搜索PLC").
    void scanRequested();

private:
    void build(QWidget *page);
    void connectController();
    // The one selected row, or -1.
    int singleSelectedRow() const;
    // "写入…" is enabled for one writable variable; disabled, its tooltip says why.
    void showWriteState(QAction *writeValue) const;
    void writeCurrentRow();
    void onReadClicked();
    void onContinuousToggled(bool on);
    void readRows(const QList<int> &rows);
    void onRoundFinished(const ReadRound &round, const TableReadList &list);
    // Puts a row's reading into the list's value column (text, colour, tooltip).
    void showReading(int row, const ReadoutLine &line);
    void showState();
    enum class Action { Read, Write };
    // Before the first read or write: the gateway must be off the PLC's bus. False when the user declines.
    bool gatewayUnplugged(Action action);

    QWidget *m_page;
    VariableListView *m_list;
    const VariableTable &m_table; // the document's
    PlcController *m_plc = nullptr;
    QPushButton *m_readButton = nullptr;
    QPushButton *m_continuousButton = nullptr;
    QSpinBox *m_periodBox = nullptr;
    QLabel *m_status = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QMenu *m_rowMenu = nullptr;
    QPointer<TrafficLogWindow> m_trafficLogWindow;
    bool m_warned = false;
};
