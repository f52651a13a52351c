/*
 * Checks a devices sheet read from CSV. The first non-empty row is the header, and each title maps
 * its column to the port column, a device column or a setting key. Each later non-empty row
 * becomes a DeviceRow. Problems are collected as translated messages naming the sheet row, and
 * checking goes on past them; rows with problems are still kept. Ports are compared by
 * portIdentity. Each fully filled row's setting values are trial-applied to a copy of the project
 * settings, and identity values must differ from row to row.
 */
#include "DevicesSheet.h"

#include "CellText.h"
#include "Csv.h"
#include "PortList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>

namespace {

// The texts of this file are translated under the context "DevicesSheet".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(DevicesSheet)
};

// Where each titled column goes: the port column's index (-1 when there is none), then the
// setting-key and device columns, each paired with its index in the row.
struct Header {
    int portColumn = -1;
    QList<QPair<int, QString>> keys;       // column, key
    QList<QPair<int, QString>> deviceKeys; // column, the device column's name as the rules give it
};

// The device column named name, as the rules spell it; empty when it is none.
QString deviceColumn(const QString &name, const DevicesSheetRules &rules)
{
    // Case is ignored in matching but the rules' spelling is returned, so differently cased titles
    // of one device column give one key.
    for (const QString &column : rules.deviceColumns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

// The names listed in the unknown-column message: the port column first when the rules have one,
// then the device columns, then every setting key.
QStringList knownColumns(const DevicesSheetRules &rules)
{
    QStringList names;
    if (rules.portColumn)
        names << QString::fromLatin1(DevicesPortColumn);
    return names + rules.deviceColumns + settingKeys();
}

Header readHeader(const SheetRow &row, const DevicesSheetRules &rules, QStringList &problems)
{
    Header header;
    QHash<QString, int> seen;
    for (int column = 0; column < row.cells.size(); ++column) {
        const QString name = row.cells.at(column).trimmed();
        if (name.isEmpty())
            continue; // a column without a title is checked by its cells
        const QString device = deviceColumn(name, rules);
        // The title becomes the port column's fixed name (case ignored, and only when the rules
        // use a port column), else the device column's spelling, else the title itself, which must
        // then be a setting key.
        const QString key = rules.portColumn && name.compare(QLatin1String(DevicesPortColumn), Qt::CaseInsensitive) == 0
                                ? QString::fromLatin1(DevicesPortColumn)
                            : device.isEmpty() ? name
                                               : device;
        // A repeated key is reported with both 1-based column numbers, and the later column is
        // left unmapped. For example, a title in columns 2 and 5 is reported as 2 and 5, and
        // column 2's mapping is kept.
        if (seen.contains(key)) {
            problems << Tr::tr("第 %1 行：列“%2”出现了不止一次（第 %3 列和第 %4 列）")
                            .arg(row.number)
                            .arg(celltext::quoted(name))
                            .arg(seen.value(key) + 1)
                            .arg(column + 1);
            continue;
        }
        seen.insert(key, column);
        if (rules.portColumn && key == QLatin1String(DevicesPortColumn))
            header.portColumn = column;
        else if (!device.isEmpty())
            header.deviceKeys.append({column, device});
        else if (!isSettingKey(key))
            problems << Tr::tr("第 %1 行：未知的列“%2”（可用：%3）")
                            .arg(row.number)
                            .arg(celltext::quoted(name), knownColumns(rules).join(QLatin1String(", ")));
        else
            header.keys.append({column, key});
    }
    // When the rules require a port column, a header without one is a problem even if every other
    // title is valid.
    if (rules.portColumn && header.portColumn < 0)
        problems << Tr::tr("第 %1 行：没有“port”列").arg(row.number);
    return header;
}

// Cells beyond the titled columns must be empty: a value without a title would be dropped unseen.
void checkUntitled(const SheetRow &row, const SheetRow &headerRow, QStringList &problems)
{
    // Each cell is checked against the header cell at the same index, read through cell() because
    // a data row may be longer than the header row.
    for (int column = 0; column < row.cells.size(); ++column)
        if (headerRow.cell(column).trimmed().isEmpty() && !row.cells.at(column).trimmed().isEmpty())
            // The value is not quoted: a column meant for a password may have lost its title.
            problems << Tr::tr("第 %1 行：第 %2 列有值，但这一列没有标题").arg(row.number).arg(column + 1);
}

// No two rows may share a value that tells one gateway from another: one of them would be given to two.
void checkIdentitiesOnce(const QList<DeviceRow> &devices, QStringList &problems)
{
    QHash<QString, int> first; // key + value -> row number
    auto check = [&](int row, const SettingAssignment &v) {
        // Keys are lower-cased and values trimmed, then joined with a newline into one lookup
        // string. For example, if rows 3 and 7 both give ClientID "gw1 ", row 7 is reported as a
        // repeat of row 3.
        const QString seen = v.key.toLower() + QLatin1Char('\n') + v.value.trimmed();
        if (!first.contains(seen)) {
            first.insert(seen, row);
            return;
        }
        problems << Tr::tr("第 %1 行：“%2”的值“%3”已在第 %4 行，同一个标识不能给两台设备")
                        .arg(row)
                        .arg(v.key, celltext::quoted(v.value.trimmed()))
                        .arg(first.value(seen));
    };
    // A setting value is checked only when its key is one of the identity keys; every
    // device-column value is checked.
    const QStringList keys = identityKeys();
    for (const DeviceRow &d : devices) {
        for (const SettingAssignment &v : d.values)
            if (keys.contains(v.key))
                check(d.row, v);
        for (const SettingAssignment &v : d.deviceValues)
            check(d.row, v);
    }
}

} // namespace

QStringList identityKeys()
{
    // These setting keys' values must differ from one gateway to the next.
    return {QStringLiteral("MqttBlock.ClientID"), QStringLiteral("CloudBlock.DeviceID")};
}

const DeviceRow *DevicesSheet::find(const QString &port) const
{
    // Both sides go through portIdentity, so two spellings it maps alike match. The first matching
    // row is returned, or null.
    const QString identity = portIdentity(port);
    for (const DeviceRow &d : devices)
        if (portIdentity(d.port) == identity)
            return &d;
    return nullptr;
}

DevicesSheet checkDevicesSheet(const SheetRead &read, const QString &fileName, const TProjectSettings &settings,
                               const std::function<bool(const QString &)> &isPresent, const DevicesSheetRules &rules)
{
    DevicesSheet sheet;
    // A failed read gives a sheet holding only the reader's message and no devices.
    if (!read.ok()) {
        sheet.problems << read.message;
        return sheet;
    }
    // Blank rows before the header are skipped; the first non-empty row is taken as the header.
    const auto firstUsed =
        std::find_if(read.rows.begin(), read.rows.end(), [](const SheetRow &r) { return !r.isEmpty(); });
    if (firstUsed == read.rows.end()) {
        sheet.problems << Tr::tr("设备表“%1”是空的").arg(QFileInfo(fileName).fileName());
        return sheet;
    }
    const SheetRow &headerRow = *firstUsed;
    const Header header = readHeader(headerRow, rules, sheet.problems);
    // headerOk is fixed before any data row is read. With a bad header, rows are still checked for
    // untitled cells but are not turned into devices.
    const bool headerOk = sheet.problems.isEmpty();

    QHash<QString, int> portRows; // port identity -> row number
    for (auto it = firstUsed + 1; it != read.rows.end(); ++it) {
        const SheetRow &row = *it;
        if (row.isEmpty())
            continue;
        checkUntitled(row, headerRow, sheet.problems);
        if (!headerOk)
            continue;
        DeviceRow device;
        device.row = row.number;
        if (!rules.portColumn) {
            // a station's rows are given to units as they come
        } else if (device.port = row.cell(header.portColumn).trimmed(); device.port.isEmpty()) {
            sheet.problems << Tr::tr("第 %1 行：没有串口").arg(row.number);
        } else if (const QString identity = portIdentity(device.port); portRows.contains(identity)) {
            sheet.problems << Tr::tr("第 %1 行：串口“%2”已在第 %3 行")
                                  .arg(row.number)
                                  .arg(celltext::quoted(device.port))
                                  .arg(portRows[identity]);
        } else {
            portRows.insert(identity, row.number);
            // A given isPresent replaces portPresent for the presence check.
            if (!(isPresent ? isPresent(device.port) : portPresent(device.port)))
                sheet.problems << Tr::tr("第 %1 行：找不到串口“%2”").arg(row.number).arg(celltext::quoted(device.port));
        }
        QStringList rowProblems;
        // Setting values are taken untrimmed and device values trimmed; an empty cell in either
        // column kind is a problem.
        for (const auto &[column, key] : header.keys) {
            const QString value = row.cell(column);
            if (value.isEmpty())
                rowProblems << Tr::tr("“%1”为空").arg(key);
            else
                device.values.append({key, value});
        }
        for (const auto &[column, name] : header.deviceKeys) {
            const QString value = row.cell(column).trimmed();
            if (value.isEmpty())
                rowProblems << Tr::tr("“%1”为空").arg(name);
            else
                device.deviceValues.append({name, value});
        }
        // Only a row with every cell filled is trial-applied, and to a copy, so the caller's
        // settings are never changed; applyAssignments' problems become the row's.
        if (rowProblems.isEmpty()) {
            TProjectSettings s = settings;
            rowProblems = applyAssignments(s, device.values);
        }
        // Each row problem is prefixed with its row number. The row is appended even with
        // problems, so the identity check and the device count still see it.
        for (const QString &problem : rowProblems)
            sheet.problems << Tr::tr("第 %1 行：%2").arg(row.number).arg(problem);
        sheet.devices.append(device);
    }
    // Identities are compared across every gathered row, including rows with other problems.
    checkIdentitiesOnce(sheet.devices, sheet.problems);
    // This is added only for a good header; with a bad one no row becomes a device, so an empty
    // list says nothing more.
    if (headerOk && sheet.devices.isEmpty())
        sheet.problems << Tr::tr("设备表“%1”没有设备行").arg(QFileInfo(fileName).fileName());
    return sheet;
}

DevicesSheet readDevicesSheet(const QString &path, const TProjectSettings &settings)
{
    // The file is read as CSV, and the path also names the sheet in messages; the presence check
    // and rules take their declared defaults.
    return checkDevicesSheet(csv::readFile(path), path, settings);
}
