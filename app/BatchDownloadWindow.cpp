/*
 * Builds and runs the batch-download dialog. The dialog has a checkable port list made of system
 * ports plus typed ones, an optional devices sheet path, two option boxes and a results table.
 * start() checks the sheet and the ports and asks before downloading. It may then close the port
 * the main window holds, and hands the targets to a BatchDownload whose rows report from their own
 * threads. Each report is queued back to updateRow on this thread. When every row has reached an
 * end state, showResults waits for the threads, writes each row's final text, and clears m_batch.
 * m_recordProblems is written by the row threads and read in showResults, both under
 * m_recordMutex.
 */
#include "BatchDownloadWindow.h"

#include "PortRegistry.h"

#include "ControlNames.h"
#include "DownloadQuestion.h"
#include "DownloadRecorder.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "PortList.h"
#include "WrappingTextDelegate.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column order of the results table; ColumnCount sizes the table and bounds the loop that colours
// a failed row.
enum Column { PortColumn, IdentityColumn, ProgressColumn, ResultColumn, ColumnCount };

// The background of a failed row: light enough for the text, plain enough to see at a glance.
const QColor FailedRowColour(0xf8, 0xd7, 0xd7);

// Auto-default is off so Return in a line edit does not also press a button of the dialog; the
// typed-port field handles Return itself through returnPressed.
QPushButton *button(const QString &text, const char *objectName, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

// A received or sent text on one line: control characters as escapes.
QString oneLine(const QByteArray &bytes)
{
    // Escaping CR and LF keeps a command and its reply on one line of the result text, e.g. a
    // reply ending in CR LF shows the two escapes as text.
    QString text = gbk::decode(bytes);
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

} // namespace

BatchDownloadWindow::BatchDownloadWindow(const TProjectSettings &settings, const VariableTable &table, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_table(std::make_unique<VariableTable>(table))
{
    setObjectName(QStringLiteral("BatchDownloadWindow"));
    setWindowTitle(tr("批量下载"));
    // build must come before refreshPorts, which reads and refills m_ports.
    build();
    refreshPorts();
}

BatchDownloadWindow::~BatchDownloadWindow() = default;

void BatchDownloadWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *portsLabel = new QLabel(tr("串口（勾选要下载的串口）："), this);
    layout->addWidget(portsLabel);
    m_ports = new QListWidget(this);
    m_ports->setObjectName(QStringLiteral("ListBatchPorts"));
    controlnames::labelControl(portsLabel, m_ports);
    layout->addWidget(m_ports);

    auto *typed = new QHBoxLayout;
    m_typedPort = new QLineEdit(this);
    m_typedPort->setObjectName(QStringLiteral("EditBatchPort"));
    m_typedPort->setPlaceholderText(tr("其他串口，例如 /dev/ttyUSB0 或 COM3"));
    controlnames::nameControl(m_typedPort, tr("其他串口"));
    QPushButton *add = button(tr("添加"), "ButtonBatchAddPort", this);
    QPushButton *refresh = button(tr("刷新"), "ButtonBatchRefresh", this);
    typed->addWidget(m_typedPort, 1);
    typed->addWidget(add);
    typed->addWidget(refresh);
    layout->addLayout(typed);

    auto *sheet = new QHBoxLayout;
    auto *devicesLabel = new QLabel(tr("设备表（可选）："), this);
    sheet->addWidget(devicesLabel);
    m_devices = new QLineEdit(this);
    m_devices->setObjectName(QStringLiteral("EditBatchDevices"));
    controlnames::labelControl(devicesLabel, m_devices);
    m_devices->setPlaceholderText(tr("CSV：port 列和要替换的设置列，例如 MqttBlock.ClientID"));
    QPushButton *browse = button(tr("浏览…"), "ButtonBatchDevices", this);
    sheet->addWidget(m_devices, 1);
    sheet->addWidget(browse);
    layout->addLayout(sheet);

    auto *options = new QHBoxLayout;
    m_enterConfig = new QCheckBox(tr("先进入配置"), this);
    m_enterConfig->setObjectName(QStringLiteral("CheckBatchEnterConfig"));
    m_reboot = new QCheckBox(tr("下载后重启设备"), this);
    m_reboot->setObjectName(QStringLiteral("CheckBatchReboot"));
    options->addWidget(m_enterConfig);
    options->addWidget(m_reboot);
    options->addStretch(1);
    layout->addLayout(options);

    m_rows = new QTableWidget(0, ColumnCount, this);
    m_rows->setObjectName(QStringLiteral("TableBatchRows"));
    m_rows->setHorizontalHeaderLabels({tr("串口"), tr("设备标识"), tr("进度"), tr("结果")});
    // Port and identity as wide as they need, the result takes the rest and shows its whole text.
    QHeaderView *header = m_rows->horizontalHeader();
    header->setSectionResizeMode(PortColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(IdentityColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ProgressColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(ResultColumn, QHeaderView::Stretch);
    // The progress column starts at twice the width of a three-digit step count pair, room for the
    // bar's "done/total" text.
    m_rows->setColumnWidth(ProgressColumn, fontMetrics().horizontalAdvance(QStringLiteral("000/000")) * 2);
    WrappingTextDelegate::wrapTextOf(m_rows, ResultColumn);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->verticalHeader()->hide();
    controlnames::nameControl(m_rows, tr("下载结果"));
    layout->addWidget(m_rows, 1);

    auto *buttons = new QHBoxLayout;
    m_start = button(tr("开始下载"), "ButtonBatchStart", this);
    m_stop = button(tr("停止"), "ButtonBatchStop", this);
    // Stop is enabled only while a run exists; start and showResults switch it together with
    // m_start.
    m_stop->setEnabled(false);
    QPushButton *close = button(tr("关闭"), "ButtonBatchClose", this);
    buttons->addStretch(1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(760, 520);

    connect(add, &QPushButton::clicked, this, &BatchDownloadWindow::addTypedPort);
    connect(m_typedPort, &QLineEdit::returnPressed, this, &BatchDownloadWindow::addTypedPort);
    connect(refresh, &QPushButton::clicked, this, &BatchDownloadWindow::refreshPorts);
    connect(browse, &QPushButton::clicked, this, &BatchDownloadWindow::chooseDevicesSheet);
    connect(m_start, &QPushButton::clicked, this, &BatchDownloadWindow::start);
    connect(m_stop, &QPushButton::clicked, this, &BatchDownloadWindow::stop);
    // Close goes through closeEvent, which defers closing while a run is active.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void BatchDownloadWindow::refreshPorts()
{
    // The checked names and the hand-added names are read before clear() deletes the items;
    // UserRole holds the port name and UserRole + 1 marks an item added by hand.
    QStringList checked = checkedPorts();
    QStringList typed; // added by hand: kept, they are not listed by the system
    for (int i = 0; i < m_ports->count(); ++i)
        if (m_ports->item(i)->data(Qt::UserRole + 1).toBool())
            typed << m_ports->item(i)->data(Qt::UserRole).toString();
    m_ports->clear();
    auto addItem = [&](const QString &name, const QString &label, bool byHand) {
        auto *item = new QListWidgetItem(label, m_ports);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, name);
        item->setData(Qt::UserRole + 1, byHand);
        // A port stays checked across a refresh by its name, so a port the system no longer lists
        // loses its check together with its item.
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    };
    for (const PortEntry &port : enumeratePorts())
        addItem(port.portName, portLabel(port), false);
    for (const QString &name : typed)
        addItem(name, name, true);
}

void BatchDownloadWindow::addTypedPort()
{
    const QString name = m_typedPort->text().trimmed();
    if (name.isEmpty())
        return;
    for (int i = 0; i < m_ports->count(); ++i) {
        // Both sides go through portIdentity, so two spellings that map to one port check the
        // existing item instead of adding a second.
        if (portIdentity(m_ports->item(i)->data(Qt::UserRole).toString()) == portIdentity(name)) {
            m_ports->item(i)->setCheckState(Qt::Checked); // already listed: one port, one row
            m_typedPort->clear();
            return;
        }
    }
    auto *item = new QListWidgetItem(name, m_ports);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, name);
    // Marked as typed so refreshPorts keeps it after clearing the list.
    item->setData(Qt::UserRole + 1, true);
    item->setCheckState(Qt::Checked);
    m_typedPort->clear();
}

void BatchDownloadWindow::chooseDevicesSheet()
{
    const QString path = ModalUi::openFileName(this, tr("选择设备表"), QFileInfo(m_devices->text()).absolutePath(),
                                               tr("设备表 (*.csv);;所有文件 (*)"));
    // A cancelled dialog returns an empty path and leaves the field as it was.
    if (!path.isEmpty())
        m_devices->setText(path);
}

QStringList BatchDownloadWindow::checkedPorts() const
{
    QStringList ports;
    for (int i = 0; i < m_ports->count(); ++i)
        if (m_ports->item(i)->checkState() == Qt::Checked)
            ports << m_ports->item(i)->data(Qt::UserRole).toString();
    return ports;
}

void BatchDownloadWindow::start()
{
    // A click while a run exists does nothing.
    if (m_batch)
        return;
    QStringList problems;
    std::optional<DevicesSheet> sheet;
    // A sheet is read only when a path is given; its problems join the list and stop the start
    // like any other.
    if (const QString path = m_devices->text().trimmed(); !path.isEmpty()) {
        sheet = readDevicesSheet(path, m_settings);
        problems += sheet->problems;
    }
    const QStringList ports = checkedPorts();
    // A sheet alone is enough to go on; prepareBatch then gets an empty port list together with
    // the sheet.
    if (ports.isEmpty() && !sheet)
        problems << tr("请勾选要下载的串口，或选择设备表。");
    QList<BatchTarget> targets;
    // prepareBatch runs only when nothing is wrong yet, and may add problems of its own through
    // the pointer.
    if (problems.isEmpty())
        targets = prepareBatch(m_settings, *m_table, ports, sheet ? &*sheet : nullptr, &problems);
    if (!problems.isEmpty()) {
        ModalUi::showBox(this, tr("无法开始批量下载"), problems.join(QLatin1Char('\n')), ModalUi::Icon::Warning);
        return;
    }
    // The user confirms the download before any port is released, so cancelling here leaves the
    // main window's port open.
    if (!askBeforeDownload(this, *m_table))
        return;
    if (!releaseHeldPort(targets))
        return;

    showRows(targets);
    BatchOptions options;
    options.enterConfig = m_enterConfig->isChecked();
    options.reboot = m_reboot->isChecked();
    // Each row is recorded on its own thread as it ends; a record that could not be written shows with it.
    m_recordProblems = QStringList(targets.size());
    // targets is captured by value, so the callback keeps its own copy for as long as the batch
    // holds it.
    options.rowEnded = [this, targets](int row, const BatchResult &result) {
        // When batchRowFacts gives nothing, no record is written and the row's entry stays empty.
        if (const std::optional<DownloadFacts> facts = batchRowFacts(targets.at(row), result, m_projectPath)) {
            const RecordingOutcome recorded = recordDownload(*facts);
            // The lock covers only the write into the shared list; recording itself runs outside
            // it, so rows do not wait on each other's records.
            QMutexLocker lock(&m_recordMutex);
            m_recordProblems[row] = recorded.message;
        }
    };
    // Steps a row has beyond the download's commands; e.g. both options checked give 2, which
    // showEndOfRow later removes from a bar's range.
    m_extraSteps = (options.enterConfig ? 1 : 0) + (options.reboot ? 1 : 0);
    m_rowsEnded = 0;
    // The rows report from their own threads; the table is changed on this one.
    m_batch = std::make_unique<BatchDownload>(targets, options, [this](int row, const BatchRowStatus &status) {
        // The queued call moves each report onto this object's thread; status is captured by
        // value, so the queued copy does not depend on the row thread's.
        QMetaObject::invokeMethod(
            this, [this, row, status] { updateRow(row, status); }, Qt::QueuedConnection);
    });
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // m_batch is already set here, so updateRow, which drops reports while m_batch is null,
    // accepts the first queued report.
    m_batch->start();
}

void BatchDownloadWindow::setGatewayPortRelease(std::function<void()> releasePort)
{
    m_releasePort = std::move(releasePort);
}

// A port the main window holds for the gateway would refuse its row: offer to close it there. False when the
// user keeps it open (nothing starts). Any other holder refuses its row with the registry's message.
bool BatchDownloadWindow::releaseHeldPort(const QList<BatchTarget> &targets)
{
    // With no release function set there is nothing to offer, and start goes on.
    if (!m_releasePort)
        return true;
    // Only the first target whose port is held for the gateway is named in the question; the
    // release function is called once.
    const auto uses = std::find_if(targets.begin(), targets.end(), [](const BatchTarget &t) {
        return PortRegistry::holder(t.port) == PortUse::Gateway;
    });
    if (uses == targets.end())
        return true;
    const int choice = ModalUi::choose(
        this, tr("串口“%1”正由本程序的主窗口打开着。要在主窗口中关闭它，再开始批量下载吗？").arg(uses->port),
        {tr("关闭并开始"), tr("取消")});
    // Any answer other than the first button cancels the start and keeps the port.
    if (choice != 0)
        return false;
    m_releasePort();
    return true;
}

void BatchDownloadWindow::stop()
{
    if (!m_batch)
        return;
    // The run is not ended here: m_batch stays until every row has reported its end, and only Stop
    // is disabled.
    m_batch->stop();
    m_stop->setEnabled(false);
}

void BatchDownloadWindow::showRows(const QList<BatchTarget> &targets)
{
    m_rows->setRowCount(int(targets.size()));
    for (int row = 0; row < targets.size(); ++row) {
        m_rows->setItem(row, PortColumn, new QTableWidgetItem(targets.at(row).port));
        m_rows->setItem(row, IdentityColumn, new QTableWidgetItem(targets.at(row).identity));
        auto *bar = new QProgressBar(m_rows);
        // Each row starts at 0/1 with the Waiting text; the first status replaces the range with
        // the real step count.
        bar->setRange(0, 1);
        bar->setValue(0);
        bar->setFormat(QStringLiteral("%v/%m"));
        m_rows->setCellWidget(row, ProgressColumn, bar);
        m_rows->setItem(row, ResultColumn, new QTableWidgetItem(batchStateText(BatchState::Waiting)));
    }
}

void BatchDownloadWindow::updateRow(int row, const BatchRowStatus &status)
{
    // A report still queued after showResults has reset m_batch, or one for a row beyond the
    // table, is dropped.
    if (!m_batch || row >= m_rows->rowCount())
        return;
    if (auto *bar = qobject_cast<QProgressBar *>(m_rows->cellWidget(row, ProgressColumn))) {
        // std::max keeps the range at least 1, so a status with zero steps shows 0/1 rather than
        // an empty range.
        bar->setRange(0, std::max(1, status.steps));
        bar->setValue(status.step);
    }
    m_rows->item(row, ResultColumn)->setText(batchStateText(status.state));
    // Only end states count towards m_rowsEnded; Running and Waiting are updates within a row.
    if (status.state == BatchState::Running || status.state == BatchState::Waiting)
        return;
    // Each row is expected to report one end state; when the count reaches the row count, e.g. 3
    // of 3, the results are shown.
    if (++m_rowsEnded == m_rows->rowCount())
        showResults();
}

void BatchDownloadWindow::showResults()
{
    m_batch->wait(); // every row has reported its end; the threads are finishing
    const QList<BatchResult> results = m_batch->results();
    for (int row = 0; row < results.size(); ++row) {
        const BatchResult &r = results.at(row);
        // Elapsed time shows in seconds with one decimal, e.g. 12345 ms gives "12.3".
        QString text =
            QStringLiteral("%1  %2  %3")
                .arg(batchStateText(r.state), tr("%1 秒").arg(double(r.elapsedMs) / 1000.0, 0, 'f', 1), r.message);
        // Command and reply appear only when the result carries a command; an empty reply shows a
        // fixed marker.
        if (!r.command.isEmpty())
            text += tr("  命令：%1  回答：%2")
                        .arg(oneLine(r.command), r.reply.isEmpty() ? tr("（无回答）") : oneLine(r.reply));
        {
            // Read under the same lock the row threads write under.
            QMutexLocker lock(&m_recordMutex);
            // value() gives an empty string for a row beyond the list, so such a row simply adds
            // nothing.
            if (!m_recordProblems.value(row).isEmpty())
                text += QStringLiteral("  ") + m_recordProblems.at(row);
        }
        m_rows->item(row, ResultColumn)->setText(text);
        // The tooltip lets the whole text be read when the cell is narrow.
        m_rows->item(row, ResultColumn)->setToolTip(text);
        showEndOfRow(row, r);
    }
    // Grows each row to fit its wrapped result text.
    m_rows->resizeRowsToContents();
    // m_batch is reset only after its results are read; from here running() is false and updateRow
    // drops late reports.
    m_batch.reset();
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    emit finished();
    // A close requested during the run was deferred by closeEvent; now that m_batch is gone, it
    // goes through, after finished has been emitted.
    if (m_closeWhenDone)
        close();
}

void BatchDownloadWindow::showEndOfRow(int row, const BatchResult &result)
{
    // A failed row stands out; a row that did not succeed shows on its bar the configuration commands the
    // device confirmed, of all the download's, as its text says.
    if (result.state == BatchState::Failed) {
        for (int column = 0; column < ColumnCount; ++column) {
            if (QTableWidgetItem *item = m_rows->item(row, column))
                item->setBackground(FailedRowColour);
        }
    }
    auto *bar = qobject_cast<QProgressBar *>(m_rows->cellWidget(row, ProgressColumn));
    // A row that succeeded keeps its full bar.
    if (!bar || result.state == BatchState::Succeeded)
        return;
    // The extra steps leave the range, so the bar counts only the download's commands; e.g. 14
    // steps with both options give 12, and commandsSent is clamped to that.
    bar->setRange(0, std::max(1, bar->maximum() - m_extraSteps));
    bar->setValue(std::min(result.commandsSent, bar->maximum()));
}

void BatchDownloadWindow::closeEvent(QCloseEvent *event)
{
    if (m_batch) {
        // The rows end after their command in flight; the window closes then.
        m_closeWhenDone = true;
        stop();
        // Ignoring the event keeps the window open; showResults calls close() again once m_batch
        // is reset, and that close is accepted.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
