#pragma once
// Register maps published by device makers and other tools, read into rows the gateway can poll. A reader
// turns each row of the map into a MapRow (area, offset, type, word order, decimals, station) or skips it
// with the reason; a file that is no register map is refused whole. place() then puts chosen rows into the
// variable table's terms through the variable rules: names fitted to the name rule, units the table cannot
// hold dropped, each change listed. Nothing here changes a table.
#include "Model.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace registermap {

// How the addresses of a tab-separated map are meant.
enum class Addresses {
    Auto,     // one-based when every address lies in the area's one-based range, else offsets
    Offset,   // offsets within the area
    OneBased, // 40001-style numbers, the area read from the leading digit
};

struct Options {
    Addresses addresses = Addresses::Auto;
    std::optional<RegisterTypeCode> area; // --area; else the file's name may say
    int station = 1;                      // for rows without a station of their own in 1..247
};

// One row the gateway can read, in the table's terms but not yet checked against a table.
struct MapRow {
    int line = 0; // where the row starts in the file (1-based)
    QString name; // as the map writes it
    int station = 1;
    RegisterTypeCode area = Reg4X;
    int offset = 0; // 0..65535
    DataTypeCode dataType = DataUInt16;
    int wordOrder = 0; // 0 high word first, 1 low word first; 0 for 16-bit values and bits
    int decimals = 0;
    bool writable = false;
    QString unit;
    // What only an own template carries; a published map leaves them as a new variable has them.
    bool safeConfig = false;
    bool stored = false;
    QString period = QStringLiteral("5");
};

// A row of the map that is not imported.
struct Skipped {
    int line = 0;
    QString name;
    QString reason;
};

struct MapRead {
    QString refusal; // not empty: the file is no map the program can read, and why
    // Auto found no area in the options or the file's name: the caller asks (the window) or refuses.
    bool needsArea = false;
    QList<MapRow> rows;
    QList<Skipped> skipped;

    bool ok() const { return refusal.isEmpty() && !needsArea; }
};

// The area a file's name stands for ("holding" 4X; "input-register", "eingang" 3X; "coil",
// "discrete-output" 0X; "discrete-input" 1X), if any.
std::optional<RegisterTypeCode> areaOfFileName(const QString &fileName);
// "0X", "1X", "3X", "4X" (case-insensitive) to the area.
std::optional<RegisterTypeCode> areaOfText(const QString &text);

// A tab-separated map of the modbus-templates kind (UTF-8, or Latin-1 when it is not valid UTF-8). fileName
// is the file's name, which may give the area.
MapRead readTabSeparated(const QByteArray &bytes, const QString &fileName, const Options &options);

// A Home Assistant configuration's `modbus:` hubs (or a list of hubs, or one hub): their sensors,
// binary_sensors and switches. A file that is no YAML, or holds none of them, is refused.
MapRead readHomeAssistant(const QByteArray &bytes, const Options &options);

// The decimals a scale gives: a factor (empty or 0: none), a formula "x * m" or "x / m" (decimal point or
// comma; empty: none), both multiplying. Returns the d of a multiplier 10^-d with d in 0..4, or the reason
// it is none of these. hasScale tells whether any scale other than 1 was given.
struct Scale {
    std::optional<int> decimals;
    QString problem;
    bool hasScale = false;
};
Scale scaleOf(const QString &factor, const QString &formula);

// The rows in the table's terms, after the entries of table.
struct Renamed {
    int line = 0;
    QString original;
    QString name;
};
struct Placement {
    QList<TVariableRecord> entries;
    QList<int> lines;            // the map's line of each entry
    QList<Renamed> renamed;      // names the name rule changed
    QList<Skipped> skipped;      // rows the variable rules refused
    QList<Skipped> droppedUnits; // units the table cannot hold, dropped (the row is kept)
};
Placement place(const QList<MapRow> &rows, const VariableTable &table);

// The table as it would be with the placement's entries after its own.
void appendPlaced(const Placement &placement, VariableTable &table);

} // namespace registermap
