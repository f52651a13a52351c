// Downloads a project of 128 entries into cloudcfg-sim over a pseudo-terminal and prints the wall time
// against the protocol's floor: every command waits at least one 200 ms poll for its answer, so a
// download of count entries cannot take less than (count + 5) x 200 ms (MQTT). The ratio should stay
// within 1.02. The port's traffic log is on, with a sink that formats every record as the window's pane
// and cloudcfg-cli -v do; --no-log measures without it. Usage: download_bench [runs] [--no-log] (default 1).
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "SerialPortDevice.h"
#include "SimProcess.h"
#include "TrafficLog.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 1;
    bool logged = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-log") == 0)
            logged = false;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    const int count = VariableTable::MaxVariables;

    TProjectSettings settings;
    VariableTable table;
    fixture::mqttProject(settings, table, count);
    const DownloadPlan plan = buildDownloadPlan(settings, table, SettingsControls{});
    const double floorMs = (count + 5) * at::PollIntervalMs;

    std::printf("download of %d entries (%lld commands, %lld bytes), floor %.0f ms, traffic log %s\n", count,
                static_cast<long long>(plan.commands.size()), static_cast<long long>(plan.bytes().size()), floorMs,
                logged ? "on" : "off");
    double worst = 0;
    for (int run = 1; run <= runs; ++run) {
        SimProcess sim({QStringLiteral("--config-mode")});
        QString error;
        if (!sim.start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        SerialPortDevice port;
        TrafficLog log;
        qsizetype formatted = 0;
        log.setSink([&formatted](const TrafficRecord &r) { formatted += trafficLine(r).size(); });
        if (logged)
            port.setTrafficLog(&log);
        const SerialLine line{sim.devicePath(), 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop};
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
