/*
 * Turns a stored table entry into a PlcVariable, refusing the entries a master cannot read, each
 * with its reason. The same file gives the helpers on areas and types: which areas hold bits, the
 * read function code of each area, and how many registers each type takes.
 */
#include "PlcVariable.h"

#include <QCoreApplication>

namespace {

struct Tr {
    Q_DECLARE_TR_FUNCTIONS(PlcRead)
};

} // namespace

bool isBitArea(PlcArea area)
{
    return area == PlcArea::Coils || area == PlcArea::DiscreteInputs;
}

// Coils 1, discrete inputs 2, holding 3, input 4; a value outside the enum falls back to 3.
int readFunctionCode(PlcArea area)
{
    switch (area) {
    case PlcArea::Coils:
        return 1;
    case PlcArea::DiscreteInputs:
        return 2;
    case PlcArea::InputRegisters:
        return 4;
    case PlcArea::HoldingRegisters:
        return 3;
    }
    return 3;
}

int widthOf(PlcType type)
{
    return type == PlcType::Int32 || type == PlcType::UInt32 || type == PlcType::Float ? 2 : 1;
}

PlcVariableCheck plcVariableOf(const TVariableRecord &entry, int row)
{
    PlcVariableCheck check;
    // The raw codes are checked before they are cast to the enums, so the casts below stay in
    // range.
    if (entry.RegisterType() > Reg4X) {
        check.problem = Tr::tr("未知的寄存器类型（%1）").arg(entry.RegisterType());
        return check;
    }
    if (entry.DataType() > DataFloat) {
        check.problem = Tr::tr("未知的数据类型（%1）").arg(entry.DataType());
        return check;
    }
    if (entry.StationAddress() == 0) {
        check.problem = Tr::tr("站地址0是广播地址，不能读取");
        return check;
    }
    PlcVariable v;
    v.row = row;
    v.station = entry.StationAddress();
    v.area = PlcArea(entry.RegisterType()); // the stored codes 0..3 are the areas in this order
    v.address = entry.RegisterAddress();
    v.type = PlcType(entry.DataType());
    // Any non-zero word order means low word first.
    v.lowWordFirst = entry.WordOrder() != 0;
    v.decimals = int(entry.DecimalPlaces());
    if (isBitArea(v.area) != (v.type == PlcType::Bit)) {
        check.problem = isBitArea(v.area) ? Tr::tr("0X、1X 寄存器只能是位变量") : Tr::tr("3X、4X 寄存器不能是位变量");
        return check;
    }
    // A two-register type at 65535 reaches 65537, past the 65536 addresses.
    if (int(v.address) + widthOf(v.type) > 0x10000) {
        check.problem = Tr::tr("32位变量的地址不能是65535（第二个寄存器超出范围）");
        return check;
    }
    check.variable = v;
    return check;
}
