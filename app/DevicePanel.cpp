#include "DevicePanel.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "ComboIndex.h"
#include "DesignPlace.h"
#include "DownloadPlan.h"
#include "DownloadQuestion.h"
#include "DownloadRecorder.h"
#include "DropDownComboBox.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "PortList.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SettingsPage.h"
#include "TrafficLogWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTextEdit>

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

// Where the download strip (the stop button and the bar) lies on the settings page.
constexpr int StripLeft = 40;
constexpr int StripTop = 498;

// The item data role that carries the port name behind an item of the port box.
constexpr int PortNameRole = Qt::UserRole;

} // namespace

DevicePanel::DevicePanel(ProjectState &state, SettingsPage &settings, QWidget *parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    setObjectName(QStringLiteral("DevicePanel"));
    move(0, PanelTop);
    m_sessionThread = std::make_unique<DeviceSessionThread>();
    m_session = m_sessionThread->session();
    m_trafficLogWindow = new TrafficLogWindow(m_session->trafficLog(), this);
    buildPortStrip();
    buildCommands();
    connectCommands();
    connectSession();
}

DevicePanel::~DevicePanel()
{
    // The log belongs to the session: the window lets go of it before the session's thread ends.
    delete m_trafficLogWindow;
    m_sessionThread.reset();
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
    // The bar and the stop button lie on a strip of their own, which the window keeps in sight while a
    // download runs, whichever page is shown.
    m_downloadStrip = new QWidget(this);
    m_downloadStrip->setObjectName(QStringLiteral("DownloadStrip"));
    m_downloadStrip->move(StripLeft, StripTop - PanelTop);
    m_downloadStrip->hide();
    m_downloadBar = named(new QProgressBar(m_downloadStrip), "ProgressBar1");
    m_downloadBar->setRange(0, 100);
    m_downloadBar->setValue(0);
    // A successful download ends short of the maximum: a percentage would read "83%" at success.
    m_downloadBar->setTextVisible(false);
    place(m_downloadBar, 136 - StripLeft, 504 - StripTop, 561, 17);
    m_stopButton = named(new QPushButton(tr("停止"), m_downloadStrip), "ButtonStop");
    m_stopButton->setToolTip(tr("在当前命令完成后停止下载（Esc）"));
    place(m_stopButton, 40 - StripLeft, 498 - StripTop, 80, 25);
    m_downloadStrip->resize(136 - StripLeft + 561, 25);
    showDownloadStrip(false);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_downloadStrip);
    connect(escape, &QShortcut::activated, this, &DevicePanel::stopDownload);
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
    if (m_downloadStrip && m_downloadStrip->parentWidget() != this)
        showDownloadStrip(true); // placed anew over the page as it now lies
}

void DevicePanel::connectCommands()
{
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
}

void DevicePanel::connectSession()
{
    // The session lives on its own thread: these connections are queued both ways.
    connect(this, &DevicePanel::openRequested, m_session, &DeviceSession::open);
    connect(this, &DevicePanel::closeRequested, m_session, &DeviceSession::close);
    connect(this, &DevicePanel::queryRequested, m_session, &DeviceSession::ask);
    connect(this, &DevicePanel::provisionRequested, m_session, &DeviceSession::provision);
    connect(m_session, &DeviceSession::opened, this, &DevicePanel::onOpened);
    connect(m_session, &DeviceSession::openFailed, this, &DevicePanel::onOpenFailed);
    connect(m_session, &DeviceSession::closed, this, &DevicePanel::onClosed);
    connect(m_session, &DeviceSession::answered, this, &DevicePanel::onAnswered);
    connect(m_session, &DeviceSession::progress, m_downloadBar, &QProgressBar::setValue);
    connect(m_session, &DeviceSession::provisioned, this, &DevicePanel::onProvisioned);
}

void DevicePanel::storeSettings()
{
    CollectSettings(m_settings.values(), m_state.Settings);
}

bool DevicePanel::begin(Running what)
{
    if (isBusy()) {
        showReplyNote(tr("另一个命令正在执行，请等它结束后再发送。"));
        return false;
    }
    m_running = what;
    return true;
}

