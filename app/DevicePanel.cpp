#include "DevicePanel.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "ComboIndex.h"
#include "ControlNames.h"
#include "Diagnosis.h"
#include "DownloadPlan.h"
#include "DownloadQuestion.h"
#include "DownloadRecorder.h"
#include "DropDownComboBox.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "PortList.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "TrafficLogWindow.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

using controlnames::named;

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    return named(new QPushButton(DevicePanel::tr(caption), parent), name);
}

// The download bar's width.
constexpr int DownloadBarWidth = 561;

// The item data role that carries the port name behind an item of the port box.
constexpr int PortNameRole = Qt::UserRole;

// Lines of text the note under the reply box always has room for: a note coming or going moves nothing, and
// a longer diagnosis scrolls inside that room.
constexpr int ReplyNoteLines = 4;

const char *const BusyText = QT_TRANSLATE_NOOP("DevicePanel", "另一个命令正在执行，请等它结束后再发送。");

} // namespace

DevicePanel::DevicePanel(GatewayController &gateway, QWidget *parent) : QWidget(parent), m_gateway(gateway)
{
    setObjectName(QStringLiteral("DevicePanel"));
    m_trafficLogWindow = new TrafficLogWindow(m_gateway.trafficLog(), this);
    buildPortStrip();
    buildCommands();
    connectCommands();
    connectGateway();
    m_gateway.setDownloadQuestion([this](const VariableTable &table) { return askBeforeDownload(this, table); });
}

DevicePanel::~DevicePanel()
{
    // The log belongs to the gateway's session: the window lets go of it first.
    delete m_trafficLogWindow;
}

void DevicePanel::buildPortStrip()
{
    // Label, box and button side by side, the label right beside the box it names.
    m_portStrip = named(new QWidget(this), "PortStrip");
    auto *strip = new QHBoxLayout(m_portStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    auto *portLabel = named(new QLabel(tr("下载端口"), m_portStrip), "Label9");
    m_portBox = named(new DropDownComboBox(m_portStrip), "ComboBoxDownCom");
    m_portBox->setEditable(true); // a port the system does not list can be typed in
    m_portBox->setInsertPolicy(QComboBox::NoInsert);
    m_portBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_portBox->setMinimumContentsLength(16);
    controlnames::labelControl(portLabel, m_portBox);
    m_openButton = named(new QPushButton(tr("打开串口"), m_portStrip), "ButtonOpen");
    strip->addWidget(portLabel);
    strip->addWidget(m_portBox);
    strip->addWidget(m_openButton);
}

QWidget *DevicePanel::portStrip() const
{
    return m_portStrip;
}

void DevicePanel::buildCommands()
{
    // Left: the device commands in two rows with the steps under the second; right: the reply box under its
    // caption and the log button, the note under the box; below both: the stop button and the bar.
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    m_readInfoButton = button(this, "ButtonReadVer", QT_TR_NOOP("查询设备信息"));
    m_readSignalButton = button(this, "ButtonReadStrong", QT_TR_NOOP("查询信号强度"));
    // Many gateways at once: the batch window runs the same download on every port it is given.
    m_batchDownloadButton = button(this, "ButtonBatchDownload", QT_TR_NOOP("批量下载…"));
    m_enterConfigButton = button(this, "Button1", QT_TR_NOOP("进入配置"));
    m_downloadButton = button(this, "ButtonDownload", QT_TR_NOOP("下载配置"));
    m_downloadButton->setToolTip(tr("下载配置"));
    m_restartButton = button(this, "Button2", QT_TR_NOOP("重启设备"));
    QPushButton *const rows[2][3] = {{m_readInfoButton, m_readSignalButton, m_batchDownloadButton},
                                     {m_enterConfigButton, m_downloadButton, m_restartButton}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column)
            grid->addWidget(rows[row][column], row, column + 1);
    }
    const char *const steps[][2] = {
        {"Label11", QT_TR_NOOP("第一步")}, {"Label12", QT_TR_NOOP("第二步")}, {"Label13", QT_TR_NOOP("第三步")}};
    for (int column = 0; column < 3; ++column) {
        auto *step = named(new QLabel(tr(steps[column][1]), this), steps[column][0]);
        step->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        grid->addWidget(step, 2, column + 1, Qt::AlignHCenter | Qt::AlignTop);
    }
    grid->addLayout(buildReplyColumn(), 0, 4, 4, 1);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnMinimumWidth(4, 200);
    buildDownloadStrip();
}

