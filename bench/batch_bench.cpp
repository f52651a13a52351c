// Downloads one project into 8 simulated gateways at once (each on its own pseudo-terminal, each with its own
// client ID from a devices sheet) and into one gateway alone, and prints the ratio of the two wall times.
// The work is waiting on the devices, so the ratio should stay near 1.0; the goal is at most 1.15. Every
// simulator's byte log must equal its own plan, with its own identity.
// Usage: batch_bench [entries] [gateways] (default 128 entries, 8 gateways).
#include "BatchDownload.h"
#include "Csv.h"
#include "DownloadFixtures.h"
#include "OpenedSettings.h"
#include "SerialPortDevice.h"
#include "SettingsFields.h"
#include "SimProcess.h"
#include "Waiters.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

bool startSims(std::vector<std::unique_ptr<SimProcess>> &sims, int count)
{
    for (int i = 0; i < count; ++i) {
        sims.push_back(std::make_unique<SimProcess>(QStringList{QStringLiteral("--config-mode")}));
        QString error;
        if (!sims.back()->start(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::clamp(atoi(argv[1]), 0, int(VariableTable::MaxVariables)) : 128;
    const int gateways = argc > 2 ? std::max(1, atoi(argv[2])) : 8;

    TProjectSettings settings;
    auto table = std::make_unique<VariableTable>();
    fixture::mqttProject(settings, *table, count);
    // The project as the window holds it once opened (9600 8 N 1).
    const TProjectSettings shown = openedSettings(settings, initialSettings());

    // One gateway alone: the single download's runner.
    std::vector<std::unique_ptr<SimProcess>> alone;
    if (!startSims(alone, 1))
        return 2;
    QStringList problems;
    const QList<BatchTarget> single = prepareBatch(shown, *table, {alone.front()->devicePath()}, nullptr, &problems);
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problems.join(QLatin1Char('\n'))));
        return 2;
    }
    SerialPortDevice port;
    QString error;
    if (!port.open(single.front().line, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    PlainWaiter wait;
    QElapsedTimer clock;
    clock.start();
    const DownloadOutcome outcome = sendDownloadPlan(port, wait, single.front().plan);
    const double aloneMs = double(clock.nsecsElapsed()) / 1e6;
    port.close();
    if (!outcome.ok || alone.front()->log() != single.front().plan.bytes()) {
        std::fprintf(stderr, "the single download failed or the gateway received other bytes\n");
        return 1;
    }

    // Many at once, each with its own client ID from a devices sheet.
    std::vector<std::unique_ptr<SimProcess>> sims;
    if (!startSims(sims, gateways))
        return 2;
    QString sheetText = QStringLiteral("port,MqttBlock.ClientID\n");
    for (int i = 0; i < gateways; ++i)
        sheetText += QStringLiteral("%1,gw-%2\n").arg(sims.at(size_t(i))->devicePath()).arg(i + 1);
    const DevicesSheet sheet = checkDevicesSheet(csv::parse(sheetText), QStringLiteral("devices.csv"), shown);
    problems = sheet.problems;
    const QList<BatchTarget> targets =
        sheet.ok() ? prepareBatch(shown, *table, {}, &sheet, &problems) : QList<BatchTarget>();
    if (!problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problems.join(QLatin1Char('\n'))));
        return 2;
    }
    BatchDownload batch(targets, BatchOptions{});
    clock.restart();
    batch.start();
    batch.wait();
    const double batchMs = double(clock.nsecsElapsed()) / 1e6;

    bool bytesOk = batch.allSucceeded();
    for (int i = 0; i < gateways; ++i) {
        const QByteArray own = "AT+DTUID@gw-" + QByteArray::number(i + 1) + "\r\n";
        const QByteArray log = sims.at(size_t(i))->log();
        // Each row asks the gateway who it is before its plan.
        if (log != "AT+MINFO\r\n" + targets.at(i).plan.bytes() || !log.contains(own)) {
            std::fprintf(stderr, "gateway %d received other bytes than its own plan\n", i + 1);
            bytesOk = false;
        }
    }
    const double ratio = batchMs / aloneMs;
    std::printf("download of %d entries (%lld commands): one gateway %.1f ms, %d gateways at once %.1f ms\n", count,
                static_cast<long long>(single.front().plan.commands.size()), aloneMs, gateways, batchMs);
    std::printf("ratio %.4f (goal: at most 1.15); every gateway received its own plan: %s\n", ratio,
                bytesOk ? "yes" : "NO");
    return bytesOk && ratio <= 1.15 ? 0 : 1;
}
