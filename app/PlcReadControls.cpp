/*
 * Builds the variable page's read controls and ties them to a PlcController that is their child.
 * Clicks and the context menu call the controller's read, stop and continuous calls, and its
 * signals rewrite the status label, the button texts and the list's value column. Every read and
 * write first passes gatewayUnplugged, which asks until the user says yes once and then stays
 * quiet. Each finished round gives a one-line summary and, when no station answered, offers a PLC
 * search through scanRequested. Writes go through a WriteValueDialog for exactly one writable row.
 */
#include "PlcReadControls.h"

#include "ControlNames.h"
#include "ModalUi.h"
#include "ProjectDocument.h"
#include "TrafficLogWindow.h"
#include "VariableListView.h"
#include "WritePlan.h"
#include "WriteValueDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTime>
#include <QVBoxLayout>

using controlnames::named;

namespace {

// The spin box and the controller both start from this value, so they agree before the user
// changes the box.
constexpr int DefaultPeriodSeconds = 5;

} // namespace

PlcReadControls::PlcReadControls(QWidget *page, VariableListView *list, ProjectDocument &document)
    : QObject(page), m_page(page), m_list(list), m_table(document.table())
{
    m_plc = new PlcController(document, this);
    // The controller takes milliseconds; the box shows seconds.
    m_plc->setPeriod(DefaultPeriodSeconds * 1000);
    build(page);
    connectController();
}

// m_trafficLogWindow is a QPointer, so it is null when the window was never opened, and deleting
// null does nothing.
PlcReadControls::~PlcReadControls()
{
    // The log window shows the controller's log: it goes first.
    delete m_trafficLogWindow;
}

void PlcReadControls::connectController()
{
    connect(m_plc, &PlcController::variableRead, this, &PlcReadControls::showReading);
    connect(m_plc, &PlcController::stateChanged, this, &PlcReadControls::showState);
    connect(m_plc, &PlcController::readStarted, this, [this] {
        // What the status said belongs to the read before.
        m_status->setText(tr("正在读取……"));
    });
    connect(m_plc, &PlcController::nothingToRead, this, [this](bool someUnreadable) {
        // The first text is used when there were rows but none of them could be read; the second
        // when there was nothing to read at all.
        m_status->setText(someUnreadable ? tr("所选变量都不能读取") : tr("没有可读取的变量"));
    });
    connect(m_plc, &PlcController::refused, this, [this](const QString &message) {
        // A refusal with an empty message shows nothing.
        if (!message.isEmpty())
            ModalUi::showMessage(m_page, message);
    });
    connect(m_plc, &PlcController::roundFinished, this, &PlcReadControls::onRoundFinished);
    // Each change of the box goes to the controller in milliseconds; 10 s becomes 10000.
    connect(m_periodBox, &QSpinBox::valueChanged, m_plc, [this](int seconds) { m_plc->setPeriod(seconds * 1000); });
}

