// Exports a full table of 128 variables as the cloud workbook, once, and prints how long the export took
// inside the process. bench/export_bench.sh times the whole process against bench/export_openpyxl.py,
// which writes the same sheet (the same 128 made-up variables) with openpyxl.
#include "CloudExport.h"
#include "Gbk.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The same variables as export_openpyxl.py makes.
void fill(VariableTable &table)
{
    const char *units[] = {"℃", "kPa", "", "m/s"};
    for (int i = 0; i < VariableTable::MaxVariables; ++i) {
        TVariableRecord &r = table.Entries[size_t(i)];
        r.setRegisterType(Reg4X);
        r.setStationAddress(1);
        r.setRegisterAddress(quint16(i * 2));
        r.setDataType(unsigned(i % 6));
        r.setDecimalPlaces(i % 7 == 0 ? 2 : 0);
        r.ReadWrite = quint8(i % 2);
        r.SafeConfig = quint8((i / 2) % 2);
        r.StoreMode = quint8(i % 3 != 0);
        r.VarName.setText(gbk::encode(QString::fromUtf8("变量%1").arg(i)));
        r.VarUnit.setText(gbk::encode(QString::fromUtf8(units[i % 4])));
        r.Period.setText(QByteArray::number(1 + i % 60));
    }
    table.Count = VariableTable::MaxVariables;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.filePath(QStringLiteral("cloud.xlsx"));
    auto table = std::make_unique<VariableTable>();
    fill(*table);

    QElapsedTimer timer;
    timer.start();
    const WorkbookResult result = exportCloudWorkbook(*table, path);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.message.toLocal8Bit().constData());
        return 1;
    }
    std::printf("export_bench: %d variables exported in %.2f ms (in-process)\n", int(table->Count), ms);
    return 0;
}
