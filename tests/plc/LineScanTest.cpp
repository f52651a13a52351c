// The scan's lines, the probe of each station and how long a try waits.
#include "LineScan.h"
#include "OpenedSettings.h"
#include "TestEntries.h"

#include <gtest/gtest.h>

namespace {

// Builds a table entry for one station, register type and address, with makeEntry filling the rest
// from an EntryFields that sets only the data type.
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

// The 20 lines are the 4 usual ones, then the 11 other one-stop-bit pairs of five bauds and three
// parities, then the five bauds with no parity and two stop bits; 4 + 11 + 5 = 20.
TEST(ScanLines, TheUsualFourFirstThenEveryBaudWithThreeParitiesThenTwoStopBits)
{
    const QList<ScanLine> lines = scanLines();
    ASSERT_EQ(lines.size(), 20);
    const QList<ScanLine> usual{{9600, QSerialPort::NoParity, QSerialPort::OneStop},
                                {19200, QSerialPort::NoParity, QSerialPort::OneStop},
                                {9600, QSerialPort::EvenParity, QSerialPort::OneStop},
                                {19200, QSerialPort::EvenParity, QSerialPort::OneStop}};
    EXPECT_EQ(lines.mid(0, 4), usual);
    QList<ScanLine> rest;
    // Rebuilds the expected tail in the same nested order, baud outer and parity inner, and skips
    // the four usual lines so none of them is expected twice.
    for (qint32 baud : {9600, 19200, 38400, 57600, 115200})
        for (QSerialPort::Parity parity : {QSerialPort::NoParity, QSerialPort::EvenParity, QSerialPort::OddParity})
            if (!usual.contains(ScanLine{baud, parity, QSerialPort::OneStop}))
                rest << ScanLine{baud, parity, QSerialPort::OneStop};
    for (qint32 baud : {9600, 19200, 38400, 57600, 115200})
        rest << ScanLine{baud, QSerialPort::NoParity, QSerialPort::TwoStop};
    EXPECT_EQ(lines.mid(4), rest);
}

// A line found is applied as choosing its items in the settings page's boxes would store it, and opens again
// as the same line.
TEST(SerialWordOf, NamesTheLineAsTheBoxesItemsWouldAndOpensAsIt)
{
    // The expected words are composed from shifted fields, and each one is checked both as built
    // and by opening it again.
    const struct {
        ScanLine line;
        quint16 word;
    } cases[] = {
        {{9600, QSerialPort::NoParity, QSerialPort::OneStop}, 0x0810},
        {{57600, QSerialPort::EvenParity, QSerialPort::OneStop}, quint16((7u << 10) | (1u << 4) | (2u << 2))},
        {{115200, QSerialPort::OddParity, QSerialPort::TwoStop}, quint16((9u << 10) | (1u << 4) | (1u << 2) | 1u)},
    };
    // Each line's word must decode through plcSerialLine back to the same baud, parity and stop
    // bits, always with eight data bits; nullptr is passed where a problem text would go.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.baud);
        EXPECT_EQ(serialWordOf(c.line), c.word);
        const std::optional<SerialLine> opened = plcSerialLine(QStringLiteral("p"), serialWordOf(c.line), nullptr);
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->baud, c.line.baud);
        EXPECT_EQ(opened->parity, c.line.parity);
        EXPECT_EQ(opened->stopBits, c.line.stopBits);
        EXPECT_EQ(opened->dataBits, QSerialPort::Data8);
    }
    // A rate no baud item names: the first item.
    EXPECT_EQ(serialword::baudRate(serialWordOf({4800, QSerialPort::NoParity, QSerialPort::OneStop})), 9600);
}

TEST(ScanOrder, TheLikelyStationsOnEveryLineBeforeTheRestOnAny)
{
    VariableTable table{};
    table.Entries[table.Count++] = entryAt(30, Reg4X, 9, DataInt16);
    table.Entries[table.Count++] = entryAt(3, Reg4X, 9, DataInt16);
    int likely = 0;
    // The table's stations come first in ascending order, then 1 to 10 without any already listed,
    // then the rest of 1 to 247; likely receives how many of them count as likely.
    const QList<unsigned> stations = stationsLikelyFirst(table, &likely);
    ASSERT_EQ(stations.size(), 247);
    EXPECT_EQ(likely, 11); // 3 and 30 from the table, then 1 to 10 without 3
    EXPECT_EQ(stations.mid(0, 4), (QList<unsigned>{3, 30, 1, 2}));
    EXPECT_EQ(stations[11], 11u);

    ScanJob job = likelyFirstScan(QStringLiteral("P"), table);
    const QList<ScanTry> order = scanOrder(job);
    // 4940 tries is 20 lines times 247 stations. The 11 likely stations are stepped through on one
    // line before the line advances, so 20 × 11 = 220 tries cover them and only then does the
    // third field turn to 1.
    ASSERT_EQ(order.size(), 20 * 247);
    EXPECT_EQ(order[0], (ScanTry{0, 0, 0}));
    EXPECT_EQ(order[11], (ScanTry{1, 0, 0}));       // the second line's first likely station
    EXPECT_EQ(order[20 * 11], (ScanTry{0, 11, 1})); // then station 11 on the first line
}

// One case: the line, the slave's answer time in milliseconds, and the wait expected for it.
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

// The frame time is 22 characters times the bits per character, divided by the baud, and the total
// is rounded up to a whole millisecond. 8N1 sends 10 bits, so 22 × 10 / 9600 = 22.92 ms and 100 +
// 22.92 gives 123. Parity or a second stop bit makes 11 bits, and 125.21 giving 126 shows the
// rounding is upward, not to nearest. At 115200 with 11 bits the frames take 2.10 ms, so the wait
// is 103.
INSTANTIATE_TEST_SUITE_P(
    Lines, TryWait,
    testing::Values(WaitCase{{9600, QSerialPort::NoParity, QSerialPort::OneStop}, 100, 123},    // 22.92 ms
                    WaitCase{{9600, QSerialPort::NoParity, QSerialPort::OneStop}, 0, 23},       // the frames alone
                    WaitCase{{19200, QSerialPort::EvenParity, QSerialPort::OneStop}, 100, 113}, // 11 bits: 12.60 ms
                    WaitCase{{9600, QSerialPort::NoParity, QSerialPort::TwoStop}, 100, 126},    // 11 bits: 25.21 ms
                    WaitCase{{115200, QSerialPort::OddParity, QSerialPort::OneStop}, 100, 103}));

// Station 0 is skipped, so tableStations gives 2, 3, 5, sorted and unique. Each probe takes its
// station's first readable entry in table order and passes over a bit in a holding register. A
// station with no entries is asked for holding register 0, and the probes follow the given station
// order.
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
    // An empty table names no stations.
    EXPECT_TRUE(tableStations(VariableTable{}).isEmpty());
}

} // namespace
