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
};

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
DevicesSheet checkDevicesSheet(const SheetRead &read, const QString &fileName, const TProjectSettings &settings,
                               const std::function<bool(const QString &)> &isPresent = {});

// Reads the CSV file at path and checks it as above.
DevicesSheet readDevicesSheet(const QString &path, const TProjectSettings &settings);
