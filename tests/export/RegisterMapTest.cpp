// Published register maps read into rows the gateway polls: real maps of the modbus-templates collection
// (tests/data/register-maps, with their licence) and small hand-made ones for the edges.
#include "RegisterMap.h"

#include "Gbk.h"
#include "TestFiles.h"
#include "VariableRules.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace {

using registermap::Addresses;
using registermap::MapRead;
using registermap::MapRow;
using registermap::Options;

// Turns a UTF-8 literal into a QString, for names, units, reasons and file names.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

MapRead readMap(const char *file, const Options &options = {})
{
    // Only the file name, not the folder, goes to readTabSeparated; that name is where an area can
    // be found, as map.tsv below has none.
    const QString path = testfiles::dataFile("register-maps/") + u(file);
    return registermap::readTabSeparated(testfiles::fileBytes(path), QFileInfo(path).fileName(), options);
}

// Reads in-memory text under a made-up file name, which picks the area just as a real file's name
// does.
MapRead readText(const char *fileName, const QByteArray &text, const Options &options = {})
{
    return registermap::readTabSeparated(text, u(fileName), options);
}

// First row read from the given map line; nullptr when that line was skipped or held no data row.
const MapRow *rowAt(const MapRead &read, int line)
{
    for (const MapRow &row : read.rows)
        if (row.line == line)
            return &row;
    return nullptr;
}

// Reason for a skipped map line, or an empty string when the line was not skipped; contains of an
// empty reason is then true.
QString skipReason(const MapRead &read, int line)
{
    for (const registermap::Skipped &s : read.skipped)
        if (s.line == line)
            return s.reason;
    return QString();
}

// What one row of a map becomes.
struct Expected {
    int line;
    RegisterTypeCode area;
    int offset;
    DataTypeCode type;
    // Word order: 1 for word-swapped values, 0 otherwise.
    int order;
    int decimals;
    int station;
    bool writable;
    const char *unit;
};

struct MapCase {
    const char *file;
    Options options;
    // Totals for rows and skipped rows; expected and skips check only chosen lines. A rows of 0
    // also means needsArea must be set.
    int rows;
    int skipped;
    std::vector<Expected> expected;
    std::vector<std::pair<int, const char *>> skips; // line and a part of its reason
};

// Options with an address rule, an optional area and a fallback station; with(Addresses::OneBased)
// sets no area and station 1.
Options with(Addresses addresses, std::optional<RegisterTypeCode> area = std::nullopt, int station = 1)
{
    Options o;
    o.addresses = addresses;
    o.area = area;
    o.station = station;
    return o;
}

