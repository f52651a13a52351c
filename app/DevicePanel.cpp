#include "DevicePanel.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "ComboIndex.h"
#include "ControlNames.h"
#include "Diagnosis.h"
#include "DownloadPlan.h"
#include "DownloadStopGuard.h"
#include "DropDownComboBox.h"
#include "Gbk.h"
#include "GuiWaiter.h"
#include "ModalUi.h"
#include "PortList.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SettingsPage.h"
#include "SignalReading.h"
#include "TrafficLogWindow.h"
#include "Utf8.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

using controlnames::named;

namespace {

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    return named(new QPushButton(DevicePanel::tr(caption), parent), name);
}

// The item data role that carries the port name behind an item of the port box.
constexpr int PortNameRole = Qt::UserRole;

} // namespace

DevicePanel::DevicePanel(ProjectState &state, SettingsPage &settings, QWidget *parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    setObjectName(QStringLiteral("DevicePanel"));
    m_device = new SerialPortDevice(this);
    m_device->setObjectName(QStringLiteral("YbCommDevice1"));
    m_device->setTrafficLog(&m_trafficLog);
    m_trafficLogWindow = new TrafficLogWindow(m_trafficLog, this);
    buildPortStrip();
    buildCommands();
    connectCommands();
    m_openButtonTimer->start();
}