void DevicePanel::buildDownloadStrip()
{
    // The bar and the stop button lie on a strip of their own, which the window lays out below its pages,
    // so they stay in sight while a download runs whichever page is shown.
    m_downloadStrip = named(new QWidget(this), "DownloadStrip");
    auto *strip = new QHBoxLayout(m_downloadStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    m_stopButton = named(new QPushButton(tr("停止"), m_downloadStrip), "ButtonStop");
    m_stopButton->setToolTip(tr("在当前命令完成后停止下载（Esc）"));
    m_downloadBar = named(new QProgressBar(m_downloadStrip), "ProgressBar1");
    m_downloadBar->setRange(0, 100);
    m_downloadBar->setValue(0);
    // A successful download ends short of the maximum: a percentage would read "83%" at success.
    m_downloadBar->setTextVisible(false);
    controlnames::nameControl(m_downloadBar, tr("下载进度"));
    // The bar keeps its width when the window grows, as wide as the rows of commands on the form.
    m_downloadBar->setMinimumWidth(DownloadBarWidth);
    m_downloadBar->setSizePolicy(QSizePolicy::Fixed, m_downloadBar->sizePolicy().verticalPolicy());
    strip->addWidget(m_stopButton);
    strip->addWidget(m_downloadBar);
    strip->addStretch(1);
    // The strip keeps its room while hidden, so nothing moves when a download starts.
    QSizePolicy policy = m_downloadStrip->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_downloadStrip->setSizePolicy(policy);
    showDownloadStrip(false);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_downloadStrip);
    connect(escape, &QShortcut::activated, this, &DevicePanel::stopDownload);
}

QLayout *DevicePanel::buildReplyColumn()
{
    auto *caption = named(new QLabel(tr("设备返回信息"), this), "Label10");
    m_trafficLogButton = named(new QPushButton(tr("通讯日志"), this), "ButtonTrafficLog");
    m_replyBox = named(new QTextEdit(this), "RichEdit1");
    m_replyBox->setReadOnly(true);
    m_replyBox->setAcceptRichText(false);
    m_replyBox->setTabChangesFocus(true); // the box only shows: Tab goes on to the next control
    controlnames::labelControl(caption, m_replyBox);
    // The whole diagnosis, wrapped to the box's width, in a room of its own that keeps its height.
    m_replyNote = named(new QLabel, "LabelReplyNote");
    m_replyNote->setWordWrap(true);
    m_replyNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_replyNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *noteRoom = named(new QScrollArea(this), "ReplyNoteRoom");
    noteRoom->setFrameShape(QFrame::NoFrame);
    noteRoom->setWidgetResizable(true);
    noteRoom->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    noteRoom->setWidget(m_replyNote);
    noteRoom->setFixedHeight(m_replyNote->fontMetrics().lineSpacing() * ReplyNoteLines + 4);
    noteRoom->setFocusPolicy(Qt::NoFocus);
    noteRoom->viewport()->setAutoFillBackground(false);
    m_replyNote->setAutoFillBackground(false);
    auto *header = new QHBoxLayout;
    header->addWidget(caption);
    header->addStretch(1);
    header->addWidget(m_trafficLogButton);
    auto *column = new QVBoxLayout;
    column->addLayout(header);
    column->addWidget(m_replyBox, 1);
    column->addWidget(noteRoom);
    return column;
}

