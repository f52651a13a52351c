#include "DevicePanel.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "ComboIndex.h"
#include "DesignPlace.h"
#include "DeviceIdentity.h"
#include "Diagnosis.h"
#include "DownloadPlan.h"
#include "DownloadRecorder.h"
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
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>

using design::label;
using design::named;
using design::place;

namespace {

// The panel's top edge on the settings page; the controls below keep the page's design places.
constexpr int PanelTop = 410;
// The panel's size at the window's design size.
constexpr QSize DesignSize(720, 130);

QPushButton *button(QWidget *parent, const char *name, const char *caption, int x, int pageY)
{
    auto *b = named(new QPushButton(DevicePanel::tr(caption), parent), name);
    place(b, x, pageY - PanelTop, 105, 25);
    return b;
}

// The item data role that carries the port name behind an item of the port box.
constexpr int PortNameRole = Qt::UserRole;

} // namespace

DevicePanel::DevicePanel(ProjectState &state, SettingsPage &settings, QWidget *parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    setObjectName(QStringLiteral("DevicePanel"));
    move(0, PanelTop);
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
    m_portStrip = new QWidget;
    m_portStrip->setObjectName(QStringLiteral("PortStrip"));
    label(m_portStrip, "Label9", tr("下载端口"), 0, 8, 65);
    m_portBox = named(new DropDownComboBox(m_portStrip), "ComboBoxDownCom");
    m_portBox->setEditable(true); // a port the system does not list can be typed in
    m_portBox->setInsertPolicy(QComboBox::NoInsert);
    m_openButton = named(new QPushButton(tr("打开串口"), m_portStrip), "ButtonOpen");
    m_openButtonTimer = named(new QTimer(this), "Timer1");
    m_openButtonTimer->setInterval(100);
}

void DevicePanel::placePortStrip(QWidget *host, int left)
{
    // The port box and the button keep their places on the host whatever the label's place is.
    m_portStrip->setParent(host);
    m_portStrip->setGeometry(left, 0, 681 - left, 25);
    place(m_portBox, 440 - left, 2, 161, 21);
    place(m_openButton, 608 - left, 0, 73, 25);
    m_portStrip->show();
    m_portStrip->raise();
}

void DevicePanel::buildCommands()
{
    m_readInfoButton = button(this, "ButtonReadVer", QT_TR_NOOP("查询设备信息"), 128, 424);
    m_readSignalButton = button(this, "ButtonReadStrong", QT_TR_NOOP("查询信号强度"), 240, 424);
    m_enterConfigButton = button(this, "Button1", QT_TR_NOOP("进入配置"), 128, 454);
    m_downloadButton = button(this, "ButtonDownload", QT_TR_NOOP("下载配置"), 240, 454);
    m_downloadButton->setToolTip(tr("下载配置"));
    m_restartButton = button(this, "Button2", QT_TR_NOOP("重启设备"), 352, 454);
    // Many gateways at once: the batch window runs the same download on every port it is given.
    m_batchDownloadButton = button(this, "ButtonBatchDownload", QT_TR_NOOP("批量下载…"), 352, 424);
    const struct {
        const char *name, *text;
        int x;
    } steps[] = {{"Label11", QT_TR_NOOP("第一步"), 160},
                 {"Label12", QT_TR_NOOP("第二步"), 264},
                 {"Label13", QT_TR_NOOP("第三步"), 384}};
    for (const auto &step : steps) {
        QLabel *l = label(this, step.name, tr(step.text), step.x, 486 - PanelTop, 57);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        l->adjustSize();
    }
    label(this, "Label10", tr("设备返回信息"), 472, 416 - PanelTop, 113);
    m_replyBox = named(new QTextEdit(this), "RichEdit1");
    m_replyBox->setReadOnly(true);
    m_replyBox->setAcceptRichText(false);
    place(m_replyBox, 472, 432 - PanelTop, 233, 57);
    m_downloadBar = named(new QProgressBar(this), "ProgressBar1");
    m_downloadBar->setRange(0, 100);
    m_downloadBar->setValue(0);
    // A successful download ends short of the maximum: a percentage would read "83%" at success.
    m_downloadBar->setTextVisible(false);
    place(m_downloadBar, 136, 504 - PanelTop, 561, 17);
    m_downloadBar->hide();
    m_stopButton = named(new QPushButton(tr("停止"), this), "ButtonStop");
    m_stopButton->setToolTip(tr("在当前命令完成后停止下载（Esc）"));
    place(m_stopButton, 40, 498 - PanelTop, 80, 25);
    m_stopButton->hide();
    m_trafficLogButton = named(new QPushButton(tr("通讯日志"), this), "ButtonTrafficLog");
    place(m_trafficLogButton, 620, 411 - PanelTop, 85, 20);
    m_replyNote = named(new QLabel(this), "LabelReplyNote");
    growBy(QSize(0, 0));
}

void DevicePanel::growBy(const QSize &extra)
{
    resize(DesignSize + extra);
    place(m_replyBox, 472, 432 - PanelTop, 233 + extra.width(), 57 + extra.height());
    place(m_replyNote, 472, 489 - PanelTop + extra.height(), 233 + extra.width(), 15);
    place(m_trafficLogButton, 620 + extra.width(), 411 - PanelTop, 85, 20);
}

void DevicePanel::connectCommands()
{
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
    const QStringList lines = text.split(QLatin1Char('\n'));
    // One line: the headline and the likely cause; the whole description in the tool tip.
    m_replyNote->setText(lines.size() > 1 ? lines.first() + QLatin1Char(' ') + lines.last() : text);
    m_replyNote->setToolTip(text);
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
    DeviceIdentity identity;
    {
        // The bar repaints while the download runs; only the stop button and Esc are heard, and the log
        // can be scrolled.
        DownloadStopGuard guard(m_stopButton, m_stopRequested, m_trafficLogWindow->recordView());
        EventLoopWaiter wait(QEventLoop::AllEvents);
        identity = askDeviceIdentity(*m_device, wait, plan.secrets); // who is provisioned, for the record
        DownloadRunOptions options;
        options.progress = [this](int position) { m_downloadBar->setValue(position); };
        options.stop = &m_stopRequested;
        options.strayAnswerTag = identity.strayAnswerTag;
        outcome = sendDownloadPlan(*m_device, wait, plan, options);
    }
    m_stopButton->hide();
    QString message = downloadOutcomeText(plan, outcome);
    DownloadFacts facts = downloadFacts(plan, outcome);
    facts.port = m_device->line().port;
    facts.device = identity.text;
    facts.projectPath = m_state.ProjectPath;
    // A record that cannot be written is said after the outcome and changes nothing about it.
    if (const RecordingOutcome recorded = recordDownload(facts); !recorded.written)
        message += QStringLiteral("\n\n") + recorded.message;
    ModalUi::showMessage(this, message);
    m_downloadBar->hide();
}
