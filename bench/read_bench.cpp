// Reads 128 variables with cloudcfg-cli read from the pacing simulator (9600 baud 8N1, 5 ms answer time)
// and prints the whole process's time against the floor: for each request of the best grouping, its
// frames on the wire ((8 + 5 + 2 x registers) characters of 10 bits), the two 3.5-character silences and
// the answer time. Two layouts: 128 floats three registers apart, 128 16-bit values 200 registers apart.
// Goals: the read itself (as cloudcfg-cli reports it) within 1.01 of the floor for the floats and 1.03 for
// the scattered values, the whole process within 1.05 for both, and no request early (the simulator tells).
// Usage: read_bench [runs] (default 3; the best run is the figure).
#include "Model.h"
#include "ProjectFile.h"
#include "ReadPlan.h"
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

constexpr int Count = VariableTable::MaxVariables;
constexpr double AnswerMs = 5.0;

struct Layout {
    const char *name;
    unsigned dataType;
    int step;
};

VariableTable tableOf(const Layout &layout)
{
    VariableTable table;
    for (int i = 0; i < Count; ++i) {
        TVariableRecord &r = table.Entries[size_t(i)];
        r.setRegisterType(Reg4X);
        r.setStationAddress(1);
        r.setRegisterAddress(quint16(i * layout.step));
        r.setDataType(layout.dataType);
        r.VarName.setText(QByteArray("v") + QByteArray::number(i));
        r.Period.setText("5");
    }
    table.Count = Count;
    return table;
}

// The simulator's map: every register from the first variable's to the last's, with a value, as a PLC's
// memory is (a gap the plan reads through must not end in exception 02).
QByteArray mapOf(const Layout &layout)
{
    QJsonObject holding;
    const int end = (Count - 1) * layout.step + (layout.dataType == DataFloat ? 2 : 1);
    for (int a = 0; a < end; ++a)
        holding.insert(QString::number(a), (a * 7) % 65536);
    return QJsonDocument(QJsonObject{{QStringLiteral("1"), QJsonObject{{QStringLiteral("4X"), holding}}}}).toJson();
}

double floorMs(const VariableTable &table, const LineCost &cost)
{
    QList<PlcVariable> variables;
    for (int i = 0; i < table.Count; ++i)
        variables << *plcVariableOf(table.Entries[size_t(i)], i).variable;
    double ms = 0;
    for (const ReadRequest &r : planReads(variables, cost))
        ms += cost.requestMs(r.area, r.count);
    return ms;
}

// One layout: the best of runs, or a negative time when a run failed.
void measure(const Layout &layout, int runs)
{
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("bench.cloudv2"));
    const QString map = dir.filePath(QStringLiteral("map.json"));
    const VariableTable table = tableOf(layout);
    QFile mapFile(map);
    if (!projectfile::writeFile(project, TProjectSettings{}, table).ok() || !mapFile.open(QIODevice::WriteOnly) ||
        mapFile.write(mapOf(layout)) < 0 || !mapFile.flush()) {
        std::printf("%s: cannot write the project or the map\n", layout.name);
        return;
    }
    mapFile.close();
    SimProcess sim({QStringLiteral("--modbus"), map, QStringLiteral("--pace"), QStringLiteral("--latency"),
                    QString::number(AnswerMs), QStringLiteral("--serial"), QStringLiteral("9600,N,8,1")});
    QString error;
    if (!sim.start(&error)) {
        std::printf("%s: %s\n", layout.name, qPrintable(error));
        return;
    }
    LineCost cost; // 9600 baud, 10 bits a character
    cost.answerMs = AnswerMs;
    const double floor = floorMs(table, cost);
    double best = -1;
    double bestRead = -1; // the read itself, as cloudcfg-cli reports it (port open to last answer)
    int requests = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess cli;
        QElapsedTimer clock;
        clock.start();
        cli.start(QStringLiteral(CLOUDCFG_BIN_DIR "/cloudcfg-cli"),
                  {QStringLiteral("read"), project, QStringLiteral("--port"), sim.devicePath(),
                   QStringLiteral("--serial"), QStringLiteral("9600,N,8,1"), QStringLiteral("--json")});
        cli.waitForFinished(60000);
        const double ms = clock.nsecsElapsed() / 1e6;
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        if (cli.exitCode() != 0) {
            std::printf("%s: run %d failed (exit %d): %s\n", layout.name, run + 1, cli.exitCode(),
                        cli.readAllStandardError().constData());
            continue;
        }
        requests = result.value(QStringLiteral("requests")).toInt();
        if (best < 0 || ms < best)
            best = ms;
        const double readMs = result.value(QStringLiteral("ms")).toDouble();
        if (bestRead < 0 || readMs < bestRead)
            bestRead = readMs;
    }
    const QByteArray warnings = sim.takeStandardError();
    std::printf("%-34s %3d requests  floor %7.1f ms  whole process %7.1f ms (ratio %.3f)  the read %7.1f ms "
                "(ratio %.3f)%s\n",
                layout.name, requests, floor, best, best / floor, bestRead, bestRead / floor,
                warnings.isEmpty() ? "" : "  (the simulator flagged early requests)");
    if (!warnings.isEmpty())
        std::printf("%s", warnings.constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    std::printf("cloudcfg-cli read of %d variables, 9600 baud 8N1, %.0f ms answer time, best of %d runs\n", Count,
                AnswerMs, runs);
    measure({"floats three registers apart", DataFloat, 3}, runs);
    measure({"16-bit values 200 registers apart", DataInt16, 200}, runs);
    return 0;
}
