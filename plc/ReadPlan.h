#pragma once
// The read requests for a list of variables: grouped by station and area, sorted by address, neighbours
// merged into one request while the span stays within what one request may read and reading the registers
// between them costs less time on the line than a request of their own. A 32-bit value is never split.
#include "PlcVariable.h"

#include <QList>

// One read request: function by area, start address, count of registers (or bits), and the variables it
// carries (indexes into the list the plan was made from), in address order.
struct ReadRequest {
    unsigned station = 1;
    PlcArea area = PlcArea::HoldingRegisters;
    quint16 start = 0;
    quint16 count = 0;
    QList<int> members;

    bool operator==(const ReadRequest &) const = default;
};

// What one request costs on the line, in characters: the request (8), the answer's station, function,
// byte count and CRC (5) and its data, the 3.5-character silence after each of the two frames, and the
// slave's answer time counted in characters at the line's speed.
struct LineCost {
    double characterMs = 10.0 * 1000.0 / 9600.0; // one character (start, data, parity and stop bits) on the wire
    double answerMs = 5.0;                       // the slave's time between request and answer

    double requestChars(PlcArea area, int count) const;
    double requestMs(PlcArea area, int count) const { return requestChars(area, count) * characterMs; }
};

// Bits one character of the line takes: start bit, data bits, a parity bit unless none, stop bits (1.5 and
// 2 stop bits count as 2).
int bitsPerCharacter(int dataBits, bool parity, bool twoStopBits);

// The most one request may read (the protocol's limits: 125 registers, 2000 bits).
inline constexpr int MaxReadRegisters = 125;
inline constexpr int MaxReadBits = 2000;
int maxReadCount(PlcArea area);

// The requests for variables, in station, area, address order. Every variable is in exactly one request.
QList<ReadRequest> planReads(const QList<PlcVariable> &variables, const LineCost &cost);

// A request split in two, each half carrying half of its variables (the first half the larger), each
// trimmed to the registers its own variables take. A request of one variable is not split (empty list).
QList<ReadRequest> splitRequest(const ReadRequest &request, const QList<PlcVariable> &variables);