DevicePanel::~DevicePanel()
{
    // The log is a member: the window and the port (children, deleted after the members) let go of it first.
    delete m_trafficLogWindow;
    m_device->close();
    m_device->setTrafficLog(nullptr);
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
    m_openButtonTimer = named(new QTimer(this), "Timer1");
    m_openButtonTimer->setInterval(100);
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

    m_stopButton = named(new QPushButton(tr("停止"), this), "ButtonStop");
    m_stopButton->setToolTip(tr("在当前命令完成后停止下载（Esc）"));
    m_downloadBar = named(new QProgressBar(this), "ProgressBar1");
    m_downloadBar->setRange(0, 100);
    m_downloadBar->setValue(0);
    // A successful download ends short of the maximum: a percentage would read "83%" at success.
    m_downloadBar->setTextVisible(false);
    controlnames::nameControl(m_downloadBar, tr("下载进度"));
    // Both keep their room while hidden, so nothing moves when a download starts.
    for (QWidget *w : {static_cast<QWidget *>(m_stopButton), static_cast<QWidget *>(m_downloadBar)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
        w->hide();
    }
    grid->addWidget(m_stopButton, 4, 0);
    grid->addWidget(m_downloadBar, 4, 1, 1, 3);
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
    // The whole diagnosis, wrapped to the box's width.
    m_replyNote = named(new QLabel(this), "LabelReplyNote");
    m_replyNote->setWordWrap(true);
    m_replyNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *header = new QHBoxLayout;
    header->addWidget(caption);
    header->addStretch(1);
    header->addWidget(m_trafficLogButton);
    auto *column = new QVBoxLayout;
    column->addLayout(header);
    column->addWidget(m_replyBox, 1);
    column->addWidget(m_replyNote);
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
    connect(m_openButtonTimer, &QTimer::timeout, this, &DevicePanel::refreshOpenButton);
    connect(m_enterConfigButton, &QPushButton::clicked, this, &DevicePanel::onEnterConfigClicked);
    connect(m_restartButton, &QPushButton::clicked, this, &DevicePanel::onRestartClicked);
    connect(m_readInfoButton, &QPushButton::clicked, this, &DevicePanel::onReadInfoClicked);
    connect(m_readSignalButton, &QPushButton::clicked, this, &DevicePanel::onReadSignalClicked);
    connect(m_downloadButton, &QPushButton::clicked, this, &DevicePanel::onDownloadClicked);
    connect(m_batchDownloadButton, &QPushButton::clicked, this, &DevicePanel::batchDownloadRequested);
    connect(m_trafficLogButton, &QPushButton::clicked, this, &DevicePanel::onTrafficLogClicked);
    connect(m_trafficLogWindow, &TrafficLogWindow::commandEntered, this, &DevicePanel::onConsoleCommand);
    // Each opening starts the log's times anew: a header says which port, on which line, and when.
    connect(this, &DevicePanel::portOpened, m_trafficLogWindow, [this](const QString &port) {
        m_trafficLogWindow->addPortHeader(port, serialLineText(m_device->line()), QDateTime::currentDateTime());
    });
}

void DevicePanel::storeSettings()
{
    CollectSettings(m_settings.values(), m_state.Settings);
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
    if (m_busy)
        return;
    m_device->close();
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
    if (m_busy)
        return;
    storeSettings();
    if (m_device->isOpen()) {
        m_device->close();
        return;
    }
    const QString port = chosenPort();
    if (port.isEmpty()) {
        ModalUi::showMessage(this, QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return;
    }
    QString error;
    const std::optional<SerialLine> line =
        plcSerialLine(port, m_settings.values(), m_state.Settings.SerialWord, &error);
    if (!line || !m_device->open(*line, &error)) {
        ModalUi::showMessage(this, error);
        return;
    }
    m_openedPort = port;
    emit portOpened(port);
}

QString DevicePanel::openPortName() const
{
    return m_device->isOpen() ? m_openedPort : QString();
}

void DevicePanel::closePort()
{
    if (!m_busy && m_device->isOpen())
        m_device->close();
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

void DevicePanel::refreshOpenButton()
{
    const QString caption = m_device->isOpen() ? tr("关闭串口") : tr("打开串口");
    if (m_openButton->text() != caption)
        m_openButton->setText(caption);
}

bool DevicePanel::portIsOpen()
{
    if (m_device->isOpen())
        return true;
    ModalUi::showMessage(this, QCoreApplication::translate("AtExchange", at::PortNotOpenText));
    return false;
}

void DevicePanel::runQuery(const QByteArray &command, int waitMs, Waiter &wait)
{
    DeviceBusyScope busy(m_busy);
    if (!busy.entered() || !portIsOpen())
        return;
    updateLogSecrets();
    const QByteArray reply = SendAtQuery(*m_device, wait, command, waitMs);
    m_replyBox->setPlainText(gbk::decode(reply));
    // The raw answer stays in the box; what it means, or why nothing came, goes under it.
    if (const QString failure = describeQueryAnswer(command, reply); !failure.isEmpty())
        showReplyNote(failure);
    else if (command == at::SignalCommand)
        showReplyNote(signalText(reply));
    else
        showReplyNote({});
}

void DevicePanel::showReplyNote(const QString &text)
{
    // Every line of the description: the headline, what was sent and answered, the likely cause.
    m_replyNote->setText(text);
}

void DevicePanel::updateLogSecrets()
{
    m_trafficLog.setSecrets(settingsSecrets(m_state.Settings));
}

void DevicePanel::onTrafficLogClicked()
{
    m_trafficLogWindow->show();
    m_trafficLogWindow->raise();
    m_trafficLogWindow->activateWindow();
}

void DevicePanel::onConsoleCommand(const QString &typed)
{
    if (m_busy) {
        ModalUi::showMessage(m_trafficLogWindow, tr("另一个命令正在执行，请等它结束后再发送。"));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    DeviceBusyScope busy(m_busy);
    QString problem;
    const std::optional<QByteArray> command = consoleCommandBytes(typed, &problem);
    if (!m_device->isOpen() || !command) {
        ModalUi::showMessage(m_trafficLogWindow, m_device->isOpen()
                                                     ? problem
                                                     : QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    storeSettings();
    GuiWaiter wait;
    const ConsoleAnswer answer = sendConsoleCommand(*m_device, wait, *command, settingsSecrets(m_state.Settings));
    m_replyBox->setPlainText(gbk::decode(maskSecretTexts(answer.reply, settingsSecrets(m_state.Settings),
                                                         SecretMaskText, answer.reply.size() >= at::ReplyBytes)));
    showReplyNote(answer.diagnosis);
    m_trafficLogWindow->commandHandled(true);
}

void DevicePanel::onEnterConfigClicked()
{
    bool ok = false;
    FailedExchange failure;
    {
        DeviceBusyScope busy(m_busy);
        if (!busy.entered() || !portIsOpen())
            return;
        updateLogSecrets();
        GuiWaiter wait;
        ok = SendAtCommand(*m_device, wait, at::EnterConfigCommand, at::EnterConfigMarker, {}, &failure.result);
    }
    if (ok) {
        ModalUi::showMessage(this, QCoreApplication::translate("AtExchange", at::EnteredConfigText));
        return;
    }
    failure.kind = ExchangeKind::EnterConfig;
    failure.shownCommand = at::EnterConfigCommand;
    ModalUi::showMessage(this, QCoreApplication::translate("AtExchange", at::EnterConfigFailedText) +
                                   QLatin1Char('\n') + describeFailedExchange(failure));
}

void DevicePanel::onRestartClicked()
{
    GuiWaiterAllEvents wait; // the restart's short wait keeps the window fully responsive
    runQuery(at::RebootCommand, at::RebootWaitMs, wait);
}

void DevicePanel::onReadInfoClicked()
{
    GuiWaiter wait;
    runQuery(at::InfoCommand, at::QueryWaitMs, wait);
}

void DevicePanel::onReadSignalClicked()
{
    GuiWaiter wait;
    runQuery(at::SignalCommand, at::QueryWaitMs, wait);
}

void DevicePanel::onDownloadClicked()
{
    DeviceBusyScope busy(m_busy);
    if (!busy.entered())
        return;
    storeSettings();
    if (!portIsOpen())
        return;
    // The commands are built from the controls as they stand now.
    const DownloadPlan plan = buildDownloadPlan(m_state.Settings, m_state.Table, m_settings.values());
    if (!plan.ok()) {
        ModalUi::showMessage(this, plan.refusal);
        return;
    }
    m_downloadBar->setValue(0);
    m_downloadBar->show();
    m_stopButton->show();
    m_stopRequested = false;
    DownloadOutcome outcome;
    {
        // The bar repaints while the download runs; only the stop button and Esc are heard, and the log
        // can be scrolled.
        DownloadStopGuard guard(m_stopButton, m_stopRequested, m_trafficLogWindow->recordView());
        EventLoopWaiter wait(QEventLoop::AllEvents);
        DownloadRunOptions options;
        options.progress = [this](int position) { m_downloadBar->setValue(position); };
        options.stop = &m_stopRequested;
        outcome = sendDownloadPlan(*m_device, wait, plan, options);
    }
    m_stopButton->hide();
    ModalUi::showMessage(this, downloadOutcomeText(plan, outcome));
    m_downloadBar->hide();
}
