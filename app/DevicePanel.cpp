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
#include "ProjectDocument.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SettingsPage.h"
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

DevicePanel::DevicePanel(ProjectDocument &document, SettingsPage &settings, QWidget *parent)
    : QWidget(parent), m_document(document), m_settings(settings)
{
    setObjectName(QStringLiteral("DevicePanel"));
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
        m_trafficLogWindow->addPortHeader(port, serialLineText(m_openedLine), QDateTime::currentDateTime());
    });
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
    collectSettingsInto(m_settings.values(), m_document);
}

bool DevicePanel::begin(Running what)
{
    if (isBusy()) {
        showReplyNote(tr(BusyText));
        return false;
    }
    m_running = what;
    // What the box and the note show belongs to the command before; a port being opened leaves them.
    if (what != Running::Open) {
        m_replyBox->clear();
        showReplyNote(QString());
    }
    return true;
}

void DevicePanel::end()
{
    m_running = Running::Nothing;
    // The refusal spoke of the command that has now ended.
    if (m_replyNote->text() == tr(BusyText))
        showReplyNote(QString());
    // Asked for one command only: a close that is then cancelled (by the question about unsaved changes)
    // leaves the next command its messages.
    m_silentEnd = false;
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
    const std::optional<SerialLine> line = plcSerialLine(port, m_document.settings().SerialWord, &error);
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
    emit queryRequested(query, command, settingsSecrets(m_document.settings()));
}

void DevicePanel::onAnswered(const DeviceAnswer &answer)
{
    const bool console = m_running == Running::Console;
    // The panel is idle again once the answer is shown (a window waiting to close closes then).
    const auto ended = qScopeGuard([this] { end(); });
    if (!answer.sent) {
        if (!m_silentEnd)
            ModalUi::showMessage(console ? static_cast<QWidget *>(m_trafficLogWindow) : this,
                                 QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        if (console)
            m_trafficLogWindow->commandHandled(false);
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
        m_trafficLogWindow->commandHandled(true);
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
    job.plan = buildDownloadPlan(m_document.settings(), m_document.table());
    if (!job.plan.ok()) {
        end();
        ModalUi::showMessage(this, job.plan.refusal);
        return;
    }
    if (!askBeforeDownload(this, m_document.table())) {
        end();
        return;
    }
    m_downloadBar->setValue(0);
    m_stopButton->setEnabled(true);
    showDownloadStrip(true);
    m_provisionedPlan = job.plan;
    emit provisionRequested(job);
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
    facts.projectPath = m_document.path();
    // A record that cannot be written is said after the outcome and changes nothing about it.
    if (const RecordingOutcome recorded = recordDownload(facts); !recorded.written)
        message += QStringLiteral("\n\n") + recorded.message;
    if (!m_silentEnd)
        ModalUi::showMessage(this, message);
}

void DevicePanel::showDownloadStrip(bool shown)
{
    m_downloadBar->setVisible(shown);
    m_stopButton->setVisible(shown);
    m_downloadStrip->setVisible(shown);
}
