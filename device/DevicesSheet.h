#pragma once
// The devices sheet of a batch download: one row per gateway, a "port" column and any columns named by the
// keys of `cloudcfg-cli set` (MqttBlock.ClientID, CloudBlock.DeviceID, Baud, ...). A row's values override
// the project for that port only. The sheet is a CSV file, UTF-8 or GBK, read by the program's CSV reader.
//
// The whole sheet is checked before anything is sent: the header (a port column, known keys, each once),
// every row (a port that is present and named once, a value in every column, each value by the rules of its
// setting, the block fields of the protocol the row ends with). Every problem is listed.
#include "SettingAssignments.h"
#include "SheetRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct DeviceRow {
    int row = 0; // the number a spreadsheet shows for it
    QString port;
    QList<SettingAssignment> values; // in the sheet's column order
    // The row's values of the columns that name what a device says of itself (DevicesSheetRules), by the
    // column's name as the rules give it: the row belongs to the device that answers so.
    QList<SettingAssignment> deviceValues;
};

// What a sheet holds besides the settings' columns.
struct DevicesSheetRules {
    bool portColumn = true; // a batch names a port per row; a production station takes units as they come
    // Columns that hold what a device says of itself (matched without regard to case), e.g. "IMEI".
    QStringList deviceColumns;
};

// The settings whose values tell one gateway from another: no two rows of a sheet may share one.
QStringList identityKeys();

struct DevicesSheet {
    QList<DeviceRow> devices;
    QStringList problems; // one sentence each; empty when the sheet can be used

    bool ok() const { return problems.isEmpty(); }
    // The row of a port (by portIdentity), or null.
    const DeviceRow *find(const QString &port) const;
};

// The name of the port column, matched without regard to case.
inline const char *const DevicesPortColumn = "port";

// Checks rows read from fileName against settings (the project's, as the window holds them). isPresent
// tells whether a port exists (portPresent when not given).
// A sheet in which two rows share an identity value (identityKeys() or a device column) is refused.
DevicesSheet checkDevicesSheet(const SheetRead &read, const QString &fileName, const TProjectSettings &settings,
                               const std::function<bool(const QString &)> &isPresent = {},
                               const DevicesSheetRules &rules = {});

// Reads the CSV file at path and checks it as above.
DevicesSheet readDevicesSheet(const QString &path, const TProjectSettings &settings);
