/*
 * Runs the PLC line search of PlcController from a small window. start() passes it the port and
 * the all-stations box, and the controller's signals fill the progress bar, the status line and
 * the list of finds only while m_running marks the search as this window's. Each find goes into
 * m_hits at the same index as its row, so apply() can emit the one the selected row shows. The
 * start button also stops the search, and closing or destroying the window mid-search stops it
 * too. showState() keeps the buttons and fields in step with m_running and the selection.
 */
#include "LineScanWindow.h"

#include "OpenedSettings.h"

#include "ControlNames.h"
#include "LastUsed.h"
#include "PlcController.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using controlnames::named;

LineScanWindow::LineScanWindow(const QString &port, PlcController &plc, QWidget *parent)
    : QDialog(parent), m_port(port), m_plc(plc)
{
    setObjectName(QStringLiteral("FormScanPlc"));
    setWindowTitle(tr("搜索PLC"));
    build();
    // The controller's search may be another window's: only this window's own is shown here.
    connect(&m_plc, &PlcController::scanStarted, this, [this](int tries) {
        if (m_running)
            m_progress->setMaximum(tries);
    });
    connect(&m_plc, &PlcController::scanFound, this, [this](const ScanFound &found) {
        if (m_running)
            onFound(found);
    });
    connect(&m_plc, &PlcController::scanProgress, this, [this](int done, int total, qint64 msLeft) {
        if (!m_running)
            return;
        // Maximum and value both come from each step, so the bar follows the controller's count.
        m_progress->setMaximum(total);
        m_progress->setValue(done);
        m_status->setText(scanProgressText(done, total, msLeft));
    });
    connect(&m_plc, &PlcController::scanFinished, this, [this](const ScanResult &result) {
        if (m_running)
            onFinished(result);
    });
    showState();
}

LineScanWindow::~LineScanWindow()
{
    // Without this the search would run on with no window to show it.
    if (m_running)
        m_plc.stopScan(); // it ends after the try in flight
}

void LineScanWindow::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *portRow = new QHBoxLayout;
    auto *portLabel = new QLabel(tr("串口："), this);
    portRow->addWidget(portLabel);
    m_portEdit = named(new QLineEdit(m_port, this), "EditScanPort");
    controlnames::labelControl(portLabel, m_portEdit);
    portRow->addWidget(m_portEdit);
    layout->addLayout(portRow);
    m_allStations = named(new QCheckBox(tr("搜索全部线路和站号（1-247）"), this), "CheckBoxAllStations");
    layout->addWidget(m_allStations);
    m_progress = named(new QProgressBar(this), "ProgressScan");
    controlnames::nameControl(m_progress, tr("搜索进度"));
    layout->addWidget(m_progress);
    m_found = named(new QTreeWidget(this), "ListScanFound");
    m_found->setRootIsDecorated(false);
    m_found->setHeaderLabels({tr("波特率"), tr("数据位"), tr("校验位"), tr("停止位"), tr("站号")});
    m_found->header()->setStretchLastSection(true);
    // Every column as wide as its caption needs; the window opens wide enough for all of them.
    for (int column = 0; column < m_found->columnCount(); ++column)
        m_found->setColumnWidth(column, std::max(m_found->header()->sectionSizeHint(column),
                                                 fontMetrics().horizontalAdvance(QStringLiteral("115200"))) +
                                            12);
    controlnames::nameControl(m_found, tr("搜索PLC"));
    layout->addWidget(m_found);
    m_status = named(new QLabel(this), "LabelScanStatus");
    layout->addWidget(m_status);
    auto *buttons = new QHBoxLayout;
    m_startButton = named(new QPushButton(this), "ButtonScanStart");
    m_applyButton = named(new QPushButton(tr("应用到设置"), this), "ButtonScanApply");
    auto *closeButton = named(new QPushButton(tr("关闭"), this), "ButtonScanClose");
    buttons->addWidget(m_startButton);
    buttons->addStretch();
    buttons->addWidget(m_applyButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    int columns = 0;
    for (int column = 0; column < m_found->columnCount(); ++column)
        columns += m_found->columnWidth(column);
    const QMargins margins = layout->contentsMargins();
    m_found->setMinimumWidth(columns + 2 * m_found->frameWidth() + 20);
    // The width is the columns, the tree's frame on both sides, the layout margins and 40 pixels:
    // with five 80-pixel columns, a 1-pixel frame and 9-pixel margins that is 400+2+18+40 = 460.
    // The height starts at 360, and sizeHint() sets the floor for both.
    resize(
        QSize(columns + 2 * m_found->frameWidth() + margins.left() + margins.right() + 40, 360).expandedTo(sizeHint()));

    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (m_running)
            m_plc.stopScan();
        else
            start();
    });
    connect(m_applyButton, &QPushButton::clicked, this, &LineScanWindow::apply);
    connect(m_found, &QTreeWidget::itemSelectionChanged, this, &LineScanWindow::showState);
    connect(m_found, &QTreeWidget::itemDoubleClicked, this, &LineScanWindow::apply);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

