#include "PlcReadControls.h"

#include "ControlNames.h"
#include "ModalUi.h"
#include "VariableListView.h"
#include "WritePlan.h"
#include "WriteValueDialog.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

using controlnames::named;

namespace {

constexpr int DefaultPeriodSeconds = 5;

} // namespace

PlcReadControls::PlcReadControls(QWidget *page, VariableListView *list, const VariableTable &table)
    : QObject(page), m_page(page), m_list(list), m_table(table)
{
    build(page);
    m_watch = new VariableWatch(this);
    m_nextRound = new QTimer(this);
    m_nextRound->setSingleShot(true);
    connect(m_nextRound, &QTimer::timeout, this, [this] { readRows(m_roundRows); });

    // The reader owns the port on its own thread; the page hears from it through queued signals.
    m_thread = new QThread(this);
    m_reader = new PlcReader;
    m_reader->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &PlcReader::variableRead, this, &PlcReadControls::onVariableRead);
    connect(m_reader, &PlcReader::finished, this, &PlcReadControls::onFinished);
    m_thread->start();
}

PlcReadControls::~PlcReadControls()
{
    m_readStop.requestStop();
    QMetaObject::invokeMethod(m_reader, &PlcReader::closePort, Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void PlcReadControls::setTrafficLog(TrafficLog *log)
{
    // Before the first read the reader is idle: its log may be set from here.
    m_reader->setTrafficLog(log);
    m_trafficLog = log;
}

void PlcReadControls::build(QWidget *page)
{
    m_readButton = named(new QPushButton(tr("读取PLC"), page), "ButtonReadPlc");
    m_readButton->setToolTip(tr("从PLC读取变量表的每个变量（串口：端口框中的端口，PLC串口参数）"));
    m_continuousButton = named(new QPushButton(tr("连续读取"), page), "ButtonReadContinuous");
    m_continuousButton->setCheckable(true);
    m_periodBox = named(new QSpinBox(page), "SpinReadPeriod");
    m_periodBox->setRange(1, 3600);
    m_periodBox->setValue(DefaultPeriodSeconds);
    m_periodBox->setSuffix(tr(" 秒"));
    controlnames::nameControl(m_periodBox, tr("连续读取的周期"));
    m_periodBox->setToolTip(tr("连续读取的周期"));
    m_status = named(new QLabel(page), "LabelReadStatus");
    m_status->setWordWrap(true);
    // The buttons and the period in a row, the status under them; the page puts both below its list.
    auto *row = m_buttonRow = new QHBoxLayout;
    row->addWidget(m_readButton);
    row->addWidget(m_continuousButton);
    row->addWidget(m_periodBox);
    row->addStretch(1);
    m_layout = new QVBoxLayout;
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addLayout(row);
    m_layout->addWidget(m_status);

    auto *readSelected = named(new QAction(tr("读取所选变量"), m_list), "ActionReadSelected");
    auto *writeValue = named(new QAction(tr("写入…"), m_list), "ActionWriteValue");
    auto *menu = m_rowMenu = new QMenu(m_list);
    menu->addAction(readSelected);
    menu->addAction(writeValue);
    // A disabled item says why in its tooltip.
    menu->setToolTipsVisible(true);
    connect(menu, &QMenu::aboutToShow, this, [this, writeValue] { showWriteState(writeValue); });
    connect(writeValue, &QAction::triggered, this, &PlcReadControls::writeCurrentRow);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &at) { menu->popup(m_list->viewport()->mapToGlobal(at)); });
    connect(readSelected, &QAction::triggered, this, [this] {
        const QList<int> rows = m_list->selectedRows();
        if (!rows.isEmpty() && !m_reading)
            readRows(rows);
    });
    connect(m_readButton, &QPushButton::clicked, this, &PlcReadControls::onReadClicked);
    connect(m_continuousButton, &QPushButton::toggled, this, &PlcReadControls::onContinuousToggled);
}

