// Runs cloudcfg-cli scan against the pacing simulator, which hears only its own line (--strict-line: the
// baud rate and the stop bits; a pseudo-terminal does not show it the parity), and prints:
// - for a PLC on a few lines, among them the last one tried (115200 8N2), at a station from 1 to 10: the
//   time until the find is printed (goal: 15 s or less);
// - a full sweep of the 20 lines x 247 stations with nothing answering: its time against its floor, the
//   tries x (the line time of a try + the answer margin) (goal: within 1.10).
// Usage: scan_bench [--no-sweep] (the sweep takes about five minutes).
#include "LineScan.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double MarginMs = DefaultScanAnswerMs;

struct PlcCase {
    const char *serial; // the simulator's line
    int station;
};

bool writeMap(const QString &path, int station)
{
    QJsonObject map;
    if (station > 0)
        map.insert(QString::number(station),
                   QJsonObject{{QStringLiteral("4X"), QJsonObject{{QStringLiteral("0"), 1234}}}});
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(map).toJson()) > 0 && file.flush();
}

// Runs the scan; the time of the first find (ms, or -1) and of the whole process.
std::pair<double, double> runScan(const QString &port, const QStringList &extra)
{
    QProcess cli;
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-cli"),
              QStringList{QStringLiteral("scan"), QStringLiteral("--port"), port, QStringLiteral("--json")} + extra);
    double firstFind = -1;
    while (cli.state() != QProcess::NotRunning || cli.canReadLine()) {
        if (!cli.canReadLine() && !cli.waitForReadyRead(100))
            continue;
        while (cli.canReadLine()) {
            const QJsonObject o = QJsonDocument::fromJson(cli.readLine()).object();
            if (firstFind < 0 && o.contains(QStringLiteral("station")))
                firstFind = clock.nsecsElapsed() / 1e6;
        }
    }
    cli.waitForFinished(-1);
    return {firstFind, clock.nsecsElapsed() / 1e6};
}

void findPlc(const QTemporaryDir &dir, const PlcCase &c)
{
    const QString map = dir.filePath(QStringLiteral("plc.json"));
    if (!writeMap(map, c.station)) {
        std::printf("cannot write the map\n");
        return;
    }
    SimProcess sim({QStringLiteral("--modbus"), map, QStringLiteral("--pace"), QStringLiteral("--serial"),
                    QLatin1String(c.serial), QStringLiteral("--strict-line")});
    QString error;
    if (!sim.start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    const auto [firstFind, whole] = runScan(sim.devicePath(), {});
    std::printf("PLC at station %3d on %-12s found after %7.0f ms (goal <= 15000), scan ended after %7.0f ms%s\n",
                c.station, c.serial, firstFind, whole, sim.takeStandardError().isEmpty() ? "" : "  (early requests)");
}

void sweep(const QTemporaryDir &dir)
{
    const QString map = dir.filePath(QStringLiteral("none.json"));
    if (!writeMap(map, 0)) {
        std::printf("cannot write the map\n");
        return;
    }
    SimProcess sim({QStringLiteral("--modbus"), map, QStringLiteral("--pace")});
    QString error;
    if (!sim.start(&error)) {
        std::printf("%s\n", qPrintable(error));
        return;
    }
    double floorMs = 0;
    for (const ScanLine &line : scanLines())
        floorMs += LastStation * (tryLineMs(line) + MarginMs);
    const auto [firstFind, whole] = runScan(sim.devicePath(), {QStringLiteral("--all")});
    std::printf("full sweep, 20 lines x 247 stations, nothing answering: %8.0f ms, floor %8.0f ms (ratio %.3f, "
                "goal <= 1.10)%s\n",
                whole, floorMs, whole / floorMs, firstFind < 0 ? "" : "  (something was found!)");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool withSweep = !(argc > 1 && QByteArray(argv[1]) == "--no-sweep");
    QTemporaryDir dir;
    std::printf("cloudcfg-cli scan against the pacing simulator, answer margin %.0f ms\n", MarginMs);
    for (const PlcCase &c : {PlcCase{"9600,N,8,1", 1}, PlcCase{"19200,N,8,1", 7}, PlcCase{"57600,N,8,1", 3},
                             PlcCase{"38400,N,8,2", 10}, PlcCase{"115200,N,8,2", 10}})
        findPlc(dir, c);
    if (withSweep)
        sweep(dir);
    return 0;
}