// Every case reads a real map. Trace for the map read three times: its address 41000 read
// one-based has the leading 4 of holding registers and gives offset 41000 - 40001 = 999, while
// read as an offset of area 4X it stays 41000. With a fallback station of 7, a map's own deviceId
// still wins where it lies in 1..247, so rows come out with stations 1 and 200.
const MapCase MapCases[] = {
    // One-based input registers found under auto (every address in 3xxxx), floats keep 2 decimals; CR LF
    // and a blank line after every row.
    {"eastron-sdm630/input-registers.tsv",
     {},
     85,
     0,
     {{5, Reg3X, 0, DataFloat, 0, 2, 1, false, "V"}, {173, Reg3X, 380, DataFloat, 0, 2, 1, false, "kvarh"}},
     {}},
    // Offsets that look like nothing one-based: the area from the name; factors with a decimal comma;
    // a factor of 10 cannot be shown with decimals.
    {"phoenix-eem/input-registers.tsv",
     {},
     172,
     12,
     {{2, Reg3X, 4096, DataFloat, 0, 2, 1, false, "V"},
      {134, Reg3X, 50512, DataUInt32, 0, 2, 1, false, "h"},
      {142, Reg3X, 50528, DataUInt32, 0, 3, 1, false, "A"},
      {149, Reg3X, 50542, DataInt32, 0, 3, 1, false, ""},
      {166, Reg3X, 50770, DataUInt32, 0, 0, 1, false, "kWh"}},
     {{146, "倍数"}, {158, "倍数"}}},
    // One-based holding registers; writable by the wp column only in 4X.
    {"lambda-wp/holding-registers.tsv",
     {},
     72,
     0,
     {{2, Reg4X, 0, DataInt16, 0, 0, 1, false, ""},
      {4, Reg4X, 2, DataInt16, 0, 1, 1, true, "°C"},
      {22, Reg4X, 1010, DataUInt16, 0, 2, 1, false, "%"},
      {32, Reg4X, 1020, DataInt32, 0, 3, 1, false, "kWh"}},
     {}},
    // No area in the name: auto does not guess.
    {"meltem/meltem_default.tsv", {}, 0, 0, {}, {}},
    // The same file read as one-based: the area from the leading digit; word-swapped floats; 8-bit values
    // skipped; the station from deviceId.
    {"meltem/meltem_default.tsv",
     with(Addresses::OneBased),
     7,
     12,
     {{2, Reg4X, 999, DataFloat, 1, 2, 2, false, "°C"}, {12, Reg4X, 1029, DataUInt16, 0, 0, 2, false, "h"}},
     {{6, "8位"}}},
    // ... and as offsets of an area given.
    {"meltem/meltem_default.tsv",
     with(Addresses::Offset, Reg4X),
     7,
     12,
     {{2, Reg4X, 41000, DataFloat, 1, 2, 2, false, "°C"}},
     {}},
    // Strings skipped, formulas other than x * m skipped, word-swapped 32-bit integers; a deviceId within 1..247
    // is the station.
    {"fronius-gen24/Gen24 register.tsv",
     with(Addresses::OneBased, std::nullopt, 7),
     17,
     35,
     {{9, Reg4X, 74, DataInt16, 0, 0, 1, false, ""}, {51, Reg4X, 107, DataInt32, 1, 0, 200, false, "Wh"}},
     {{2, "字符串"}, {5, "公式"}}},
};

class MapFiles : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapFiles, RowsAndSkippedRowsAreAsTheRulesGiveThem)
{
    const MapCase &c = GetParam();
    const MapRead read = readMap(c.file, c.options);
    // A refusal would leave nothing to check, so it stops the test and prints its reason.
    ASSERT_TRUE(read.refusal.isEmpty()) << read.refusal.toStdString();
    // needsArea is expected exactly when no rows are, since the only zero-row case is the map
    // whose name gives no area.
    EXPECT_EQ(read.needsArea, c.rows == 0);
    EXPECT_EQ(read.rows.size(), c.rows);
    EXPECT_EQ(read.skipped.size(), c.skipped);
    for (const Expected &e : c.expected) {
        const MapRow *row = rowAt(read, e.line);
        // When the expected row is missing, that line's skip reason is printed so the failure says
        // why.
        ASSERT_NE(row, nullptr) << "line " << e.line << ": " << skipReason(read, e.line).toStdString();
        SCOPED_TRACE(testing::Message() << c.file << " line " << e.line);
        EXPECT_EQ(row->area, e.area);
        EXPECT_EQ(row->offset, e.offset);
        EXPECT_EQ(row->dataType, e.type);
        EXPECT_EQ(row->wordOrder, e.order);
        EXPECT_EQ(row->decimals, e.decimals);
        EXPECT_EQ(row->station, e.station);
        EXPECT_EQ(row->writable, e.writable);
        EXPECT_EQ(row->unit, u(e.unit));
    }
    // Each listed skip must carry the given fragment; fragments match as substrings, not whole
    // reasons.
    for (const auto &[line, reason] : c.skips)
        EXPECT_TRUE(skipReason(read, line).contains(u(reason)))
            << "line " << line << ": " << skipReason(read, line).toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealMaps, MapFiles, ::testing::ValuesIn(MapCases));

