// A production station of 8 slots provisions 40 simulated units that arrive at random moments (each slot
// takes its next unit a random 0 to 500 ms after the last one was taken away), against the same 40 units
// downloaded one by one with `cloudcfg-cli download` over the same 8 slots with the same pauses. Prints both
// wall times and their ratio (goal: at most 1.15), and checks that every unit received exactly its own row's
// plan and that no row was given twice.
// Usage: station_bench [entries] [units] [slots] (default 32 entries, 40 units, 8 slots).
#include "DownloadFixtures.h"
#include "DownloadPlan.h"
#include "ProjectFile.h"
#include "SettingAssignments.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

#include <signal.h>

namespace {

QString cli()
{
    return QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-cli");
}

// One slot of the line: the unit in it, when the next one comes, how many it has had.
struct Lane {
    std::unique_ptr<SimProcess> unit;
    std::unique_ptr<QProcess> download; // the baseline's download in flight
    qint64 nextAt = 0;
    int done = 0;
};

std::unique_ptr<SimProcess> plug(const QStringList &args)
{
    auto sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--config-mode")} + args);
    QString error;
    if (!sim->start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return sim;
}

// 40 single downloads over the slotDir, each lane one after the other with the same pauses.
qint64 singleDownloads(const QString &project, std::vector<Lane> &lanes, const QList<int> &pauses, int perLane)
{
    QElapsedTimer clock;
    clock.start();
    int finished = 0;
    const int total = int(lanes.size()) * perLane;
    while (finished < total) {
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane &lane = lanes[i];
            if (lane.download && lane.download->state() == QProcess::NotRunning) {
                if (lane.download->exitCode() != 0)
                    std::fprintf(stderr, "a single download failed: %s\n",
                                 lane.download->readAllStandardError().constData());
                lane.download.reset();
                lane.unit.reset(); // taken away
                ++finished;
                lane.nextAt = clock.elapsed() + pauses.value(int(i) * perLane + lane.done);
                ++lane.done;
            }
            if (!lane.download && lane.done < perLane && clock.elapsed() >= lane.nextAt) {
                lane.unit = plug({});
                lane.download = std::make_unique<QProcess>();
                lane.download->start(
                    cli(), {QStringLiteral("download"), project, QStringLiteral("--port"), lane.unit->devicePath()});
            }
        }
        // QProcess learns that a download ended through the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    return clock.elapsed();
}

struct StationRun {
    qint64 ms = 0;
    QHash<QString, QByteArray> logs; // identity -> what its unit received
    int failed = 0;
};

StationRun station(const QString &project, const QString &sheet, const QString &slotDir, const QString &db,
                   std::vector<Lane> &lanes, const QList<int> &pauses, int perLane)
{
    StationRun run;
    QProcess process;
    process.start(cli(),
                  {QStringLiteral("station"), project, QStringLiteral("--devices"), sheet, QStringLiteral("--slot"),
                   slotDir + QStringLiteral("/slot-*"), QStringLiteral("--record-db"), db, QStringLiteral("--json")});
    process.waitForStarted();
    QElapsedTimer clock;
    clock.start();
    int finished = 0;
    const int total = int(lanes.size()) * perLane;
    QByteArray pending;
    while (finished < total && process.state() == QProcess::Running) {
        process.waitForReadyRead(5);
        pending += process.readAllStandardOutput();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QJsonObject e = QJsonDocument::fromJson(pending.left(end)).object();
            const QString kind = e.value(QStringLiteral("event")).toString();
            if (kind != QLatin1String("passed") && kind != QLatin1String("failed"))
                continue;
            const int i = e.value(QStringLiteral("slot")).toString().section(QLatin1Char('-'), -1).toInt();
            Lane &lane = lanes[size_t(i)];
            run.failed += kind == QLatin1String("failed");
            const QString identity = e.value(QStringLiteral("identity")).toString();
            if (run.logs.contains(identity))
                std::fprintf(stderr, "row %s given twice\n", qPrintable(identity));
            run.logs.insert(identity, lane.unit->log());
            lane.unit.reset(); // taken away
            ++finished;
            lane.nextAt = clock.elapsed() + pauses.value(i * perLane + lane.done);
            ++lane.done;
        }
        for (size_t i = 0; i < lanes.size(); ++i) {
            Lane &lane = lanes[i];
            if (!lane.unit && lane.done < perLane && clock.elapsed() >= lane.nextAt)
                lane.unit = plug({QStringLiteral("--link"), slotDir + QStringLiteral("/slot-%1").arg(i),
                                  QStringLiteral("--imei"), QStringLiteral("86%1").arg(i * 1000 + lane.done)});
        }
    }
    run.ms = clock.elapsed();
    // Only while it runs: pid 0 would interrupt this benchmark's whole process group.
    if (process.state() == QProcess::Running && process.processId() > 0)
        ::kill(pid_t(process.processId()), SIGINT);
    process.waitForFinished();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? std::clamp(atoi(argv[1]), 1, int(VariableTable::MaxVariables)) : 32;
    const int units = argc > 2 ? std::max(1, atoi(argv[2])) : 40;
    const int slotCount = argc > 3 ? std::max(1, atoi(argv[3])) : 8;
    const int perLane = (units + slotCount - 1) / slotCount;

    QTemporaryDir dir;
    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, entries);
    const QString project = dir.filePath(QStringLiteral("line.cloudv2"));
    projectfile::writeFile(project, settings, *table);
    QByteArray sheet = "MqttBlock.ClientID,MqttBlock.Psw\r\n";
    for (int i = 1; i <= slotCount * perLane; ++i)
        sheet += QStringLiteral("unit-%1,pw-%1\r\n").arg(i).toUtf8();
    const QString sheetPath = dir.filePath(QStringLiteral("units.csv"));
    QFile file(sheetPath);
    file.open(QIODevice::WriteOnly);
    file.write(sheet);
    file.close();
    const QString slotDir = dir.filePath(QStringLiteral("slotDir"));
    QDir().mkpath(slotDir);

