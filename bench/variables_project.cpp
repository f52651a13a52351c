// Writes a project file holding a full table of 128 variables that the variable dialogs accept (every register
// type, data type, word order and decimals, storage with and without a period, Chinese units), the input of
// bench/variables_bench.sh. Usage: variables_project OUT.cloudv2
#include "Gbk.h"
#include "ProjectFile.h"

#include <QString>

#include <cstdio>
#include <memory>

namespace {

void fill(VariableTable &table)
{
    const char *const units[] = {"℃", "千帕", "米/秒", "", "kg", "升/分"};
    const char *const periods[] = {"", "5", "60", "12345678", "1.5"};
    for (int i = 0; i < VariableTable::MaxVariables; ++i) {
        TVariableRecord &e = table.Entries[size_t(i)];
        const unsigned reg = unsigned(i % 4);
        e.setRegisterType(reg);
        e.setDataType(reg <= Reg1X ? DataBit : 1 + unsigned(i / 4) % 5);
        e.setStationAddress(1 + unsigned(i * 37) % 255);
        e.setRegisterAddress(quint16(i * 511));
        e.setDecimalPlaces(unsigned(i / 2) % 5);
        e.setWordOrder(unsigned(i / 3) % 2);
        e.VarName.setText(QByteArray("Tag") + QByteArray::number(i));
        e.ReadWrite = quint8(i % 2);
        e.SafeConfig = quint8((i / 2) % 2);
        e.StoreMode = quint8((i / 5) % 2);
        e.VarUnit.setText(gbk::encode(QString::fromUtf8(units[i % 6])));
        e.Period.setText(periods[(i / 7) % 5]);
    }
    table.Count = VariableTable::MaxVariables;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: variables_project OUT.cloudv2\n");
        return 2;
    }
    auto table = std::make_unique<VariableTable>();
    fill(*table);
    TProjectSettings settings;
    settings.CloudProtocol = ProtocolMqtt;
    const projectfile::Result result = projectfile::writeFile(QString::fromLocal8Bit(argv[1]), settings, *table);
    if (!result.ok()) {
        std::fprintf(stderr, "%s\n", result.message.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