TEST(RegisterMap, AValueTableIsRefusedWhole)
{
    // A value table has no _address column, and the refusal names it; the file is refused whole,
    // so no row comes out.
    const MapRead read = readMap("goodwe-tables/8-1 Work Mode.tsv");
    EXPECT_TRUE(read.refusal.contains(QStringLiteral("_address"))) << read.refusal.toStdString();
    EXPECT_TRUE(read.rows.isEmpty());
    // Empty text is refused too, and a header with _address but no type column gets a refusal
    // naming type.
    EXPECT_TRUE(readText("holding.tsv", "").refusal.size() > 0);
    EXPECT_TRUE(readText("holding.tsv", "_address\tname\n1\tA\n").refusal.contains(QStringLiteral("type")));
}

TEST(RegisterMap, FormulasGiveTheSameRowsAsFactors)
{
    const MapRead factors = readMap("lambda-wp/holding-registers.tsv");
    const MapRead formulas = readMap("lambda-wp/holding-registers-formulas.tsv");
    ASSERT_EQ(factors.rows.size(), formulas.rows.size());
    // Rows are compared by index, so both files must yield them in the same order; a factor column
    // and the matching x * m or x / d formula must give equal decimals.
    for (int i = 0; i < factors.rows.size(); ++i) {
        EXPECT_EQ(factors.rows[i].offset, formulas.rows[i].offset);
        EXPECT_EQ(factors.rows[i].dataType, formulas.rows[i].dataType);
        EXPECT_EQ(factors.rows[i].decimals, formulas.rows[i].decimals) << factors.rows[i].name.toStdString();
    }
}

TEST(RegisterMap, ScalesGiveDecimalsOrAReason)
{
    const struct {
        const char *factor, *formula;
        int decimals; // -1: refused
    } cases[] = {
        {"1", "", 0},
        {"", "", 0},
        {"0", "", 0},
        {"0.1", "", 1},
        {"0,01", "", 2},
        {"0.0001", "", 4},
        {"", "x * 0.1", 1},
        {"", "x*0,001", 3},
        {"", "x / 100", 2},
        {"0.1", "x * 0.1", 2},
        {"2", "x / 2", 0},
        {"1.0", "x / 1", 0},
        {"10", "", -1},
        {"0.00001", "", -1},
        {"0.5", "", -1},
        {"-1", "", -1},
        {"abc", "", -1},
        {"", "x + 1", -1},
        {"", "x * Math.pow(10, sf['40075'])", -1},
        {"", "x / 0", -1},
        {"0.01", "x / 0.001", -1},
    };
    for (const auto &c : cases) {
        const registermap::Scale scale = registermap::scaleOf(u(c.factor), u(c.formula));
        // value_or(-1) turns a refused scale into the table's -1; problem must be set exactly when
        // no decimals come back.
        EXPECT_EQ(scale.decimals.value_or(-1), c.decimals) << c.factor << " / " << c.formula;
        EXPECT_EQ(scale.problem.isEmpty(), c.decimals >= 0) << c.factor << " / " << c.formula;
    }
}

TEST(RegisterMap, AutoTakesOneBasedOnlyWhenEveryAddressFitsTheArea)
{
    const struct {
        const char *fileName;
        const char *addresses;
        RegisterTypeCode area;
        int firstOffset;
        DataTypeCode type;
    } cases[] = {
        {"coils.tsv", "00001\n00017", Reg0X, 0, DataBit},
        {"discrete-inputs.tsv", "10001\n10002", Reg1X, 0, DataBit},
        {"discrete_output.tsv", "000001\n065536", Reg0X, 0, DataBit},
        {"eingang.tsv", "30001\n39999", Reg3X, 0, DataInt16},
        {"Holding Registers.tsv", "400001\n465536", Reg4X, 0, DataInt16},
        // One address outside the range: all are offsets.
        {"holding.tsv", "40001\n100", Reg4X, 40001, DataInt16},
        {"input-register.tsv", "35100\n35102\n4", Reg3X, 35100, DataInt16},
    };
    // Each address becomes its own row followed by the name A and type int16be. The file name
    // gives the area: 10001 in discrete-inputs is offset 0 of 1X, and the six-digit 400001 is
    // offset 0 of 4X. In holding.tsv, 100 fits no 4xxxx address, so 40001 stays offset 40001. Rows
    // in a bit area come out as DataBit whatever their type column says.
    for (const auto &c : cases) {
        const QByteArray text =
            "_address\tname\ttype\n" + QByteArray(c.addresses).replace("\n", "\tA\tint16be\n") + "\tA\tint16be\n";
        const MapRead read = readText(c.fileName, text);
        ASSERT_TRUE(read.ok()) << c.fileName;
        ASSERT_FALSE(read.rows.isEmpty()) << c.fileName;
        EXPECT_EQ(read.rows[0].area, c.area) << c.fileName;
        EXPECT_EQ(read.rows[0].offset, c.firstOffset) << c.fileName;
        EXPECT_EQ(read.rows[0].dataType, c.type) << c.fileName;
    }
    // The last six-digit holding register is offset 65535.
    EXPECT_EQ(readText("holding.tsv", "_address\ttype\n465536\tint16be\n").rows.value(0).offset, 65535);
}

