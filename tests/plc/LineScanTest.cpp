// The scan's lines, the probe of each station and how long a try waits.
#include "LineScan.h"
#include "TestEntries.h"

#include <gtest/gtest.h>

namespace {

TVariableRecord entryAt(unsigned station, unsigned registerType, quint16 address, unsigned dataType)
{
    EntryFields f;
    f.dataType = dataType;
    TVariableRecord r = makeEntry(f);
    r.setStationAddress(station);
    r.setRegisterType(registerType);
    r.setRegisterAddress(address);
    return r;
}

TEST(ScanLines, EveryBaudWithThreeParitiesThenTwoStopBits)
{
    const QList<ScanLine> lines = scanLines();
    ASSERT_EQ(lines.size(), 20);
    const QList<qint32> bauds{9600, 19200, 38400, 57600, 115200};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(lines[3 * b], (ScanLine{bauds[b], QSerialPort::NoParity, QSerialPort::OneStop}));
        EXPECT_EQ(lines[3 * b + 1], (ScanLine{bauds[b], QSerialPort::EvenParity, QSerialPort::OneStop}));
        EXPECT_EQ(lines[3 * b + 2], (ScanLine{bauds[b], QSerialPort::OddParity, QSerialPort::OneStop}));
        EXPECT_EQ(lines[15 + b], (ScanLine{bauds[b], QSerialPort::NoParity, QSerialPort::TwoStop}));
    }
}

struct WaitCase {
    ScanLine line;
    double answerMs;
    int expectedMs; // 22 characters (request 8, answer 7, two silences of 3.5) plus the answer time
};

class TryWait : public testing::TestWithParam<WaitCase> {};

TEST_P(TryWait, IsTheFramesAtTheLinesSpeedPlusTheAnswerTime)
{
    EXPECT_EQ(tryWaitMs(GetParam().line, GetParam().answerMs), GetParam().expectedMs);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TryWait,
    testing::Values(WaitCase{{9600, QSerialPort::NoParity, QSerialPort::OneStop}, 100, 123},    // 22.92 ms
                    WaitCase{{9600, QSerialPort::NoParity, QSerialPort::OneStop}, 0, 23},       // the frames alone
                    WaitCase{{19200, QSerialPort::EvenParity, QSerialPort::OneStop}, 100, 113}, // 11 bits: 12.60 ms
                    WaitCase{{9600, QSerialPort::NoParity, QSerialPort::TwoStop}, 100, 126},    // 11 bits: 25.21 ms
                    WaitCase{{115200, QSerialPort::OddParity, QSerialPort::OneStop}, 100, 103}));

TEST(ScanProbes, AskEachStationForTheFirstRegisterTheTableNamesForIt)
{
    VariableTable table{};
    table.Entries[table.Count++] = entryAt(0, Reg4X, 9, DataInt16); // broadcast: no station to ask
    table.Entries[table.Count++] = entryAt(3, Reg4X, 100, DataFloat);
    table.Entries[table.Count++] = entryAt(3, Reg0X, 5, DataBit);
    table.Entries[table.Count++] = entryAt(5, Reg4X, 7, DataBit); // a bit in a register: cannot be read
    table.Entries[table.Count++] = entryAt(5, Reg1X, 12, DataBit);
    table.Entries[table.Count++] = entryAt(2, Reg3X, 40, DataUInt16);

    EXPECT_EQ(tableStations(table), (QList<unsigned>{2, 3, 5}));
    const QList<ScanProbe> probes = scanProbes(table, {3, 5, 9, 2});
    EXPECT_EQ(probes, (QList<ScanProbe>{{3, PlcArea::HoldingRegisters, 100},
                                        {5, PlcArea::DiscreteInputs, 12},
                                        {9, PlcArea::HoldingRegisters, 0},
                                        {2, PlcArea::InputRegisters, 40}}));
}

TEST(ScanProbes, AllStationsAreOneTo247)
{
    const QList<unsigned> all = allStations();
    ASSERT_EQ(all.size(), 247);
    EXPECT_EQ(all.first(), 1u);
    EXPECT_EQ(all.last(), 247u);
    EXPECT_TRUE(tableStations(VariableTable{}).isEmpty());
}

} // namespace