void DevicePanel::end()
{
    m_running = Running::Nothing;
    emit idle();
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
    if (isBusy() || !m_portOpen)
        return;
    emit closeRequested();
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
    storeSettings();
    if (m_portOpen) {
        emit closeRequested();
        return;
    }
    const QString port = chosenPort();
    if (port.isEmpty()) {
        ModalUi::showMessage(this, QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return;
    }
    QString error;
    const std::optional<SerialLine> line = plcSerialLine(port, m_state.Settings.SerialWord, &error);
    if (!line) {
        ModalUi::showMessage(this, error);
        return;
    }
    begin(Running::Open);
    emit openRequested(*line);
}

void DevicePanel::onOpened(const SerialLine &line)
{
    m_portOpen = true;
    m_openedLine = line;
    showOpenState();
    emit portOpened(line.port);
    if (m_running == Running::Open)
        end();
}

void DevicePanel::onOpenFailed(const QString &error)
{
    m_portOpen = false;
    showOpenState();
    ModalUi::showMessage(this, error);
    if (m_running == Running::Open)
        end();
}

void DevicePanel::onClosed(const QString &reason)
{
    m_portOpen = false;
    showOpenState();
    if (!reason.isEmpty() && !isBusy())
        showReplyNote(reason);
}

void DevicePanel::showOpenState()
{
    m_openButton->setText(m_portOpen ? tr("关闭串口") : tr("打开串口"));
}

QString DevicePanel::openPortName() const
{
    return m_portOpen ? m_openedLine.port : QString();
}

void DevicePanel::closePort()
{
    if (isBusy() || !m_portOpen)
        return;
    // The caller opens the port itself right after this: the session, idle, lets go of it before this
    // returns (a blocking hand-over to its thread, no event loop of its own).
    QMetaObject::invokeMethod(m_session, &DeviceSession::close, Qt::BlockingQueuedConnection);
    m_portOpen = false;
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

bool DevicePanel::portIsOpen()
{
    if (m_portOpen)
        return true;
    ModalUi::showMessage(this, QCoreApplication::translate("AtExchange", at::PortNotOpenText));
    return false;
}

void DevicePanel::runQuery(DeviceQuery query, const QByteArray &command)
{
    if (isBusy()) {
        begin(Running::Query); // refused, with its note
        return;
    }
    if (!portIsOpen())
        return;
    storeSettings();
    begin(query == DeviceQuery::Console ? Running::Console : Running::Query);
    emit queryRequested(query, command, settingsSecrets(m_state.Settings));
}

void DevicePanel::onAnswered(const DeviceAnswer &answer)
{
    const bool console = m_running == Running::Console;
    // The panel is idle again once the answer is shown (a window waiting to close closes then).
    const auto ended = qScopeGuard([this] { end(); });
    if (!answer.sent) {
        ModalUi::showMessage(console ? static_cast<QWidget *>(m_trafficLogWindow) : this,
                             QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        if (console)
            m_trafficLogWindow->commandHandled(false);
        return;
    }
    if (answer.query == DeviceQuery::EnterConfig) {
        ModalUi::showMessage(this, answer.message);
        return;
    }
    m_replyBox->setPlainText(gbk::decode(answer.reply));
    showReplyNote(answer.note);
    if (console)
        m_trafficLogWindow->commandHandled(true);
}

void DevicePanel::showReplyNote(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // One line: the headline and the likely cause; the whole description in the tool tip.
    m_replyNote->setText(lines.size() > 1 ? lines.first() + QLatin1Char(' ') + lines.last() : text);
    m_replyNote->setToolTip(text);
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
        ModalUi::showMessage(m_trafficLogWindow, tr("另一个命令正在执行，请等它结束后再发送。"));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    QString problem;
    const std::optional<QByteArray> command = consoleCommandBytes(typed, &problem);
    if (!m_portOpen || !command) {
        ModalUi::showMessage(m_trafficLogWindow,
                             m_portOpen ? problem : QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        m_trafficLogWindow->commandHandled(false);
        return;
    }
    runQuery(DeviceQuery::Console, *command);
}

void DevicePanel::onDownloadClicked()
{
    if (!begin(Running::Download))
        return;
    storeSettings();
    if (!portIsOpen()) {
        end();
        return;
    }
    // The commands are built from the controls as they stand now.
    ProvisioningJob job;
    job.port = chosenPort();
    job.plan = buildDownloadPlan(m_state.Settings, m_state.Table);
    if (!job.plan.ok()) {
        end();
        ModalUi::showMessage(this, job.plan.refusal);
        return;
    }
    if (!askBeforeDownload(this, m_state.Table)) {
        end();
        return;
    }
    m_downloadBar->setValue(0);
    m_stopButton->setEnabled(true);
    showDownloadStrip(true);
    m_provisionedPlan = job.plan;
    emit provisionRequested(job);
}

void DevicePanel::stopDownload()
{
    if (!isDownloading())
        return;
    // Directly, not queued: the session's thread is busy with the download and looks at the flag itself.
    m_session->stop();
    m_stopButton->setEnabled(false);
}

void DevicePanel::onProvisioned(const ProvisioningReport &report)
{
    const auto ended = qScopeGuard([this] { end(); });
    showDownloadStrip(false);
    emit downloadEnded(report);
    QString message = report.outcome.message;
    DownloadFacts facts = provisioningFacts(m_provisionedPlan, report.outcome);
    facts.port = report.port;
    facts.projectPath = m_state.ProjectPath;
    // A record that cannot be written is said after the outcome and changes nothing about it.
    if (const RecordingOutcome recorded = recordDownload(facts); !recorded.written)
        message += QStringLiteral("\n\n") + recorded.message;
    ModalUi::showMessage(this, message);
}

void DevicePanel::showDownloadStrip(bool shown)
{
    // While it is shown the strip lies on the host, over its place on the settings page wherever that page
    // lies in the host now; hidden it lies on the panel again.
    QWidget *host = shown && m_downloadHost ? m_downloadHost.data() : this;
    const QPoint place(StripLeft, StripTop - PanelTop);
    if (m_downloadStrip->parentWidget() != host)
        m_downloadStrip->setParent(host);
    m_downloadStrip->move(host == this ? place : mapTo(host, place));
    m_downloadBar->setVisible(shown);
    m_stopButton->setVisible(shown);
    m_downloadStrip->setVisible(shown);
    if (shown)
        m_downloadStrip->raise();
}

void DevicePanel::placeDownloadStrip(QWidget *host)
{
    m_downloadHost = host;
}
