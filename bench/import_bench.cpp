// Hostile variable sheets: how long an import takes and how much memory it needs, whatever the file. The
// files are made first; each is then read by a process of its own (this program started again with the
// file), so the peak memory printed is that import's. The goal: every import ends within 2 s and 200 MB.
// Usage: import_bench            makes and imports every case
//        import_bench FILE       imports one file (prints seconds and peak MB)
#include "Csv.h"
#include "VariableWorkbook.h"
#include "VariableWorkbookFile.h"
#include "WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

const QByteArray Captions = variableworkbook::header().join(QLatin1Char(',')).toUtf8() + "\r\n";

// The peak memory of this process so far, in MB (0 where the system does not say).
double peakMegabytes()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
#else
    return 0;
#endif
}

// Writes the case's file into folder; its path.
QString makeFile(const QString &name, const QString &folder)
{
    if (name == QLatin1String("huge-shared-cell.xlsx")) {
        // One 1 MB text in 2000 cells: the workbook stores it once.
        const QString huge(1000000, QLatin1Char('x'));
        QList<QStringList> rows{variableworkbook::header()};
        for (int i = 0; i < 2000; ++i)
            rows << QStringList{huge, huge, huge, huge, huge, QStringLiteral("V%1").arg(i), QString(), huge};
        const QString path = folder + QStringLiteral("/") + name;
        workbookwriter::write(path, rows);
        return path;
    }
    QByteArray bytes = Captions;
    if (name == QLatin1String("million-wrong-rows.csv"))
        bytes += QByteArray("x,y,z,w,v,n,u,a,s,t,p\r\n").repeated(1000000);
    else if (name == QLatin1String("empty-lines.csv"))
        bytes += QByteArray(4000000, '\n');
    else if (name == QLatin1String("long-cells.csv"))
        bytes += (QByteArray(20000, 'q') + ',').repeated(11).append("\r\n").repeated(1000);
    const QString path = folder + QStringLiteral("/") + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

int importFile(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    const SheetRead sheet = variableworkbookfile::read(path);
    const auto table = std::make_unique<VariableTable>();
    const variableworkbook::Import import =
        sheet.ok() ? variableworkbook::read(sheet.rows, *table, variableworkbook::Mode::Replace)
                   : variableworkbook::Import{{sheet.message}, {}};
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("%-24s %9.1f kB  %6.2f s  peak %7.1f MB  %lld problems\n", qPrintable(QFileInfo(path).fileName()),
                double(QFileInfo(path).size()) / 1024.0, seconds, peakMegabytes(),
                static_cast<long long>(import.problems.size()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        return importFile(args.at(1));
    QTemporaryDir dir;
    for (const char *name : {"million-wrong-rows.csv", "empty-lines.csv", "long-cells.csv", "huge-shared-cell.xlsx"}) {
        const QString path = makeFile(QString::fromLatin1(name), dir.path());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(app.applicationFilePath(), {path});
        child.waitForFinished(-1);
    }
    return 0;
}