TEST(RegisterMap, AddressesOutsideTheirRangeAreSkippedWithTheReason)
{
    // Under auto the mix reads as offsets: 70000 is above the 65535 limit, x1 is no number, and
    // only 12 becomes a row.
    const QByteArray text = "_address\tname\ttype\n70000\tBig\tint16be\n12\tSmall\tint16be\nx1\tOdd\tint16be\n";
    const MapRead offsets = readText("holding.tsv", text);
    ASSERT_EQ(offsets.rows.size(), 1);
    EXPECT_TRUE(skipReason(offsets, 2).contains(QStringLiteral("65535")));
    EXPECT_FALSE(skipReason(offsets, 4).isEmpty());
    // Read as one-based, 12 and 70000 are no such numbers.
    const MapRead oneBased = readText("holding.tsv", text, with(Addresses::OneBased));
    EXPECT_TRUE(oneBased.rows.isEmpty());
    // All three rows are listed as skipped, none dropped silently.
    EXPECT_EQ(oneBased.skipped.size(), 3);
    // Without an area, offsets cannot be placed.
    EXPECT_TRUE(readText("map.tsv", text, with(Addresses::Offset)).needsArea);
    EXPECT_FALSE(readText("map.tsv", text, with(Addresses::Offset, Reg3X)).needsArea);
}

// Each type is tried alone at offset 10; only the big-endian and word-swapped forms shown are
// read, and every other type is skipped with its own reason fragment.
TEST(RegisterMap, TypesTheGatewayCannotReadAreSkippedEachWithItsReason)
{
    const struct {
        const char *type;
        const char *reason; // empty: read
    } cases[] = {
        {"int16be", ""},      {"uint32sw", ""},       {"floatsw", ""},     {"int16le", "字节"},
        {"uint32le", "字节"}, {"floatsb", "字节"},    {"int32sb", "字节"}, {"uint8be", "8位"},
        {"int8le", "8位"},    {"uint64be", "64位"},   {"int64le", "64位"}, {"doublebe", "双精度"},
        {"string", "字符串"}, {"stringle", "字符串"}, {"rawhex", "原始"},  {"bcd", "未知"},
    };
    for (const auto &c : cases) {
        const MapRead read = readText("holding.tsv", "_address\tname\ttype\n10\tA\t" + QByteArray(c.type) + "\n");
        EXPECT_EQ(read.rows.size(), u(c.reason).isEmpty() ? 1 : 0) << c.type;
        // For a type that is read, both the reason and skipReason are empty, so this check matters
        // only for the skipped types.
        EXPECT_TRUE(skipReason(read, 2).contains(u(c.reason))) << c.type << ": " << skipReason(read, 2).toStdString();
    }
    // In a bit area every row is a bit, whatever its type says.
    const MapRead coils = readText("coils.tsv", "_address\tname\ttype\tcw\n5\tA\tuint16be\ttrue\n");
    ASSERT_EQ(coils.rows.size(), 1);
    EXPECT_EQ(coils.rows[0].dataType, DataBit);
    // The cw column set to true makes the coil writable.
    EXPECT_TRUE(coils.rows[0].writable);
}

