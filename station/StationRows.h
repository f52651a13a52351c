#pragma once
// The identity rows of a production station: the batch's devices sheet without its port column, each row
// turned into the plan its unit is sent. Every row must give its unit an identity of its own (the MQTT client
// ID, the cloud device ID, the TCP registration packet), so no two units are told to be the same gateway.
#include "DevicesSheet.h"
#include "DownloadPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

// The sheet column that picks a unit's row by what the device answers to the identity question.
inline const char *const StationImeiColumn = "IMEI";

struct StationRow {
    int row = 0;      // the number a spreadsheet shows for it
    QString identity; // what the row makes the gateway (deviceIdentity)
    // The device values of the row by their column (IMEI): only the unit that answers so takes it.
    QList<SettingAssignment> deviceValues;
    QList<SettingAssignment> values; // the row's settings, as given
    DownloadPlan plan;               // exactly what the unit is sent
    DownloadPlan maskedPlan;         // the same with the secrets masked, for messages
};

struct StationRows {
    QList<StationRow> rows;
    QStringList problems;       // one sentence each; empty when the rows can be used
    bool matchByDevice = false; // the sheet has a device column: a row goes to the unit that answers its value
    // Every secret of every row, so what a unit says before its row is chosen is masked too.
    QList<QByteArray> secrets;
    quint16 serialWord = 0; // the project's: every unit's port is opened with its line

    bool ok() const { return problems.isEmpty(); }
};

// The rules a station's sheet is read by: no port column, an IMEI column allowed.
DevicesSheetRules stationSheetRules();

// The rows of a checked sheet against the project; the sheet's own problems come first.
StationRows prepareStationRows(const DevicesSheet &sheet, const TProjectSettings &settings, const VariableTable &table);

// What the device said of itself for column (the value after "IMEI" in "+MINFO: ...,IMEI 8600..."); empty
// when its answer does not say.
QString deviceValueIn(const QString &answer, const QString &column);

// The rows a unit may take, in order: all of them, or with a device column those whose values the
// device's answer carries.
QList<const StationRow *> rowsForDevice(const StationRows &rows, const std::optional<QString> &device);