    QRandomGenerator random(20260326);
    QList<int> pauses;
    for (int i = 0; i < slotCount * perLane; ++i)
        pauses << int(random.bounded(500));

    std::vector<Lane> lanes(static_cast<size_t>(slotCount));
    const qint64 single = singleDownloads(project, lanes, pauses, perLane);
    std::vector<Lane> stationLanes(static_cast<size_t>(slotCount));
    const StationRun run =
        station(project, sheetPath, slotDir, QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("r.sqlite")),
                stationLanes, pauses, perLane);

    int wrong = 0;
    for (auto it = run.logs.begin(); it != run.logs.end(); ++it) {
        TProjectSettings own = settings;
        const QString n = it.key().section(QLatin1Char('-'), 1);
        applyAssignments(own, {{QStringLiteral("MqttBlock.ClientID"), it.key()},
                               {QStringLiteral("MqttBlock.Psw"), QStringLiteral("pw-") + n}});
        QByteArray expected = "AT+MINFO\r\n";
        for (const DownloadCommand &c : buildDownloadPlan(own, *table).commands)
            expected += c.bytes;
        wrong += it.value() != expected;
    }
    std::printf("%d units of %d entries over %d slots\n", slotCount * perLane, entries, slotCount);
    std::printf("single downloads: %.1f s\nstation:          %.1f s\nratio:            %.2f (goal <= 1.15)\n",
                double(single) / 1000.0, double(run.ms) / 1000.0, double(run.ms) / double(single));
    std::printf("rows given: %lld distinct, %d failed, %d units with other bytes than their row's plan\n",
                qlonglong(run.logs.size()), run.failed, wrong);
    return run.failed == 0 && wrong == 0 && run.logs.size() == slotCount * perLane ? 0 : 1;
}
