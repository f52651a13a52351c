/*
 * Builds variable records for the tests from a few named fields. makeEntry starts from a zeroed
 * record on a 4X register at station 1, address 100, then applies the EntryFields and stores the
 * three texts as GBK. append puts such a record at the table's next free slot, and plcEntry
 * changes the register type, address and word order afterwards. A text that cannot be encoded or
 * does not fit its field adds a test failure but still returns the record.
 */
#pragma once
// Hand-made table entries for the export tests.
#include "Gbk.h"
#include "Model.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The defaults give an Int16 variable named V with no unit, no period and all flags zero, so each
// test sets only the fields it checks.
struct EntryFields {
    const char *name = "V";
    const char *unit = "";
    unsigned dataType = DataInt16;
    unsigned decimals = 0;
    quint8 readWrite = 0;
    quint8 safeConfig = 0;
    quint8 storeMode = 0;
    const char *period = "";
};

inline TVariableRecord makeEntry(const EntryFields &fields)
{
    TVariableRecord r{};
    r.setRegisterType(Reg4X);
    r.setStationAddress(1);
    r.setRegisterAddress(100);
    r.setDataType(fields.dataType);
    r.setDecimalPlaces(fields.decimals);
    r.ReadWrite = fields.readWrite;
    r.SafeConfig = fields.safeConfig;
    r.StoreMode = fields.storeMode;
    // Shared by the three text fields. It fails when GBK encoding reports a character it cannot
    // map, or when the field's setText refuses the bytes.
    const auto store = [](auto &field, const char *text) {
        bool ok = false;
        const QByteArray bytes = gbk::encode(QString::fromUtf8(text), &ok);
        if (!ok || !field.setText(bytes))
            ADD_FAILURE() << "fixture text does not fit its GBK field: " << text;
    };
    store(r.VarName, fields.name);
    store(r.VarUnit, fields.unit);
    store(r.Period, fields.period);
    return r;
}

inline void append(VariableTable &table, const EntryFields &fields)
{
    table.Entries[table.Count++] = makeEntry(fields);
}

// A variable on a PLC register, for the tests that read the PLC.
inline TVariableRecord plcEntry(const char *name, const char *unit, unsigned registerType, quint16 address,
                                unsigned dataType, unsigned decimals = 0, unsigned wordOrder = 0)
{
    EntryFields f;
    f.name = name;
    f.unit = unit;
    f.dataType = dataType;
    f.decimals = decimals;
    // The base record already holds Reg4X and address 100; the next three calls replace them and
    // the word order with the caller's values.
    TVariableRecord r = makeEntry(f);
    r.setRegisterType(registerType);
    r.setRegisterAddress(address);
    r.setWordOrder(wordOrder);
    return r;
}
