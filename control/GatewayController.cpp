#include "GatewayController.h"

#include "DownloadRecorder.h"
#include "ProjectDocument.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"

#include <QCoreApplication>
#include <QThread>

GatewayController::GatewayController(ProjectDocument &document, QObject *parent)
    : QObject(parent), m_document(document), m_sessionThread(std::make_unique<DeviceSessionThread>()),
      m_session(m_sessionThread->session())
{
    // The session lives on its own thread: every call to it is queued, and so is every answer.
    connect(m_session, &DeviceSession::opened, this, [this](const SerialLine &line) {
        m_portOpen = true;
        m_openedLine = line;
        emit opened(line);
        if (m_running == Running::Open)
            end();
    });
    connect(m_session, &DeviceSession::openFailed, this, [this](const QString &error) {
        m_portOpen = false;
        emit openFailed(error);
        if (m_running == Running::Open)
            end();
    });
    connect(m_session, &DeviceSession::closed, this, [this](const QString &reason) {
        m_portOpen = false;
        emit closed(reason);
    });
    connect(m_session, &DeviceSession::answered, this, [this](const DeviceAnswer &answer) {
        emit answered(answer);
        end();
    });
    connect(m_session, &DeviceSession::progress, this, &GatewayController::progress);
    connect(m_session, &DeviceSession::provisioned, this, &GatewayController::onProvisioned);
}

GatewayController::~GatewayController()
{
    // A record being written is finished, not cut off.
    if (m_recorder) {
        m_recorder->wait();
        delete m_recorder;
    }
}

bool GatewayController::begin(Running what)
{
    if (isBusy()) {
        emit busy();
        return false;
    }
    m_running = what;
    return true;
}

void GatewayController::end()
{
    m_running = Running::Nothing;
    emit idle();
}

void GatewayController::openPort(const QString &port)
{
    if (isBusy()) {
        emit busy();
        return;
    }
    if (m_portOpen) {
        closePort();
        return;
    }
    if (port.trimmed().isEmpty()) {
        emit refused(QCoreApplication::translate("SerialPortDevice", NoPortChosenText));
        return;
    }
    QString error;
    const std::optional<SerialLine> line = plcSerialLine(port, m_document.settings().SerialWord, &error);
    if (!line) {
        emit refused(error);
        return;
    }
    begin(Running::Open);
    QMetaObject::invokeMethod(m_session, [session = m_session, line = *line] { session->open(line); });
}

void GatewayController::closePort()
{
    if (isBusy() || !m_portOpen)
        return;
    QMetaObject::invokeMethod(m_session, &DeviceSession::close);
}

void GatewayController::releasePort()
{
    if (isBusy() || !m_portOpen)
        return;
    // The caller opens the port itself right after this: the session, idle, lets go of it before this
    // returns (a blocking hand-over to its thread, no event loop of its own).
    QMetaObject::invokeMethod(m_session, &DeviceSession::close, Qt::BlockingQueuedConnection);
    m_portOpen = false;
}

void GatewayController::ask(DeviceQuery query, const QByteArray &command)
{
    if (!begin(query == DeviceQuery::Console ? Running::Console : Running::Query))
        return;
    if (!m_portOpen) {
        end();
        emit refused(QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        return;
    }
    const QList<QByteArray> secrets = settingsSecrets(m_document.settings());
    QMetaObject::invokeMethod(
        m_session, [session = m_session, query, command, secrets] { session->ask(query, command, secrets); });
}

void GatewayController::download(const QString &port)
{
    if (!begin(Running::Download))
        return;
    if (!m_portOpen) {
        end();
        emit refused(QCoreApplication::translate("AtExchange", at::PortNotOpenText));
        return;
    }
    ProvisioningJob job;
    job.port = port;
    job.plan = buildDownloadPlan(m_document.settings(), m_document.table());
    if (!job.plan.ok()) {
        end();
        emit refused(job.plan.refusal);
        return;
    }
    if (m_askBeforeDownload && !m_askBeforeDownload(m_document.table())) {
        end();
        return;
    }
    m_provisionedPlan = job.plan;
    m_downloadStop = job.stop;
    emit downloadStarted();
    QMetaObject::invokeMethod(m_session, [session = m_session, job] { session->provision(job); });
}

void GatewayController::stopDownload()
{
    // The run's own token: the session's thread looks at it before each command, and a stop asked before the
    // run began there holds too.
    if (isDownloading())
        m_downloadStop.requestStop();
}

void GatewayController::onProvisioned(const ProvisioningReport &report)
{
    m_running = Running::Recording;
    emit provisioned(report);
    record(report);
}

void GatewayController::record(const ProvisioningReport &report)
{
    DownloadFacts facts = provisioningFacts(m_provisionedPlan, report.outcome);
    facts.port = report.port;
    facts.projectPath = m_document.path();
    // The database may be slow or far away: the record is written on a thread of its own, and the download's
    // outcome is told once it is (a record that cannot be written is said after it and changes nothing).
    QThread *writer = QThread::create([this, facts, message = report.outcome.message] {
        const RecordingOutcome recorded = recordDownload(facts);
        const QString told = recorded.written ? message : message + QStringLiteral("\n\n") + recorded.message;
        QMetaObject::invokeMethod(this, [this, told] {
            emit downloadEnded(told);
            end();
        });
    });
    connect(writer, &QThread::finished, this, [this, writer] {
        if (m_recorder == writer)
            m_recorder = nullptr;
        writer->deleteLater();
    });
    m_recorder = writer;
    writer->start();
}