int PlcReadControls::singleSelectedRow() const
{
    const QList<int> rows = m_list->selectedRows();
    return rows.size() == 1 ? rows.constFirst() : -1;
}

void PlcReadControls::showWriteState(QAction *writeValue) const
{
    const int row = singleSelectedRow();
    QString reason;
    if (row < 0 || row >= m_table.Count)
        reason = tr("请只选择一个变量。");
    else if (m_reading)
        reason = tr("正在读取PLC。");
    else
        reason = writeRefusal(m_table.Entries[size_t(row)]);
    writeValue->setEnabled(reason.isEmpty());
    writeValue->setToolTip(reason.isEmpty() ? tr("向PLC写入这个变量的一个测试值，然后读回") : reason);
}

void PlcReadControls::writeCurrentRow()
{
    const int row = singleSelectedRow();
    if (row < 0 || row >= m_table.Count || m_reading)
        return;
    if (const QString refusal = writeRefusal(m_table.Entries[size_t(row)]); !refusal.isEmpty()) {
        ModalUi::showMessage(m_page, refusal);
        return;
    }
    QString problem;
    std::optional<SerialLine> line;
    if (!gatewayUnplugged(Action::Write) || !(line = m_lineSource ? m_lineSource(&problem) : std::nullopt)) {
        if (!problem.isEmpty())
            ModalUi::showMessage(m_page, problem);
        return;
    }
    // The dialog owns its own port for the write and the read-back; the page's reader is idle meanwhile.
    auto *dialog = new WriteValueDialog(m_table.Entries[size_t(row)], row, *line, m_trafficLog, m_page);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The value read back after the write is the row's latest reading (the dialog is window-modal: the
    // table cannot change meanwhile).
    connect(dialog, &WriteValueDialog::written, this,
            [this, dialog, row](const WriteOutcome &outcome, const QString &failure) {
                if (failure.isEmpty() && outcome.ok())
                    keepReading(row, dialog->writtenVariable(), outcome.readBack);
            });
    dialog->open();
}

void PlcReadControls::onReadClicked()
{
    if (m_reading || m_nextRound->isActive()) { // the button stops a reading
        m_nextRound->stop();
        m_continuousButton->setChecked(false);
        m_readStop.requestStop();
        showState();
        return;
    }
    readRows({});
}

void PlcReadControls::onContinuousToggled(bool on)
{
    if (!on) {
        m_nextRound->stop();
        m_readStop.requestStop();
        showState();
        return;
    }
    if (!m_reading)
        readRows({});
}

bool PlcReadControls::gatewayUnplugged(Action action)
{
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
    if (m_reading)
        return;
    QString problem;
    std::optional<SerialLine> line;
    if (!gatewayUnplugged(Action::Read) || !(line = m_lineSource ? m_lineSource(&problem) : std::nullopt)) {
        m_continuousButton->setChecked(false);
        if (!problem.isEmpty())
            ModalUi::showMessage(m_page, problem);
        return;
    }
    m_roundRows = rows;
    m_round = tableReadList(m_table, rows);
    if (rows.isEmpty()) // a read of the whole table replaces every value kept before
        m_readout.clear();
    m_readoutNote = readoutSourceText(*line);
    for (const auto &[row, why] : m_round.problems)
        keepReading(row, std::nullopt, PlcReading{{}, {}, {}, why});
    if (m_round.variables.isEmpty()) {
        m_continuousButton->setChecked(false);
        m_status->setText(m_round.problems.isEmpty() ? tr("没有可读取的变量") : tr("所选变量都不能读取"));
        return;
    }
    ReadJob job;
    job.variables = m_round.variables;
    job.line = *line;
    job.keepPortOpen = m_continuousButton->isChecked();
    m_readStop = job.stop; // a round of its own: a stop asked now holds even before it has begun
    m_reading = true;
    // What the status said belongs to the read before.
    m_status->setText(tr("正在读取……"));
    showState();
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, job] { reader->read(job); }, Qt::QueuedConnection);
}

