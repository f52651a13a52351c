#pragma once
// A variable of the table as a Modbus master sees it: station, area (by register type), protocol address,
// data type, word order and decimals. The planner, the decoder and the runner work on these.
#include "Model.h"

#include <QList>
#include <QString>

#include <optional>

// The four Modbus data areas, by the table's register type.
enum class PlcArea : quint8 {
    Coils,            // 0X, read with function 1
    DiscreteInputs,   // 1X, function 2
    InputRegisters,   // 3X, function 4
    HoldingRegisters, // 4X, function 3
};

enum class PlcType : quint8 { Bit, Int16, UInt16, Int32, UInt32, Float };

struct PlcVariable {
    int row = 0; // the entry's index in the table
    unsigned station = 1;
    PlcArea area = PlcArea::HoldingRegisters;
    quint16 address = 0; // the protocol address: 4X address 100 is register offset 100
    PlcType type = PlcType::UInt16;
    bool lowWordFirst = false; // 32-bit values: the first register holds the low word
    int decimals = 0;

    bool operator==(const PlcVariable &) const = default;
};

// Whether an area holds bits (0X, 1X) rather than 16-bit registers.
bool isBitArea(PlcArea area);
// The read function code of an area: 1, 2, 4 or 3.
int readFunctionCode(PlcArea area);
// Registers (or bits) a value of the type takes: 2 for 32-bit values, else 1.
int widthOf(PlcType type);

// An entry as a master reads it, or why it cannot be read (a code only a damaged file holds, a bit in a
// register area, a 32-bit value at the last address, the broadcast station 0).
struct PlcVariableCheck {
    std::optional<PlcVariable> variable;
    QString problem;
};
PlcVariableCheck plcVariableOf(const TVariableRecord &entry, int row);
