// Home Assistant's modbus: configuration read as register-map rows.
#include "RegisterMap.h"

#include <gtest/gtest.h>

namespace {

using registermap::MapRead;
using registermap::MapRow;

// Turns a UTF-8 literal into a QString so names and units compare with the parsed texts.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

const char *const Configuration = R"(homeassistant:
  name: Home
modbus:
  - name: hub1
    type: serial
    port: /dev/ttyUSB0
    sensors:
      - name: Room temperature
        slave: 3
        address: 100
        input_type: holding
        data_type: int16
        scale: 0.1
        precision: 1
        unit_of_measurement: °C
      - name: Energy
        device_address: 4
        address: 200
        input_type: input
        data_type: uint32
        swap: word
        scale: 0.01
      - name: Flow
        address: 300
        data_type: float32
        precision: 3
      - name: Power
        address: 302
        data_type: float32
      - name: Serial
        address: 400
        data_type: string
      - name: Swapped
        address: 500
        data_type: int32
        swap: byte
      - name: Shifted
        address: 502
        offset: 5
      - name: Tenfold
        address: 503
        scale: 10
      - name: Plain
        address: 504
    binary_sensors:
      - name: Door
        address: 7
        input_type: discrete
      - name: Pump
        slave: 300
        address: 8
      - name: Flag
        address: 9
        input_type: holding
    switches:
      - name: Relay
        address: 10
        write_type: coil
      - name: Setpoint
        address: 11
)";

// Finds a row by entity name; returns nullptr when that entity did not become a row, which the
// caller reports before dereferencing.
const MapRow *rowNamed(const MapRead &read, const char *name)
{
    for (const MapRow &row : read.rows)
        if (row.name == u(name))
            return &row;
    return nullptr;
}

TEST(HomeAssistantMap, EntitiesBecomeRowsAsTheRulesGiveThem)
{
    registermap::Options options;
    // Station 5 is the fallback for an entity with no slave or device_address, and also for Pump,
    // whose slave 300 is not taken.
    options.station = 5;
    const MapRead read = registermap::readHomeAssistant(Configuration, options);
    // The refusal text is printed on failure, so a parse error shows its reason.
    ASSERT_TRUE(read.ok()) << read.refusal.toStdString();
    // Expected fields per row. Trace for Energy: input_type input gives Reg3X, device_address 4
    // the station, swap word a word order of 1, and scale 0.01 two decimals. Power, a float32
    // without precision, keeps 2 decimals. A sensor without input_type is a 4X register and
    // without data_type an int16; a binary sensor defaults to coils; each switch is writable, and
    // with no write_type it is a 4X uint16.
    const struct {
        const char *name;
        RegisterTypeCode area;
        int offset;
        DataTypeCode type;
        int order, decimals, station;
        bool writable;
        const char *unit;
    } cases[] = {
        {"Room temperature", Reg4X, 100, DataInt16, 0, 1, 3, false, "°C"},
        {"Energy", Reg3X, 200, DataUInt32, 1, 2, 4, false, ""},
        {"Flow", Reg4X, 300, DataFloat, 0, 3, 5, false, ""},
        {"Power", Reg4X, 302, DataFloat, 0, 2, 5, false, ""},
        {"Plain", Reg4X, 504, DataInt16, 0, 0, 5, false, ""},
        {"Door", Reg1X, 7, DataBit, 0, 0, 5, false, ""},
        {"Pump", Reg0X, 8, DataBit, 0, 0, 5, false, ""},
        {"Relay", Reg0X, 10, DataBit, 0, 0, 5, true, ""},
        {"Setpoint", Reg4X, 11, DataUInt16, 0, 0, 5, true, ""},
    };
    // The count check catches extra rows; the loop then checks each expected one by name.
    EXPECT_EQ(read.rows.size(), int(std::size(cases)));
    for (const auto &c : cases) {
        const MapRow *row = rowNamed(read, c.name);
        ASSERT_NE(row, nullptr) << c.name;
        // SCOPED_TRACE comes after the ASSERT so every field failure below names its entity.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row->area, c.area);
        EXPECT_EQ(row->offset, c.offset);
        EXPECT_EQ(row->dataType, c.type);
        EXPECT_EQ(row->wordOrder, c.order);
        EXPECT_EQ(row->decimals, c.decimals);
        EXPECT_EQ(row->station, c.station);
        EXPECT_EQ(row->writable, c.writable);
        EXPECT_EQ(row->unit, u(c.unit));
    }
    // Every skipped entity is named with its reason and the line it starts on.
    QStringList skipped;
    // Skipped entities come in the order they appear: a string type, a byte swap, an offset, a
    // scale of 10 and a binary sensor reading holding registers are each refused.
    for (const registermap::Skipped &s : read.skipped) {
        skipped << s.name;
        EXPECT_FALSE(s.reason.isEmpty()) << s.name.toStdString();
    }
    EXPECT_EQ(skipped, QStringList({"Serial", "Swapped", "Shifted", "Tenfold", "Flag"}));
    // value(0) gives a default Skipped when the list is empty, so this check fails instead of
    // reading past the list.
    EXPECT_EQ(read.skipped.value(0).line, 30);
}

TEST(HomeAssistantMap, AListOfHubsOrOneHubIsReadToo)
{
    // A top-level list is read as a list of hubs and a top-level mapping as one hub, both without
    // a modbus key; empty options leave the station at its default.
    const MapRead list = registermap::readHomeAssistant("- name: a\n  sensors:\n    - name: T\n      address: 1\n", {});
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0].area, Reg4X);
    const MapRead hub = registermap::readHomeAssistant("name: a\nswitches:\n  - name: S\n    address: 2\n", {});
    ASSERT_EQ(hub.rows.size(), 1);
    EXPECT_EQ(hub.rows[0].dataType, DataUInt16);
}

TEST(HomeAssistantMap, WhatIsNoModbusConfigurationIsRefused)
{
    // Broken YAML, YAML with no modbus section, a tab-separated register map and empty text must
    // each give a refusal and no rows, not an empty but ok result.
    for (const char *text : {"modbus: [", "light:\n  - platform: x\n", "_address\tname\ttype\n1\tA\tint16be\n", ""}) {
        const MapRead read = registermap::readHomeAssistant(text, {});
        EXPECT_FALSE(read.refusal.isEmpty()) << text;
        EXPECT_TRUE(read.rows.isEmpty());
    }
}

} // namespace
