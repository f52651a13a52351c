/*
 * Turns a devices sheet into station rows. For each sheet row it applies the row's values to a
 * copy of the project settings, derives the identity, reports an empty or repeated identity, and
 * builds the real and masked download plans; problems pile up and do not stop the loop. The
 * secrets of all plans are gathered in first-seen order. rowsForDevice and deviceValueIn pick the
 * rows that fit the values read from a device's identity answer.
 */
#include "StationRows.h"

#include "BatchDownload.h"
#include "SecretMask.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

// The texts of this file are translated under the context "StationRows".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(StationRows)
};

// Keeps the first-seen order and drops repeats.
void addSecrets(QList<QByteArray> &all, const QList<QByteArray> &secrets)
{
    for (const QByteArray &s : secrets)
        if (!all.contains(s))
            all.append(s);
}

} // namespace

DevicesSheetRules stationSheetRules()
{
    DevicesSheetRules rules;
    // The port column is off: at a station the slot gives the port.
    rules.portColumn = false;
    rules.deviceColumns = {QString::fromLatin1(StationImeiColumn)};
    return rules;
}

StationRows prepareStationRows(const DevicesSheet &sheet, const TProjectSettings &settings, const VariableTable &table)
{
    StationRows rows;
    rows.problems = sheet.problems;
    rows.serialWord = settings.SerialWord;
    QHash<QString, int> identities; // identity -> row number
    for (const DeviceRow &d : sheet.devices) {
        StationRow row;
        row.row = d.row;
        row.values = d.values;
        row.deviceValues = d.deviceValues;
        // A single row with device columns turns on matching by device for the whole sheet.
        rows.matchByDevice = rows.matchByDevice || !d.deviceValues.isEmpty();
        TProjectSettings own = settings;
        // A row whose values cannot be applied is left out entirely.
        if (!applyAssignments(own, d.values).isEmpty())
            continue; // the sheet's check has said why
        row.identity = deviceIdentity(own);
        if (row.identity.trimmed().isEmpty())
            rows.problems << Tr::tr("第 %1 行：这一行没有给设备标识（客户ID、设备ID或注册包）").arg(d.row);
        else if (identities.contains(row.identity))
            rows.problems << Tr::tr("第 %1 行：设备标识“%2”已在第 %3 行，同一个标识不能给两台设备")
                                 .arg(d.row)
                                 .arg(row.identity)
                                 .arg(identities.value(row.identity));
        else
            identities.insert(row.identity, d.row);
        row.plan = buildDownloadPlan(own, table);
        row.maskedPlan = buildDownloadPlan(withSecretsMasked(own), table);
        if (!row.plan.ok())
            rows.problems << Tr::tr("第 %1 行：%2").arg(d.row).arg(row.plan.refusal);
        // Secrets are gathered even from a row whose plan was refused.
        addSecrets(rows.secrets, row.plan.secrets);
        rows.rows.append(row);
    }
    return rows;
}

QString deviceValueIn(const QString &answer, const QString &column)
{
    // The column name must stand as a whole word: with column "IMEI", "IMEI: 8612-34" gives
    // "8612-34", while "XIMEI 5" gives nothing.
    const QRegularExpression value(
        QStringLiteral("\\b%1\\b[\\s:=]*([0-9A-Za-z-]+)").arg(QRegularExpression::escape(column)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = value.match(answer);
    return m.hasMatch() ? m.captured(1) : QString();
}

QList<const StationRow *> rowsForDevice(const StationRows &rows, const std::optional<QString> &device)
{
    QList<const StationRow *> chosen;
    for (const StationRow &row : rows.rows) {
        const bool fits =
            std::all_of(row.deviceValues.begin(), row.deviceValues.end(), [&](const SettingAssignment &v) {
                return device && deviceValueIn(*device, v.key).compare(v.value, Qt::CaseInsensitive) == 0;
            });
        // Without matching by device every row is chosen; with it, only rows whose device values
        // all equal the answer's, ignoring case; a row without device values, or an absent answer,
        // fits none.
        if (!rows.matchByDevice || (fits && !row.deviceValues.isEmpty()))
            chosen.append(&row);
    }
    return chosen;
}