void DevicePanel::connectCommands()
{
    // A note speaks of the last command: the next one starts without it. Connected first, so a note the
    // command itself writes stays.
    for (QPushButton *command :
         {m_readInfoButton, m_readSignalButton, m_enterConfigButton, m_downloadButton, m_restartButton})
        connect(command, &QPushButton::clicked, m_replyNote, &QLabel::clear);
    connect(m_trafficLogWindow, &TrafficLogWindow::commandEntered, m_replyNote, &QLabel::clear);
    connect(m_portBox, &DropDownComboBox::dropDown, this, &DevicePanel::onPortListDropDown);
    connect(m_portBox, &QComboBox::activated, this, &DevicePanel::onPortChanged);
    connect(m_portBox, &QComboBox::editTextChanged, this, &DevicePanel::onPortChanged);
    connect(m_openButton, &QPushButton::clicked, this, &DevicePanel::onOpenClicked);
    connect(m_enterConfigButton, &QPushButton::clicked, this, [this] { runQuery(DeviceQuery::EnterConfig); });
    connect(m_restartButton, &QPushButton::clicked, this, [this] { runQuery(DeviceQuery::Restart); });
    connect(m_readInfoButton, &QPushButton::clicked, this, [this] { runQuery(DeviceQuery::ReadInfo); });
    connect(m_readSignalButton, &QPushButton::clicked, this, [this] { runQuery(DeviceQuery::ReadSignal); });
    connect(m_downloadButton, &QPushButton::clicked, this, &DevicePanel::onDownloadClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &DevicePanel::stopDownload);
    connect(m_batchDownloadButton, &QPushButton::clicked, this, &DevicePanel::batchDownloadRequested);
    connect(m_trafficLogButton, &QPushButton::clicked, this, &DevicePanel::onTrafficLogClicked);
    connect(m_trafficLogWindow, &TrafficLogWindow::commandEntered, this, &DevicePanel::onConsoleCommand);
    // Each opening starts the log's times anew: a header says which port, on which line, and when.
    connect(this, &DevicePanel::portOpened, m_trafficLogWindow, [this](const QString &port) {
        m_trafficLogWindow->addPortHeader(port, serialLineText(m_gateway.openedLine()), QDateTime::currentDateTime());
    });
}

void DevicePanel::connectGateway()
{
    connect(&m_gateway, &GatewayController::busy, this, [this] { showReplyNote(tr(BusyText)); });
    connect(&m_gateway, &GatewayController::refused, this, [this](const QString &message) {
        if (!m_silentEnd)
            ModalUi::showMessage(this, message);
        if (m_consoleWaiting)
            answerConsole(false);
    });
    connect(&m_gateway, &GatewayController::opened, this, [this](const SerialLine &line) {
        showOpenState();
        emit portOpened(line.port);
    });
    connect(&m_gateway, &GatewayController::openFailed, this, [this](const QString &error) {
        showOpenState();
        ModalUi::showMessage(this, error);
    });
    connect(&m_gateway, &GatewayController::closed, this, [this](const QString &reason) {
        showOpenState();
        if (!reason.isEmpty() && !isBusy())
            showReplyNote(reason);
    });
    connect(&m_gateway, &GatewayController::answered, this, &DevicePanel::onAnswered);
    connect(&m_gateway, &GatewayController::downloadStarted, this, [this] {
        m_downloadBar->setValue(0);
        m_stopButton->setEnabled(true);
        showDownloadStrip(true);
    });
    connect(&m_gateway, &GatewayController::progress, m_downloadBar, &QProgressBar::setValue);
    connect(&m_gateway, &GatewayController::provisioned, this, [this] { showDownloadStrip(false); });
    connect(&m_gateway, &GatewayController::downloadEnded, this, [this](const QString &message) {
        if (!m_silentEnd)
            ModalUi::showMessage(this, message);
    });
    connect(&m_gateway, &GatewayController::idle, this, [this] {
        // The refusal spoke of the command that has now ended.
        if (m_replyNote->text() == tr(BusyText))
            showReplyNote(QString());
        // Asked for one command only: a close that is then cancelled (by the question about unsaved changes)
        // leaves the next command its messages.
        m_silentEnd = false;
        emit idle();
    });
}

bool DevicePanel::isBusy() const
{
    return m_gateway.isBusy();
}

bool DevicePanel::isDownloading() const
{
    return m_gateway.isDownloading();
}

bool DevicePanel::isPortOpen() const
{
    return m_gateway.isPortOpen();
}

const SerialLine &DevicePanel::openedLine() const
{
    return m_gateway.openedLine();
}

QString DevicePanel::openPortName() const
{
    return m_gateway.openPortName();
}

TrafficLog &DevicePanel::trafficLog()
{
    return m_gateway.trafficLog();
}