TEST(RegisterMap, OffsetsFloatsStationsAndWritableFollowTheRules)
{
    const QByteArray text = "_address\tdeviceId\tname\ttype\tfactor\toffset\twp\tunit\n"
                            "1\t0\tA\tint16be\t1\t5\ttrue\t\n"     // an offset cannot be added
                            "2\t248\tB\tfloatbe\t0.1\t0\ttrue\t\n" // a float cannot be scaled
                            "3\t248\tC\tfloatbe\t\t0,0\ttrue\t\n"  // station from --station, 2 decimals
                            "4\t12\tD\tint32be\t0\t\tfalse\t\n";   // a factor of 0 is no scale
    // Read with a fallback station of 9: A and B are skipped, C's deviceId 248 is not taken so C
    // gets station 9, its float with no factor keeps 2 decimals and its 0,0 offset counts as none;
    // D keeps deviceId 12. So rows[0] is C and rows[1] is D.
    const MapRead holding = readText("holding.tsv", text, with(Addresses::Auto, std::nullopt, 9));
    ASSERT_EQ(holding.rows.size(), 2);
    EXPECT_TRUE(skipReason(holding, 2).contains(u("偏移量")));
    EXPECT_TRUE(skipReason(holding, 3).contains(u("浮点数")));
    EXPECT_EQ(holding.rows[0].station, 9);
    EXPECT_EQ(holding.rows[0].decimals, 2);
    EXPECT_TRUE(holding.rows[0].writable);
    EXPECT_EQ(holding.rows[1].station, 12);
    EXPECT_EQ(holding.rows[1].decimals, 0);
    // An input register is never writable.
    const MapRead input = readText("input-registers.tsv", text);
    ASSERT_EQ(input.rows.size(), 2);
    EXPECT_FALSE(input.rows[0].writable);
}

TEST(RegisterMap, TextThatIsNoUtf8IsReadAsLatin1)
{
    // The byte 0xb0 alone is no valid UTF-8, so the text is read as Latin-1; the exact unit match
    // also shows the CR LF endings leave no carriage return in the last cell.
    const MapRead read = readText("holding.tsv", "_address\tname\ttype\tunit\r\n7\tT\tint16be\t\xb0"
                                                 "C\r\n");
    ASSERT_EQ(read.rows.size(), 1);
    EXPECT_EQ(read.rows[0].unit, u("°C"));
}

// --- placing rows into a table ---

MapRow mapRow(int line, const QString &name, int offset, const QString &unit = QString())
{
    // Sets only line, name, offset and unit; the rest keep MapRow's defaults, which tests override
    // where they need to.
    MapRow row;
    row.line = line;
    row.name = name;
    row.offset = offset;
    row.unit = unit;
    return row;
}

TEST(RegisterMapPlacement, NamesFollowTheNameRuleAndEveryChangeIsListed)
{
    auto table = std::make_unique<VariableTable>();
    // The table already holds Temp at station 1, so a map row named Temp must be renamed.
    TVariableRecord taken{};
    taken.VarName.setText("Temp");
    taken.setStationAddress(1);
    appendVariable(*table, taken);
    const QList<MapRow> rows = {mapRow(2, u("U L1-N"), 0), mapRow(3, u("U L1-N"), 1), mapRow(4, u("L1-N_Spannung"), 2),
                                mapRow(5, u("Temp"), 3),   mapRow(6, u("ΣP"), 4),     mapRow(7, u("温度"), 5),
                                mapRow(8, u("Volts"), 6)};
    // place turns rows into table records, keeping names unique against the table and against each
    // other.
    const registermap::Placement placed = registermap::place(rows, *table);
    QStringList names;
    for (const TVariableRecord &e : placed.entries)
        names << gbk::decode(e.VarName.text());
    // Spaces, dashes and underscores are dropped and names are cut to ten: U L1-N becomes UL1N,
    // its twin UL1N2, and L1-N_Spannung L1NSpannun; Temp clashes with the table and becomes Temp2;
    // a non-ASCII letter is dropped, and a name with nothing left becomes Var.
    EXPECT_EQ(names, QStringList({"UL1N", "UL1N2", "L1NSpannun", "Temp2", "P", "Var", "Volts"}));
    // Six renames, all but Volts; lines lists each placed row's map line in order.
    ASSERT_EQ(placed.renamed.size(), 6);
    EXPECT_EQ(placed.renamed[0].original, u("U L1-N"));
    EXPECT_EQ(placed.renamed[0].line, 2);
    EXPECT_EQ(placed.lines, QList<int>({2, 3, 4, 5, 6, 7, 8}));
    // Ten characters stay ten with the number.
    QList<MapRow> long_rows;
    for (int i = 0; i < 12; ++i)
        long_rows << mapRow(i + 2, u("Temperature"), i);
    const registermap::Placement numbered = registermap::place(long_rows, VariableTable{});
    // Temperature has eleven letters: the second copy is cut to nine before its 2 and the twelfth
    // to eight before its 12, so every name stays within ten.
    EXPECT_EQ(gbk::decode(numbered.entries[1].VarName.text()), u("Temperatu2"));
    EXPECT_EQ(gbk::decode(numbered.entries[11].VarName.text()), u("Temperat12"));
}

