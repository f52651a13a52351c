// Register maps: how long reading a map and placing its rows into a table takes, per file. The goal: under
// 1 s for every file. Each file is read and placed ten times; the slowest run is printed.
// Usage: map_bench FILE...      (a .yaml or .yml file is read as Home Assistant's modbus:, any other as a
//                                tab-separated map with the addresses settled as auto, or one-based where
//                                the name gives no area)
#include "RegisterMap.h"
#include "TableCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

registermap::MapRead readMap(const QByteArray &bytes, const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("yaml") || suffix == QLatin1String("yml"))
        return registermap::readHomeAssistant(bytes, {});
    registermap::MapRead read = registermap::readTabSeparated(bytes, QFileInfo(path).fileName(), {});
    if (read.needsArea) {
        registermap::Options options;
        options.addresses = registermap::Addresses::OneBased;
        read = registermap::readTabSeparated(bytes, QFileInfo(path).fileName(), options);
    }
    return read;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: map_bench FILE...\n");
        return 2;
    }
    double slowestFile = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 2;
        }
        const QByteArray bytes = file.readAll();
        double slowest = 0;
        qsizetype rows = 0, skipped = 0, problems = 0;
        for (int run = 0; run < 10; ++run) {
            QElapsedTimer timer;
            timer.start();
            const registermap::MapRead read = readMap(bytes, path);
            // As the preview does: every row placed, the table as it would become checked.
            auto table = std::make_unique<VariableTable>();
            const registermap::Placement placed = registermap::place(read.rows, *table);
            registermap::appendPlaced(placed, *table);
            problems = checkTable(*table).size();
            slowest = std::max(slowest, timer.nsecsElapsed() / 1e9);
            rows = read.rows.size();
            skipped = read.skipped.size();
        }
        slowestFile = std::max(slowestFile, slowest);
        std::printf("%-40s %4lld rows %4lld skipped %4lld problems  %.4f s\n", qPrintable(QFileInfo(path).fileName()),
                    static_cast<long long>(rows), static_cast<long long>(skipped), static_cast<long long>(problems),
                    slowest);
    }
    std::printf("slowest file: %.4f s (goal < 1 s)\n", slowestFile);
    return slowestFile < 1.0 ? 0 : 1;
}
