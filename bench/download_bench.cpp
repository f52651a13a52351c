// Downloads a project of 128 entries into cloudcfg-sim over a pseudo-terminal and prints the wall time
// against the protocol's floor: every command waits at least one 200 ms poll for its answer, so a
// download of count entries cannot take less than (count + 5) x 200 ms (MQTT). The ratio should stay
// within 1.02. The port's traffic log is on, with a sink that formats every record as the window's pane
// and cloudcfg-cli -v do; --no-log measures without it. --session runs the download as the window does: a
// provisioning run asked of the device session on its worker thread through queued signals, timed from the
// request to the report. Usage: download_bench [runs] [--no-log] [--session] (default 1).
#include "AtExchange.h"
#include "DeviceSession.h"
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "SerialPortDevice.h"
#include "SimProcess.h"
#include "TrafficLog.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <cstring>

namespace {

// One download through the device session, as the window runs it; the elapsed ms, or a negative value when
// the port did not open or the download failed.
double downloadThroughSession(const SerialLine &line, const DownloadPlan &plan, bool logged, qsizetype &formatted)
{
    DeviceSessionThread thread;
    DeviceSession *session = thread.session();
    if (logged)
        session->trafficLog().setSink([&formatted](const TrafficRecord &r) { formatted += trafficLine(r).size(); });
    QEventLoop loop;
    bool opened = false;
    ProvisioningReport report;
    QObject::connect(session, &DeviceSession::opened, &loop, [&] {
        opened = true;
        loop.quit();
    });
    QObject::connect(session, &DeviceSession::openFailed, &loop, &QEventLoop::quit);
    QMetaObject::invokeMethod(session, [session, line] { session->open(line); });
    loop.exec();
    if (!opened)
        return -1;
    QObject::connect(session, &DeviceSession::provisioned, &loop, [&](const ProvisioningReport &r) {
        report = r;
        loop.quit();
    });
    ProvisioningJob job;
    job.port = line.port;
    job.plan = plan;
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(session, [session, job] { session->provision(job); });
    loop.exec();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return report.outcome.ok ? ms : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 1;
    bool logged = true;
    bool throughSession = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-log") == 0)
            logged = false;
        else if (std::strcmp(argv[i], "--session") == 0)
            throughSession = true;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    const int count = VariableTable::MaxVariables;

    TProjectSettings settings;
    VariableTable table;
    fixture::mqttProject(settings, table, count);
    const DownloadPlan plan = buildDownloadPlan(settings, table);
    const double floorMs = (count + 5) * at::PollIntervalMs;

    std::printf("download of %d entries (%lld commands, %lld bytes), floor %.0f ms, traffic log %s, %s\n", count,
                static_cast<long long>(plan.commands.size()), static_cast<long long>(plan.bytes().size()), floorMs,
                logged ? "on" : "off", throughSession ? "through the device session" : "on the calling thread");
    double worst = 0;
    for (int run = 1; run <= runs; ++run) {
        SimProcess sim({QStringLiteral("--config-mode")});
        QString error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        qsizetype formatted = 0;
        const SerialLine line{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
        if (throughSession) {
            const double ms = downloadThroughSession(line, plan, logged, formatted);
            // The provisioning sequence asks who the device is before the download, as every window download does.
            if (ms < 0 || sim.log() != at::InfoCommand + plan.bytes() || (logged && formatted == 0)) {
                std::fprintf(stderr, "run %d: the download failed or the gateway received other bytes\n", run);
                return 1;
            }
            worst = std::max(worst, ms / floorMs);
            std::printf("run %d: %.1f ms, ratio %.4f\n", run, ms, ms / floorMs);
            continue;
        }
        SerialPortDevice port;
        TrafficLog log;
        log.setSink([&formatted](const TrafficRecord &r) { formatted += trafficLine(r).size(); });
        if (logged)
            port.setTrafficLog(&log);
        if (!port.open(line, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        PlainWaiter wait;
        QElapsedTimer clock;
        clock.start();
        const DownloadOutcome outcome = sendDownloadPlan(port, wait, plan);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        port.close();
        if (!outcome.ok || sim.log() != plan.bytes()) {
            std::fprintf(stderr, "run %d: the download failed or the gateway received other bytes\n", run);
            return 1;
        }
        if (logged && log.records().size() < 2 * plan.commands.size()) {
            std::fprintf(stderr, "run %d: the traffic log missed records\n", run);
            return 1;
        }
        const double ratio = ms / floorMs;
        worst = std::max(worst, ratio);
        std::printf("run %d: %.1f ms, ratio %.4f\n", run, ms, ratio);
    }
    std::printf("worst ratio %.4f (goal: at most 1.02)\n", worst);
    return worst <= 1.02 ? 0 : 1;
}