void LineScanWindow::start()
{
    if (m_running)
        return;
    // The trimmed port is remembered as the last PLC port even if the scan is then refused; an
    // empty one is not stored.
    const QString port = m_portEdit->text().trimmed();
    LastUsed::setPlcPort(port);
    m_hits.clear();
    m_found->clear();
    m_progress->setValue(0);
    m_status->setText(tr("正在搜索……"));
    // This is set before scan() so that signals sent before it returns are shown; it is undone
    // when the controller refuses because its search is still busy.
    m_running = true;
    if (!m_plc.scan(port, m_allStations->isChecked())) {
        m_running = false;
        m_status->setText(tr("上一次搜索尚未结束，请稍后再试"));
    }
    showState();
}

void LineScanWindow::onFound(const ScanFound &found)
{
    // m_hits and the rows grow together, so row i shows m_hits[i]; apply() depends on this.
    m_hits << found;
    auto *row = new QTreeWidgetItem(m_found);
    row->setText(0, QString::number(found.line.baud));
    row->setText(1, QString::number(ScanLine::DataBits));
    row->setText(2, parityName(found.line.parity));
    // Any stop-bit setting other than one stop bit is shown as 2.
    row->setText(3, found.line.stopBits == QSerialPort::OneStop ? QStringLiteral("1") : QStringLiteral("2"));
    row->setText(4, QString::number(found.station));
    // Only the first find is made current, which enables the apply button through the selection
    // signal; later finds leave the user's choice alone.
    if (m_found->topLevelItemCount() == 1)
        m_found->setCurrentItem(row);
}

void LineScanWindow::onFinished(const ScanResult &result)
{
    m_running = false;
    // A failure text replaces the counts; the stopped note is then added to whichever text was
    // set.
    if (!result.failure.isEmpty())
        m_status->setText(result.failure);
    else if (result.found.isEmpty())
        m_status->setText(
            tr("%1（%2 次尝试，用时 %3 ms）").arg(nothingFoundText(result)).arg(result.tries).arg(result.ms));
    else
        m_status->setText(
            tr("找到 %1 处应答（%2 次尝试，用时 %3 ms）").arg(result.found.size()).arg(result.tries).arg(result.ms));
    if (result.stopped)
        m_status->setText(m_status->text() + tr("，已停止"));
    showState();
    // This is emitted after showState(), so receivers find the window idle with its buttons
    // updated.
    emit finished(result);
}

void LineScanWindow::apply()
{
    const int row = m_found->indexOfTopLevelItem(m_found->currentItem());
    // With no current row indexOfTopLevelItem gives -1, and nothing is emitted.
    if (row < 0 || row >= m_hits.size())
        return;
    emit applied(m_hits[row]);
}

void LineScanWindow::showState()
{
    m_startButton->setText(m_running ? tr("停止") : tr("开始搜索"));
    m_allStations->setEnabled(!m_running);
    m_portEdit->setEnabled(!m_running);
    m_applyButton->setEnabled(m_found->currentItem() != nullptr);
}

void LineScanWindow::closeEvent(QCloseEvent *event)
{
    if (m_running)
        m_plc.stopScan(); // the scan ends after the try in flight
    QDialog::closeEvent(event);
}