void PlcReadControls::build(QWidget *page)
{
    m_readButton = named(new QPushButton(tr("读取PLC"), page), "ButtonReadPlc");
    m_readButton->setToolTip(tr("从PLC读取变量表的每个变量（串口：端口框中的端口，PLC串口参数）"));
    m_continuousButton = named(new QPushButton(tr("连续读取"), page), "ButtonReadContinuous");
    m_continuousButton->setCheckable(true);
    m_periodBox = named(new QSpinBox(page), "SpinReadPeriod");
    // One second to one hour, so the controller's period runs from 1000 to 3,600,000 ms.
    m_periodBox->setRange(1, 3600);
    m_periodBox->setValue(DefaultPeriodSeconds);
    m_periodBox->setSuffix(tr(" 秒"));
    controlnames::nameControl(m_periodBox, tr("连续读取的周期"));
    m_periodBox->setToolTip(tr("连续读取的周期"));
    auto *logButton = named(new QPushButton(tr("通讯日志"), page), "ButtonPlcTrafficLog");
    logButton->setToolTip(tr("PLC串口收发的每一帧"));
    m_status = named(new QLabel(page), "LabelReadStatus");
    m_status->setWordWrap(true);
    // The buttons and the period in a row, the PLC's log and the status under them; the page puts both below
    // its list. The row of buttons is full in the longer languages: the log's button starts the line below.
    auto *row = m_buttonRow = new QHBoxLayout;
    row->addWidget(m_readButton);
    row->addWidget(m_continuousButton);
    row->addWidget(m_periodBox);
    row->addStretch(1);
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(logButton);
    statusRow->addWidget(m_status, 1);
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(row);
    m_layout->addLayout(statusRow);

    auto *readSelected = named(new QAction(tr("读取所选变量"), m_list), "ActionReadSelected");
    auto *writeValue = named(new QAction(tr("写入…"), m_list), "ActionWriteValue");
    auto *menu = m_rowMenu = new QMenu(m_list);
    menu->addAction(readSelected);
    menu->addAction(writeValue);
    // A disabled item says why in its tooltip.
    menu->setToolTipsVisible(true);
    // The write item's state is worked out again each time the menu opens, because the selection
    // and the reading state change between openings.
    connect(menu, &QMenu::aboutToShow, this, [this, writeValue] { showWriteState(writeValue); });
    connect(writeValue, &QAction::triggered, this, &PlcReadControls::writeCurrentRow);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's position is relative to the list's viewport, so it is mapped from there to the
    // screen.
    connect(m_list, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(readSelected, &QAction::triggered, this, [this] {
        const QList<int> rows = m_list->selectedRows();
        // With no selection, or while reading, the item does nothing.
        if (!rows.isEmpty() && !m_plc->isReading())
            readRows(rows);
    });
    connect(logButton, &QPushButton::clicked, this, &PlcReadControls::openTrafficLog);
    connect(m_readButton, &QPushButton::clicked, this, &PlcReadControls::onReadClicked);
    connect(m_continuousButton, &QPushButton::toggled, this, &PlcReadControls::onContinuousToggled);
}

int PlcReadControls::singleSelectedRow() const
{
    const QList<int> rows = m_list->selectedRows();
    // Exactly one selected row gives its index; no selection or several rows give -1.
    return rows.size() == 1 ? rows.constFirst() : -1;
}

void PlcReadControls::showWriteState(QAction *writeValue) const
{
    const int row = singleSelectedRow();
    QString reason;
    // The reasons are checked in a fixed order: the selection first, then a reading in progress,
    // then writeRefusal for the variable itself. An empty reason enables the item.
    if (row < 0 || row >= m_table.Count)
        reason = tr("请只选择一个变量。");
    else if (m_plc->isReading())
        reason = tr("正在读取PLC。");
    else
        reason = writeRefusal(m_table.Entries[size_t(row)]);
    writeValue->setEnabled(reason.isEmpty());
    writeValue->setToolTip(reason.isEmpty() ? tr("向PLC写入这个变量的一个测试值，然后读回") : reason);
}

void PlcReadControls::writeCurrentRow()
{
    const int row = singleSelectedRow();
    // The checks of showWriteState are repeated here, with no message for the first two.
    if (row < 0 || row >= m_table.Count || m_plc->isReading())
        return;
    if (const QString refusal = writeRefusal(m_table.Entries[size_t(row)]); !refusal.isEmpty()) {
        ModalUi::showMessage(m_page, refusal);
        return;
    }
    QString problem;
    // When the user declines the gateway question, problem stays empty and nothing is shown.
    // Because of the short-circuit, line() is asked for only after a yes, and its failure text is
    // shown.
    if (!gatewayUnplugged(Action::Write) || !m_plc->line(&problem)) {
        if (!problem.isEmpty())
            ModalUi::showMessage(m_page, problem);
        return;
    }
    // The controller writes and reads back; the value read back becomes the row's latest reading.
    auto *dialog = new WriteValueDialog(m_table.Entries[size_t(row)], row, *m_plc, m_page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog without blocking, and the dialog deletes itself when closed.
    dialog->open();
}

void PlcReadControls::onReadClicked()
{
    if (m_plc->isActive()) { // the button stops a reading
        m_plc->stop();
        return;
    }
    // The button passes no rows, unlike the context menu, which passes the selected ones.
    readRows({});
}

void PlcReadControls::onContinuousToggled(bool on)
{
    if (!on) {
        m_plc->stop();
        return;
    }
    if (!gatewayUnplugged(Action::Read)) {
        // After a no, showState sets the check box back to the controller's non-continuous state
        // without re-entering this slot.
        showState();
        return;
    }
    // The period is taken from the box at the moment continuous reading starts.
    m_plc->readContinuously(m_periodBox->value() * 1000);
}

bool PlcReadControls::gatewayUnplugged(Action action)
{
    // After one yes the question is never asked again for these controls. A no leaves m_warned
    // false, so the next read or write asks again.
    if (m_warned)
        return true;
    const bool write = action == Action::Write;
    const auto answer =
        ModalUi::ask(m_page, write ? tr("写入PLC") : tr("读取PLC"),
                     write ? tr("写入前请把网关从PLC的总线上断开：一条RS-485线上有两个主站会互相干扰。\n"
                                "现在写入吗？")
                           : tr("读取前请把网关从PLC的总线上断开：一条RS-485线上有两个主站会互相干扰。\n"
                                "现在读取吗？"));
    m_warned = answer == ModalUi::Button::Yes;
    return m_warned;
}

void PlcReadControls::readRows(const QList<int> &rows)
{
    // While a read runs, a new one is ignored before any question is asked.
    if (m_plc->isReading())
        return;
    if (!gatewayUnplugged(Action::Read)) {
        showState();
        return;
    }
    m_plc->read(rows);
}

void PlcReadControls::onRoundFinished(const ReadRound &round, const TableReadList &list)
{
    // A round with a failure shows only that text. It also appears as a message when no request
    // was sent.
    if (!round.failure.isEmpty()) {
        m_status->setText(round.failure);
        if (round.requests == 0)
            ModalUi::showMessage(m_page, round.failure);
        return;
    }
    // Failures count the list's problem rows plus the readings that are not ok. For example, 10
    // readings with 2 bad and 1 problem row give "读取了 11 个变量，3 个失败".
    int failed = int(list.problems.size());
    for (const PlcReading &r : round.readings)
        failed += r.ok() ? 0 : 1;
    // Each round says when it ended, so a continuous reading shows that it goes on.
    QString text = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
    if (round.stopped)
        text += tr("读取已停止。");
    text += tr("读取了 %1 个变量，%2 个失败；%3 次请求，用时 %4 ms")
                .arg(round.readings.size() + list.problems.size())
                .arg(failed)
                .arg(round.requests)
                .arg(round.ms);
    // Each station that stayed silent adds its own clause after a full-width semicolon.
    for (unsigned station : round.silentStations)
        text += tr("；") + silentStationText(station);
    m_status->setText(text);
    // Not one station answered: the line is the likely fault, not the stations (the controller has given
    // the port back, so the search may have it).
    if (round.nothingAnswered() &&
        ModalUi::ask(m_page, tr("读取PLC"),
                     tr("没有一个站应答。PLC的串口参数（波特率、校验位、数据位、停止位）可能与PLC不一致，"
                        "或者接线不通。\n现在搜索PLC，找出PLC的串口参数吗？")) == ModalUi::Button::Yes)
        emit scanRequested();
}

// The one place a reading is put into the list.
void PlcReadControls::showReading(int row, const ReadoutLine &line)
{
    m_list->tableModel()->setReading(row, line);
}

void PlcReadControls::showState()
{
    // While the controller is active, the read button stops it and says so.
    m_readButton->setText(m_plc->isActive() ? tr("停止读取") : tr("读取PLC"));
    // Without the blocker, setChecked would fire toggled and start or stop a reading in
    // onContinuousToggled.
    const QSignalBlocker quiet(m_continuousButton);
    m_continuousButton->setChecked(m_plc->isContinuous());
}

TrafficLogWindow *PlcReadControls::openTrafficLog()
{
    // The window is created on first use. The QPointer turns null if the window is deleted, and a
    // later call then creates it again.
    if (!m_trafficLogWindow) {
        m_trafficLogWindow = new TrafficLogWindow(m_plc->trafficLog(), m_page);
        m_trafficLogWindow->setObjectName(QStringLiteral("PlcTrafficLogWindow"));
        m_trafficLogWindow->setWindowTitle(tr("PLC通讯日志"));
        m_trafficLogWindow->setConsoleShown(false); // the AT console speaks to the gateway only
    }
    m_trafficLogWindow->show();
    m_trafficLogWindow->raise();
    m_trafficLogWindow->activateWindow();
    return m_trafficLogWindow;
}
