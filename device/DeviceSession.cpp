// The device session on its worker thread.
#include "DeviceSession.h"

#include "AtConsole.h"
#include "AtExchange.h"
#include "Diagnosis.h"
#include "SecretMask.h"
#include "SerialPortDevice.h"
#include "SignalReading.h"
#include "Waiters.h"

#include <QCoreApplication>

DeviceSession::DeviceSession(QObject *parent) : QObject(parent)
{
    m_device = new SerialPortDevice(this);
    m_device->setObjectName(QStringLiteral("YbCommDevice1"));
    m_device->setTrafficLog(&m_trafficLog);
    // Clearing m_wasOpen first keeps noticeLostPort from reporting the same loss a second time;
    // closed() carries the device's reason.
    connect(m_device, &SerialPortDevice::portLost, this, [this](const QString &reason) {
        m_wasOpen = false;
        emit closed(reason);
    });
}

// The device keeps a pointer to m_trafficLog, so it is closed and detached from the log here.
DeviceSession::~DeviceSession()
{
    m_device->close();
    m_device->setTrafficLog(nullptr);
}

void DeviceSession::open(const SerialLine &line)
{
    // Closing first emits closed() for a port that was open, so listeners see the old port end
    // before the new one opens or fails.
    close();
    QString error;
    if (!m_device->open(line, &error)) {
        emit openFailed(error);
        return;
    }
    m_wasOpen = true;
    emit opened(m_device->line());
}

void DeviceSession::close()
{
    // closed() is emitted only when there is something to close: the port is open, or the session
    // still believes it was open after it went away.
    if (!m_device->isOpen() && !m_wasOpen)
        return;
    m_device->close();
    m_wasOpen = false;
    emit closed(QString());
}

void DeviceSession::noticeLostPort()
{
    // A port that went away during a command is told once, as soon as the command has ended.
    if (m_wasOpen && !m_device->isOpen()) {
        m_wasOpen = false;
        emit closed(QCoreApplication::translate("AtExchange", at::PortNotOpenText));
    }
}

void DeviceSession::ask(DeviceQuery which, const QByteArray &command, const QList<QByteArray> &secrets)
{
    // noticeLostPort runs before answered() is emitted, so the window learns that the port is gone
    // before it reads the answer.
    const DeviceAnswer answer = query(which, command, secrets);
    noticeLostPort();
    emit answered(answer);
}

DeviceAnswer DeviceSession::query(DeviceQuery which, const QByteArray &command, const QList<QByteArray> &secrets)
{
    DeviceAnswer answer;
    answer.query = which;
    if (!m_device->isOpen())
        return answer;
    answer.sent = true;
    // The traffic log gets this command's secrets before anything is sent.
    m_trafficLog.setSecrets(secrets);
    // Every button command takes the shared runDeviceQuery path; only the console sends the
    // caller's own bytes.
    if (which != DeviceQuery::Console) {
        PlainWaiter wait;
        return runDeviceQuery(*m_device, wait, which, secrets);
    }
    const auto masked = [&secrets](const QByteArray &reply) {
        return maskSecretTexts(reply, secrets, SecretMaskText, reply.size() >= at::ReplyBytes);
    };
    PlainWaiter wait;
    const ConsoleAnswer console = sendConsoleCommand(*m_device, wait, command, secrets);
    answer.ok = console.ok;
    answer.reply = masked(console.reply);
    answer.note = console.diagnosis;
    return answer;
}

void DeviceSession::provision(const ProvisioningJob &job)
{
    // With no open port, the run still ends with provisioned(), carrying the port-not-open message
    // and nothing sent.
    if (!m_device->isOpen()) {
        ProvisioningReport report;
        report.port = job.port;
        report.outcome.message = QCoreApplication::translate("AtExchange", at::PortNotOpenText);
        emit provisioned(report);
        return;
    }
    PlainWaiter wait;
    ProvisioningRunOptions options;
    options.progress = [this](int position) { emit progress(position); };
    // The sequence checks the atomic m_closingDown, which closeDown may set from another thread.
    options.stopRequested = [this] { return m_closingDown.load(); };
    options.finished = [this](const ProvisioningReport &report) { emit provisioned(report); };
    ::provision(*m_device, wait, job, options);
    noticeLostPort();
}

// Only the atomic flag is set here and nothing the worker thread owns is touched, which is why a
// direct call from any thread is allowed.
void DeviceSession::closeDown()
{
    m_closingDown = true;
}

// The session is created without a parent and handed to the worker thread, which deletes it when
// the thread ends.
DeviceSessionThread::DeviceSessionThread() : m_session(m_thread.run(new DeviceSession)) {}

DeviceSessionThread::~DeviceSessionThread()
{
    // The thread is then ended and waited for (m_thread), and the session deleted on it.
    m_session->closeDown();
}