void DevicePanel::onPortListDropDown()
{
    const QList<PortEntry> ports = enumeratePorts();
    // Rebuilding the list is no change of the user's: the port stays as it is.
    const QSignalBlocker block(m_portBox);
    m_portBox->clear();
    for (const PortEntry &port : ports)
        m_portBox->addItem(portLabel(port), port.portName);
    m_portBox->setCurrentIndex(-1);
    m_portBox->setEditText(QString());
}

void DevicePanel::onPortChanged()
{
    m_gateway.closePort();
}

QString DevicePanel::chosenPort() const
{
    // An item of the list opens its port; a name or path typed into the box opens that.
    const int index = selectedIndex(m_portBox);
    if (index >= 0)
        return m_portBox->itemData(index, PortNameRole).toString();
    return m_portBox->currentText().trimmed();
}

void DevicePanel::onOpenClicked()
{
    if (isBusy())
        return;
    m_gateway.openPort(chosenPort()); // closes an open port
}

void DevicePanel::showOpenState()
{
    m_openButton->setText(isPortOpen() ? tr("关闭串口") : tr("打开串口"));
}

void DevicePanel::closePort()
{
    m_gateway.releasePort();
    showOpenState();
}

void DevicePanel::setPortName(const QString &port)
{
    m_portBox->setCurrentIndex(-1);
    m_portBox->setEditText(port);
}

void DevicePanel::startDownload()
{
    m_downloadButton->click();
}

void DevicePanel::runQuery(DeviceQuery query, const QByteArray &command)
{
    clearLastAnswer();
    m_gateway.ask(query, command);
}

void DevicePanel::clearLastAnswer()
{
    // What the box and the note show belongs to the command before; a command refused leaves them.
    if (isBusy() || !isPortOpen())
        return;
    m_replyBox->clear();
    showReplyNote(QString());
}

void DevicePanel::onAnswered(const DeviceAnswer &answer)
{
    const bool console = m_consoleWaiting;
    if (!answer.sent) {
        if (!m_silentEnd)
            ModalUi::showMessage(console ? static_cast<QWidget *>(m_trafficLogWindow) : this,
                                 QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        if (console)
            answerConsole(false);
        return;
    }
    if (answer.query == DeviceQuery::EnterConfig) {
        if (!m_silentEnd)
            ModalUi::showMessage(this, answer.message);
        return;
    }
    m_replyBox->setPlainText(gbk::decode(answer.reply));
    showReplyNote(answer.note);
    if (console)
        answerConsole(true);
}

void DevicePanel::answerConsole(bool handled)
{
    m_consoleWaiting = false;
    m_trafficLogWindow->commandHandled(handled);
}

void DevicePanel::showReplyNote(const QString &text)
{
    // Every line of the description: the headline, what was sent and answered, the likely cause.
    m_replyNote->setText(text);
}

void DevicePanel::onTrafficLogClicked()
{
    m_trafficLogWindow->show();
    m_trafficLogWindow->raise();
    m_trafficLogWindow->activateWindow();
}

void DevicePanel::onConsoleCommand(const QString &typed)
{
    if (isBusy()) {
        ModalUi::showMessage(m_trafficLogWindow, tr(BusyText));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    QString problem;
    const std::optional<QByteArray> command = consoleCommandBytes(typed, &problem);
    if (!isPortOpen() || !command) {
        ModalUi::showMessage(m_trafficLogWindow,
                             isPortOpen() ? problem : QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    m_consoleWaiting = true;
    runQuery(DeviceQuery::Console, *command);
}

void DevicePanel::onDownloadClicked()
{
    // The commands are built from the project as it stands now.
    if (!isBusy()) {
        // A download, even one refused for want of an open port, is the command now: the last answer goes.
        m_replyBox->clear();
        showReplyNote(QString());
    }
    m_gateway.download(chosenPort());
}

void DevicePanel::endSilently()
{
    m_silentEnd = true;
    stopDownload();
}

void DevicePanel::stopDownload()
{
    if (!isDownloading())
        return;
    m_gateway.stopDownload();
    m_stopButton->setEnabled(false);
}

void DevicePanel::showDownloadStrip(bool shown)
{
    m_downloadBar->setVisible(shown);
    m_stopButton->setVisible(shown);
    m_downloadStrip->setVisible(shown);
}
