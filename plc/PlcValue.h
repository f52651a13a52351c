#pragma once
// Values as the gateway decodes them, and the texts that describe a reading. Pure functions.
#include "PlcVariable.h"

#include <QList>
#include <QString>

#include <optional>

// One variable's outcome: its value (decimals applied), the raw register words (or the bit), for 32-bit
// values the value under the other word order, or why it could not be read.
struct PlcReading {
    std::optional<double> value;
    QList<quint16> raw;
    std::optional<double> otherOrder;
    QString error; // empty when read

    bool ok() const { return error.isEmpty(); }
    bool operator==(const PlcReading &) const = default;
};

// Decodes the words of one variable (1 word, or 2 for 32-bit types, in the order they came from the
// PLC); a bit variable takes one word that is 0 or 1. Integers get their decimals (raw 1234 with 1 decimal
// is 123.4), a float is rounded to its decimals. A float that is no number or infinite is an error
// that still shows the raw words.
PlcReading decodeReading(const PlcVariable &variable, const QList<quint16> &words);

// The opposite, for writing a value: the words to send, in the variable's word order; empty, with the
// reason in *error, when the value does not fit the type.
QList<quint16> encodeValue(const PlcVariable &variable, double value, QString *error);

// The raw words as four hex digits each, separated by a blank ("42F6 E979"); a bit as "0" or "1".
QString rawText(const PlcVariable &variable, const QList<quint16> &raw);
// A value with the variable's decimals ("123.4"; a bit "0" or "1").
QString valueText(const PlcVariable &variable, double value);

// The other word order's value: as valueText; a float of no sensible size in scientific notation (a float
// read in the wrong order is often huge or tiny), a whole number always whole.
QString otherOrderText(const PlcVariable &variable, double value);

// "异常码02：非法数据地址": a Modbus exception answer's code and meaning.
QString exceptionText(int code);
// "站3没有应答"
QString silentStationText(unsigned station);
// The answer failed its check (CRC, or an answer that does not belong to the request) twice.
QString garbledAnswerText(unsigned station);
// What came was cut short, of the wrong length or noise, twice: "站1的应答不完整/无效（重试后仍然如此）".
QString invalidAnswerText(unsigned station);
// Only the request came back, as an RS-485 adapter that echoes what it sends does.
QString echoAnswerText(unsigned station);
