#pragma once
// A test value for one variable: whether the variable may be written at all, the value typed in the
// variable's own terms (decimals applied, the unit allowed after it) turned into the words to send by data
// type and word order, and the frame that carries them: function 5 for a coil, 6 for one register, 16 for
// two. Pure functions; PlcWriter sends the plans.
#include "PlcValue.h"
#include "PlcVariable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

struct WritePlan {
    PlcVariable variable;
    double value = 0;     // in the variable's terms, as it reads back
    QList<quint16> words; // what is sent, in the variable's word order; a coil 0 or 1
    QByteArray frame;     // the whole request, CRC included

    int functionCode() const;
};

// Why the entry cannot be written (marked read-only, a discrete input or an input register, or no variable
// a master can address); empty when it can.
QString writeRefusal(const TVariableRecord &entry);

// The values a variable takes, as a text for messages: "-3276.8 到 3276.7", "0 或 1".
QString writeRangeText(const PlcVariable &variable);

// The plan for writing valueText to the entry at row; nothing, with the reason (and the range where the value
// is at fault) in *error, when the entry cannot be written or the value is no number, out of range or not
// representable with the variable's decimals.
std::optional<WritePlan> planWrite(const TVariableRecord &entry, int row, const QString &valueText, QString *error);

// The value as it is written: a float as typed (its decimals only round what is read), else with the
// variable's decimals.
QString writtenValueText(const WritePlan &plan);

// Whether what was read back after the write is the value written, to the variable's decimals.
bool readBackMatches(const WritePlan &plan, const PlcReading &readBack);

// The frame as hex bytes separated by blanks ("01 06 00 64 00 7D C8 3A").
QString frameText(const QByteArray &frame);
