// The station's parts in-process: which ports a slot holds, which row a device may take, how rows are
// claimed in the record database (in order, never twice, a unit's own row back, a half-done unit given up),
// and what a label says.
#include "DownloadFixtures.h"
#include "IdentityClaims.h"
#include "RecordStore.h"
#include "SlotWatch.h"
#include "StationRows.h"
#include "UnitLabel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Converts a UTF-8 literal to QString, so the non-ASCII expected texts below compare as the code
// produces them.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Numbers the rows from 1 in the order given, so a header row is row 1 and the first data row is
// row 2.
SheetRead sheetOf(const QList<QStringList> &rows)
{
    SheetRead read;
    int number = 0;
    for (const QStringList &cells : rows)
        read.rows.append(SheetRow{++number, cells});
    return read;
}

// Puts a sheet through the same check and preparation the station uses, against an MQTT project
// with two holding registers.
StationRows rowsOf(const QList<QStringList> &sheetRows)
{
    TProjectSettings settings;
    VariableTable table;
    fixture::mqttProject(settings, table, 2);
    const DevicesSheet sheet = checkDevicesSheet(sheetOf(sheetRows), u("units.csv"), settings, {}, stationSheetRules());
    return prepareStationRows(sheet, settings, table);
}

} // namespace

TEST(SlotWatch, APatternHoldsThePortsItsNameMatchesInItsOwnFolderOnly)
{
    QTemporaryDir dir;
    // Creates three plain files to act as present ports: two match the pattern below, and the
    // third is listed by its exact path.
    for (const char *name : {"usb-0:1.1", "usb-0:1.2", "usb-0:2.1"}) {
        QFile file(dir.filePath(u(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A link whose device went is no unit.
    ASSERT_TRUE(QFile::link(dir.filePath(u("gone")), dir.filePath(u("usb-0:1.9"))));
    const QString pattern = dir.filePath(u("*usb-0:1.*"));
    // The list mixes a pattern, an exact path and a path that does not exist. Three ports are
    // expected: the pattern's two files and the exact path. The dangling link and "none" drop out.
    const QList<SlotPort> present = presentSlotPorts({pattern, dir.filePath(u("usb-0:2.1")), dir.filePath(u("none"))});
    ASSERT_EQ(present.size(), 3);
    EXPECT_EQ(present.at(0).port, dir.filePath(u("usb-0:1.1")));
    EXPECT_EQ(present.at(1).port, dir.filePath(u("usb-0:1.2")));
    // Each present port records the slot entry it came from, so both pattern matches carry the
    // pattern itself.
    EXPECT_EQ(present.at(1).slot, pattern);
    EXPECT_EQ(present.at(2).slot, dir.filePath(u("usb-0:2.1")));

    // slotHolds compares names only: usb-0:1.7 was never created but still belongs to the pattern.
    EXPECT_TRUE(slotHolds(pattern, dir.filePath(u("usb-0:1.7"))));
    EXPECT_FALSE(slotHolds(pattern, dir.filePath(u("usb-0:2.1"))));
    // The same name in another folder does not match, because the wildcard covers only the file
    // name within the pattern's folder.
    EXPECT_FALSE(slotHolds(pattern, u("/elsewhere/usb-0:1.1")));
    // A wildcard in a folder part of the path yields a problem text, checked here by a substring.
    // A wildcard in the last part yields none.
    EXPECT_TRUE(slotProblem(u("/dev/serial/*/usb-0:1.1")).contains(u("通配符")));
    EXPECT_TRUE(slotProblem(u("/dev/serial/by-path/*usb-0:1.*")).isEmpty());
    EXPECT_EQ(shortSlotName(u("/dev/serial/by-path/pci-usb-0:1.2")), u("pci-usb-0:1.2"));
}

TEST(StationRows, WithAnImeiColumnADeviceMayTakeOnlyTheRowOfItsOwnImei)
{
    const StationRows rows = rowsOf({{u("IMEI"), u("MqttBlock.ClientID")},
                                     {u("861000000000001"), u("unit-1")},
                                     {u("861000000000002"), u("unit-2")}});
    ASSERT_TRUE(rows.ok()) << rows.problems.join(u("\n")).toStdString();
    EXPECT_TRUE(rows.matchByDevice);
    // A device's info reply. deviceValueIn takes the number that follows the IMEI marker and
    // matches it against the sheet's IMEI column.
    const QString answer = u("+MINFO: cloudcfg-sim,4G DTU,V1.0.8,IMEI 861000000000002");
    EXPECT_EQ(deviceValueIn(answer, u("IMEI")), u("861000000000002"));
    const QList<const StationRow *> fits = rowsForDevice(rows, answer);
    ASSERT_EQ(fits.size(), 1);
    EXPECT_EQ(fits.first()->identity, u("unit-2"));
    // With an IMEI column, a missing answer, or one that has no number, gives no row at all rather
    // than the next free one.
    EXPECT_TRUE(rowsForDevice(rows, std::nullopt).isEmpty());
    EXPECT_TRUE(rowsForDevice(rows, u("+MINFO: no number")).isEmpty());

    // Without a device column every row is a candidate, even when no answer is given.
    const StationRows ordered = rowsOf({{u("MqttBlock.ClientID")}, {u("unit-1")}, {u("unit-2")}});
    EXPECT_EQ(rowsForDevice(ordered, std::nullopt).size(), 2);
}

TEST(StationRows, SecretsOfEveryRowAreKnownBeforeARowIsChosen)
{
    const StationRows rows =
        rowsOf({{u("MqttBlock.ClientID"), u("MqttBlock.Psw")}, {u("unit-1"), u("pw-1")}, {u("unit-2"), u("pw-2")}});
    ASSERT_TRUE(rows.ok());
    // After preparation, the password values of both rows are already in secrets, before any row
    // has been claimed.
    EXPECT_TRUE(rows.secrets.contains("pw-1") && rows.secrets.contains("pw-2"));
}

// Each test gets a fresh SQLite file. The members are initialized in declaration order: dir, then
// location, then store, then claims, and each one uses the member above it.
class IdentityClaimsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(store.open(&error)) << error.toStdString();
        ASSERT_TRUE(claims.prepare(&error)) << error.toStdString();
    }

    std::optional<ClaimedRow> claim(const QString &port, const std::optional<QString> &device)
    {
        QString error;
        std::optional<ClaimedRow> row = claims.claim(candidates, {u("host"), u("/slots/*"), port, device}, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return row;
    }

    QTemporaryDir dir;
    QString location = u("sqlite:") + dir.filePath(u("records.sqlite"));
    RecordStore store{location};
    IdentityClaims claims{store};
    // Row numbers paired with identities, as a sheet with its header on row 1 would give them.
    const QList<ClaimCandidate> candidates{{2, u("unit-1")}, {3, u("unit-2")}, {4, u("unit-3")}};
};

TEST_F(IdentityClaimsTest, RowsAreGivenInOrderOnceEachAndAUnitGetsItsOwnRowBack)
{
    // The first device takes row 2 (unit-1). A device with no identity takes the next row in order
    // (unit-2).
    EXPECT_EQ(claim(u("/slots/a"), u("IMEI 1"))->identity, u("unit-1"));
    EXPECT_EQ(claim(u("/slots/b"), std::nullopt)->identity, u("unit-2"));
    QString error;
    // After unit-1 is settled as Failed, the same device on another port gets unit-1 back with
    // ownAgain set, not the unused unit-3.
    ASSERT_TRUE(claims.settle(u("unit-1"), ClaimState::Failed, &error));
    const std::optional<ClaimedRow> back = claim(u("/slots/c"), u("IMEI 1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->identity, u("unit-1"));
    EXPECT_TRUE(back->ownAgain);
    // Only unit-3 is left: the row given back after the failure counts as claimed again.
    EXPECT_EQ(claims.unclaimed(candidates, &error), 1);
    EXPECT_EQ(claim(u("/slots/d"), u("IMEI 4"))->identity, u("unit-3"));
    // All three rows are taken, so the fifth device gets no row, and the claim reports no error.
    EXPECT_FALSE(claim(u("/slots/e"), u("IMEI 5"))); // the rows ran out
}

TEST_F(IdentityClaimsTest, AnotherConnectionSeesTheClaimsAndAStationRestartedGivesUpItsHalfDoneUnits)
{
    ASSERT_TRUE(claim(u("/slots/a"), u("IMEI 1")));
    ASSERT_TRUE(claim(u("/other/b"), u("IMEI 2")));
    // A second store on the same file stands for a restarted station, and it sees the claims the
    // first one made.
    RecordStore second(location);
    IdentityClaims again(second);
    QString error;
    ASSERT_TRUE(second.open(&error) && again.prepare(&error)) << error.toStdString();
    // The predicate picks the ports to give up. Only /slots/a qualifies, and each entry returned
    // carries the unit's identity and device.
    const auto left = again.abandonInFlight(
        u("host"), [](const QString &port) { return port.startsWith(u("/slots/")); }, &error);
    ASSERT_TRUE(left) << error.toStdString();
    ASSERT_EQ(left->size(), 1);
    EXPECT_EQ(left->first().identity, u("unit-1"));
    EXPECT_EQ(left->first().device, u("IMEI 1"));
    // Given up once: what a later restart gives up is only the other slot's unit.
    const auto rest = again.abandonInFlight(
        u("host"), [](const QString &) { return true; }, &error);
    ASSERT_TRUE(rest && rest->size() == 1);
    EXPECT_EQ(rest->first().identity, u("unit-2"));
    // Both earlier rows were given up, yet a new device gets unit-3: a row that was given up is
    // not handed out again.
    const std::optional<ClaimedRow> next =
        again.claim(candidates, {u("host"), u("s"), u("/slots/c"), u("IMEI 3")}, &error);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->identity, u("unit-3"));
}

TEST(UnitLabel, FieldsAreFilledAndTheQrCodeHoldsTheRowsValuesWithSecretsMasked)
{
    LabelFacts facts;
    facts.row = 4;
    facts.identity = u("unit-3");
    facts.device = u("+MINFO: cloudcfg-sim,IMEI 861000000000003");
    facts.values = {{u("MqttBlock.ClientID"), u("unit-3")}, {u("MqttBlock.Psw"), u("pw-3")}};
    facts.time = QDateTime(QDate(2026, 3, 1), QTime(8, 30, 5));
    LabelTemplate t;
    // Placeholders use the short name after the dot. IMEI comes from the device answer, Psw is
    // masked, and an unknown name becomes empty, which leaves the trailing space.
    t.lines = {u("ID {ClientID}"), u("IMEI {IMEI}"), u("{time} {Psw} {unknown}")};
    const UnitLabel label = makeUnitLabel(t, facts);
    EXPECT_EQ(label.lines, (QStringList{u("ID unit-3"), u("IMEI 861000000000003"), u("2026-03-01 08:30:05 ****** ")}));
    // With no qrField set, the QR text is a JSON object of the full-named values plus the device
    // answer, with the password masked.
    const QJsonObject qr = QJsonDocument::fromJson(label.qrText).object();
    EXPECT_EQ(qr.value(u("MqttBlock.ClientID")).toString(), u("unit-3"));
    EXPECT_EQ(qr.value(u("MqttBlock.Psw")).toString(), u("******"));
    EXPECT_EQ(qr.value(u("device")).toString(), *facts.device);
    EXPECT_FALSE(label.qrText.contains("pw-3"));

    // Once qrField names a field, the QR text is only that field's value, as plain text.
    t.qrField = u("IMEI");
    EXPECT_EQ(makeUnitLabel(t, facts).qrText, QByteArray("861000000000003"));
    // Worked example: the identity "../a b/c" with row 4 becomes "_.._a_b_c-row4.pdf". The slashes
    // and the space turn into underscores, and the row number is appended.
    facts.identity = u("../a b/c");
    EXPECT_EQ(labelFileName(facts), u("_.._a_b_c-row4.pdf"));
}

TEST(UnitLabel, ATemplateFileIsReadAndABadOneSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u("label.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A minimal valid template: size in millimetres, the text lines, and the field to use for the
    // QR code.
    file.write(R"({"width_mm": 60, "height_mm": 40, "lines": ["{ClientID}"], "qr": "ClientID"})");
    file.close();
    QString error;
    const std::optional<LabelTemplate> t = readLabelTemplate(path, &error);
    ASSERT_TRUE(t) << error.toStdString();
    EXPECT_EQ(t->sizeMm, QSizeF(60, 40));
    EXPECT_EQ(t->lines, QStringList{u("{ClientID}")});
    EXPECT_EQ(t->qrField, u("ClientID"));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A zero width is refused, and the error text carries the allowed range, which the test checks
    // by a substring.
    file.write(R"({"width_mm": 0})");
    file.close();
    EXPECT_FALSE(readLabelTemplate(path, &error));
    EXPECT_TRUE(error.contains(u("5 到 1000"))) << error.toStdString();
    // A template file that does not exist also gives no template.
    EXPECT_FALSE(readLabelTemplate(dir.filePath(u("none.json")), &error));
}
