// The read requests: grouping, merging within the protocol's limits and by cost, 32-bit values kept whole,
// and the split that isolates a bad address.
#include "ReadPlan.h"

#include <gtest/gtest.h>

namespace {

// Builds a variable from only the fields the planner groups by; the type defaults to UInt16, so a
// variable is one register wide unless a case asks for a 32-bit type or a bit.
PlcVariable var(unsigned station, PlcArea area, quint16 address, PlcType type = PlcType::UInt16)
{
    PlcVariable v;
    v.station = station;
    v.area = area;
    v.address = address;
    v.type = type;
    return v;
}

constexpr auto Holding = PlcArea::HoldingRegisters;
constexpr auto Input = PlcArea::InputRegisters;
constexpr auto Coils = PlcArea::Coils;

// Renders a plan as one comparable string, one "station/function/start+count" entry per request in
// plan order, joined by spaces.
QString describe(const QList<ReadRequest> &plan)
{
    QStringList parts;
    for (const ReadRequest &r : plan)
        parts << QStringLiteral("%1/%2/%3+%4").arg(r.station).arg(readFunctionCode(r.area)).arg(r.start).arg(r.count);
    return parts.join(QLatin1Char(' '));
}

struct PlanCase {
    const char *what;
    QList<PlcVariable> variables;
    // The requests must appear in exactly this order, because the whole plan is compared as one
    // string.
    const char *expected; // station/function/start+count per request
};

class PlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(PlanTable, RequestsAreAsExpected)
{
    const PlanCase &c = GetParam();
    // Every table case uses the default LineCost, which is the 9600 baud, 5 ms line that the gap
    // figures above are worked out for.
    EXPECT_EQ(describe(planReads(c.variables, LineCost{})).toStdString(), c.expected) << c.what;
}

// At 9600 baud with a 5 ms answer, a new request costs about 24.8 characters: a gap of 12 registers
// (24 characters) is still worth reading through, 13 is not.
INSTANTIATE_TEST_SUITE_P(
    Plans, PlanTable,
    testing::Values(
        PlanCase{"neighbours merge", {var(1, Holding, 101), var(1, Holding, 100), var(1, Holding, 102)}, "1/3/100+3"},
        PlanCase{"a small gap is read through", {var(1, Holding, 100), var(1, Holding, 113)}, "1/3/100+14"},
        PlanCase{"a large gap costs more than a request",
                 {var(1, Holding, 100), var(1, Holding, 114)},
                 "1/3/100+1 1/3/114+1"},
        PlanCase{"stations and areas never share a request",
                 {var(2, Holding, 0), var(1, Holding, 1), var(1, Input, 0), var(1, Holding, 0)},
                 "1/4/0+1 1/3/0+2 2/3/0+1"},
        PlanCase{
            "bits merge across a wide gap (8 bits a character)", {var(1, Coils, 0), var(1, Coils, 150)}, "1/1/0+151"},
        PlanCase{"a variable read twice shares its request", {var(1, Holding, 7), var(1, Holding, 7)}, "1/3/7+1"},
        PlanCase{"a 32-bit value overlapping the next is read once",
                 {var(1, Holding, 10, PlcType::Int32), var(1, Holding, 11)},
                 "1/3/10+2"}),
    [](const auto &info) { return std::to_string(info.index); });

// Variables every `step` from 0 up to below `below`, then `last`.
QList<PlcVariable> chain(PlcArea area, int step, int below, PlcVariable last)
{
    QList<PlcVariable> variables;
    // With step 4 below 121 this gives registers 0, 4, …, 120 (31 variables); with step 10 below
    // 1991 it gives coils 0, 10, …, 1990.
    for (int a = 0; a < below; a += step)
        variables << var(1, area, quint16(a), isBitArea(area) ? PlcType::Bit : PlcType::UInt16);
    // The area of `last` is overwritten, so the caller's area for it does not matter; only its
    // address and type shape the case.
    last.area = area;
    return variables << last;
}

TEST(ReadPlan, ASpanStopsAtTheProtocolsLimitAndNeverSplitsA32BitValue)
{
    struct Case {
        const char *what;
        QList<PlcVariable> variables;
        QList<int> counts;
    } cases[] = {
        {"125 registers in one", chain(Holding, 4, 121, var(1, Holding, 124)), {125}},
        {"the 126th register in a new request", chain(Holding, 4, 121, var(1, Holding, 125)), {121, 1}},
        {"a float that ends at the limit", chain(Holding, 4, 121, var(1, Holding, 123, PlcType::Float)), {125}},
        {"a float that would cross it goes whole into the next",
         chain(Holding, 4, 121, var(1, Holding, 124, PlcType::Float)),
         {121, 2}},
        {"2000 bits in one", chain(Coils, 10, 1991, var(1, Coils, 1999, PlcType::Bit)), {2000}},
        {"the 2001st bit in a new request", chain(Coils, 10, 1991, var(1, Coils, 2000, PlcType::Bit)), {1991, 1}},
    };
    // Only the request sizes are compared here, in plan order. For example, a register at 125
    // would stretch 0…125 to 126 registers, one over the limit, so the span ends at 120 (121
    // registers) and 125 gets a request of 1.
    for (const Case &c : cases) {
        QList<int> counts;
        for (const ReadRequest &r : planReads(c.variables, LineCost{}))
            counts << r.count;
        EXPECT_EQ(counts, c.counts) << c.what;
    }
}

TEST(ReadPlan, EveryVariableIsCarriedByExactlyOneRequest)
{
    QList<PlcVariable> variables;
    // Spreads 128 variables over stations 1 to 3 and both register areas, with addresses i*7 % 500
    // so that some repeat or overlap; three of every four are floats.
    for (int i = 0; i < 128; ++i)
        variables << var(1 + i % 3, i % 2 ? Holding : Input, quint16(i * 7 % 500),
                         i % 4 ? PlcType::Float : PlcType::Int16);
    // Counts how often each variable index shows up among all requests' members.
    QList<int> seen(variables.size(), 0);
    for (const ReadRequest &r : planReads(variables, LineCost{})) {
        EXPECT_LE(r.count, MaxReadRegisters);
        for (int m : r.members) {
            ++seen[m];
            const PlcVariable &v = variables[m];
            EXPECT_EQ(v.station, r.station);
            EXPECT_EQ(v.area, r.area);
            EXPECT_GE(v.address, r.start);
            // The variable's last register must lie inside the request, so a 32-bit value is never
            // cut at a request boundary.
            EXPECT_LE(v.address + widthOf(v.type), r.start + r.count);
        }
    }
    // Each variable is carried exactly once, including variables that share an address.
    EXPECT_EQ(seen, QList<int>(variables.size(), 1));
}

TEST(ReadPlan, FloatsThreeApartFillRequestsToTheLimit)
{
    QList<PlcVariable> variables;
    // Floats start at 0, 3, 6, …, 381, leaving a one-register gap after each.
    for (int i = 0; i < 128; ++i)
        variables << var(1, Holding, quint16(3 * i), PlcType::Float);
    const QList<ReadRequest> plan = planReads(variables, LineCost{});
    ASSERT_EQ(plan.size(), 4);
    // The 42nd float starts at 123 and ends at 124, which fills 0…124; the next one, at 126, would
    // pass 125 registers.
    EXPECT_EQ(plan[0].count, 125); // 42 floats: 3 * 41 + 2
    EXPECT_EQ(plan[0].members.size(), 42);
    // 128 floats at 42 per request leave 128 − 3·42 = 2 floats for the last request.
    EXPECT_EQ(plan[3].members.size(), 2);
}

TEST(ReadPlan, AFasterLineReadsThroughWiderGaps)
{
    LineCost fast;
    // With 10 bits per character at 115200 baud, one character takes about 0.087 ms. The 5 ms
    // answer then outweighs the 58 characters of the 29 registers skipped between 0 and 30, so the
    // two merge. On the default line that gap costs more than the roughly 24.8 characters of a new
    // request, so they don't.
    fast.characterMs = 10.0 * 1000.0 / 115200.0; // the 5 ms answer is now about 58 characters
    const QList<PlcVariable> variables{var(1, Holding, 0), var(1, Holding, 30)};
    EXPECT_EQ(planReads(variables, LineCost{}).size(), 2);
    EXPECT_EQ(planReads(variables, fast).size(), 1);
}

TEST(ReadPlan, SplittingHalvesTheVariablesAndTrimsEachHalf)
{
    // The spans are 100, 104–105 (the float) and 110. The gaps of 3 and 4 registers are small
    // enough to read through, so the plan is one request, 100+11.
    const QList<PlcVariable> variables{var(1, Holding, 100), var(1, Holding, 104, PlcType::Float),
                                       var(1, Holding, 110)};
    const QList<ReadRequest> plan = planReads(variables, LineCost{});
    ASSERT_EQ(plan.size(), 1);
    // The member list is halved, with the first half taking two of the three, and each half's
    // request is cut down to its own members' span: 100…105 is 6 registers, and 110 alone is 1.
    const QList<ReadRequest> halves = splitRequest(plan[0], variables);
    EXPECT_EQ(describe(halves).toStdString(), "1/3/100+6 1/3/110+1");
    EXPECT_EQ(halves[0].members, (QList<int>{0, 1}));
    // Halving {0, 1} again gives one request per variable; the float at 104 keeps both of its
    // registers.
    const QList<ReadRequest> quarters = splitRequest(halves[0], variables);
    EXPECT_EQ(describe(quarters).toStdString(), "1/3/100+1 1/3/104+2");
    // A request with a single member cannot be split further, so the result is empty.
    EXPECT_TRUE(splitRequest(quarters[1], variables).isEmpty());
}

TEST(ReadPlan, CharactersCountParityAndStopBits)
{
    // Start bit plus 8 data bits plus one stop bit is 10; parity adds one, giving 11; 7 data bits
    // with parity and two stop bits is also 1+7+1+2 = 11.
    EXPECT_EQ(bitsPerCharacter(8, false, false), 10);
    EXPECT_EQ(bitsPerCharacter(8, true, false), 11);
    EXPECT_EQ(bitsPerCharacter(7, true, true), 11);
}

} // namespace