TEST(RegisterMapPlacement, UnitsTheTableCannotHoldAreDroppedAndRowsTheRulesRefuseSkipped)
{
    // The degree unit fits and is kept; the long combined unit and the emoji are dropped from the
    // records and listed with their map lines.
    QList<MapRow> rows = {mapRow(2, u("A"), 0, u("°C")), mapRow(3, u("B"), 1, u("kvarh/Mvarh")),
                          mapRow(4, u("C"), 2, u("\U0001F600")), mapRow(5, u("D"), 3)};
    rows[3].station = 0; // no station answers 0: the variable rules refuse it
    // A skipped row is not placed, so four rows give three entries; the station-0 row appears in
    // skipped, not in droppedUnits.
    const registermap::Placement placed = registermap::place(rows, VariableTable{});
    ASSERT_EQ(placed.entries.size(), 3);
    EXPECT_EQ(gbk::decode(placed.entries[0].VarUnit.text()), u("°C"));
    EXPECT_TRUE(placed.entries[1].VarUnit.text().isEmpty());
    EXPECT_TRUE(placed.entries[2].VarUnit.text().isEmpty());
    ASSERT_EQ(placed.droppedUnits.size(), 2);
    EXPECT_EQ(placed.droppedUnits[0].line, 3);
    EXPECT_EQ(placed.droppedUnits[1].line, 4);
    ASSERT_EQ(placed.skipped.size(), 1);
    EXPECT_EQ(placed.skipped[0].line, 5);
    EXPECT_FALSE(placed.skipped[0].reason.isEmpty());
}

TEST(RegisterMapPlacement, EntriesCarryEveryFieldOfTheRow)
{
    MapRow row = mapRow(2, u("Power"), 50512, u("W"));
    row.station = 3;
    row.area = Reg3X;
    row.dataType = DataFloat;
    row.wordOrder = 1;
    row.decimals = 2;
    // Every MapRow field set above must reach the record's accessors unchanged.
    const registermap::Placement placed = registermap::place({row}, VariableTable{});
    ASSERT_EQ(placed.entries.size(), 1);
    const TVariableRecord &e = placed.entries[0];
    EXPECT_EQ(e.StationAddress(), 3u);
    EXPECT_EQ(e.RegisterType(), unsigned(Reg3X));
    EXPECT_EQ(e.RegisterAddress(), 50512);
    EXPECT_EQ(e.DataType(), unsigned(DataFloat));
    EXPECT_EQ(e.WordOrder(), 1u);
    EXPECT_EQ(e.DecimalPlaces(), 2u);
    // writable is not set on this row, and ReadWrite comes out 0.
    EXPECT_EQ(e.ReadWrite, 0);
    // Power already passes the name rule, so no rename is listed.
    EXPECT_TRUE(placed.renamed.isEmpty());
}

} // namespace