void PlcReadControls::onVariableRead(int index, const PlcReading &reading)
{
    if (index >= 0 && index < m_round.variables.size())
        keepReading(m_round.variables[index].row, m_round.variables[index], reading);
}

void PlcReadControls::onFinished(const ReadRound &round)
{
    m_reading = false;
    if (!round.failure.isEmpty()) {
        m_continuousButton->setChecked(false);
        m_nextRound->stop();
        // The port is gone: no value shown is current any more.
        for (auto it = m_readout.begin(); it != m_readout.end(); ++it) {
            if (!it->ok())
                continue;
            it->error = tr("已过期（%1）：%2").arg(it->value, round.failure);
            showReading(*it);
        }
        m_status->setText(round.failure);
        if (round.requests == 0)
            ModalUi::showMessage(m_page, round.failure);
        showState();
        return;
    }
    int failed = int(m_round.problems.size());
    for (const PlcReading &r : round.readings)
        failed += r.ok() ? 0 : 1;
    // Each round says when it ended, so a continuous reading shows that it goes on.
    QString text = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ');
    if (round.stopped)
        text += tr("读取已停止。");
    text += tr("读取了 %1 个变量，%2 个失败；%3 次请求，用时 %4 ms")
                .arg(round.readings.size() + m_round.problems.size())
                .arg(failed)
                .arg(round.requests)
                .arg(round.ms);
    for (unsigned station : round.silentStations)
        text += tr("；") + silentStationText(station);
    m_status->setText(text);
    m_watch->noteRound(m_round, round, QDateTime::currentDateTime());
    if (round.nothingAnswered()) {
        // Not one station answered: the line is the likely fault, not the stations.
        m_continuousButton->setChecked(false);
        m_nextRound->stop();
        showState();
        if (ModalUi::ask(m_page, tr("读取PLC"),
                         tr("没有一个站应答。PLC的串口参数（波特率、校验位、数据位、停止位）可能与PLC不一致，"
                            "或者接线不通。\n现在搜索PLC，找出PLC的串口参数吗？")) == ModalUi::Button::Yes)
            emit scanRequested();
        return;
    }
    if (m_continuousButton->isChecked() && !round.stopped)
        m_nextRound->start(int(std::max<qint64>(0, m_periodBox->value() * 1000LL - round.ms)));
    showState();
}

void PlcReadControls::keepReading(int row, const std::optional<PlcVariable> &variable, const PlcReading &reading)
{
    if (row < 0 || row >= m_table.Count)
        return;
    const ReadoutLine line =
        readoutLine(m_table.Entries[size_t(row)], RowReading{row, variable, reading}, QDateTime::currentDateTime());
    m_readout.insert(row, line);
    showReading(line);
    m_watch->noteReading(row, variable, reading, line.at);
}

void PlcReadControls::showReading(const ReadoutLine &line)
{
    m_list->tableModel()->setReading(line.row, line);
}

QList<ReadoutLine> PlcReadControls::lastReadout() const
{
    return m_readout.values(); // in row order
}

void PlcReadControls::forgetReadings()
{
    m_readout.clear();
    m_readoutNote.clear();
    m_watch->clear();
}

void PlcReadControls::showState()
{
    const bool active = m_reading || m_nextRound->isActive() || m_continuousButton->isChecked();
    m_readButton->setText(active ? tr("停止读取") : tr("读取PLC"));
    // A reading holds its port only while it runs or its next round is due: then the gateway, the scan or a
    // write may have it at once.
    // The reader is idle here, so the hand-over is immediate; a round that ends closes its port itself.
    if (!active && !m_reading)
        QMetaObject::invokeMethod(m_reader, &PlcReader::closePort, Qt::BlockingQueuedConnection);
}
