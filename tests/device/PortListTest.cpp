// Sorting and labelling of the port box's items, over plain data.
#include "PortList.h"

#include <gtest/gtest.h>

namespace {

// Reduces the ports to their names in list order, so the sort expectations check order, dropped
// duplicates and which entries survive, but not friendly names.
QStringList names(const QList<PortEntry> &ports)
{
    QStringList out;
    for (const PortEntry &p : ports)
        out << p.portName;
    return out;
}

struct SortCase {
    const char *name;
    QStringList in;
    QStringList out;
};

// Each SortCase runs as its own test, named by its name field through the generator passed as the
// last argument of INSTANTIATE_TEST_SUITE_P.
class PortSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(PortSort, ComNumbersFirstThenLocaleOrder)
{
    QList<PortEntry> ports;
    // Every port gets an empty friendly name, so only the port names can decide the order.
    for (const QString &n : GetParam().in)
        ports.push_back({n, {}});
    // The locale is fixed to English (US) so the order of the non-COM names does not change with
    // the machine's locale.
    EXPECT_EQ(names(sortedPorts(ports, QLocale(QLocale::English, QLocale::UnitedStates))), GetParam().out);
}

// The expectations show the rule: a COM name with a number above zero comes first, by number and
// in any case ("COM007" counts as 7, and a number too long for 64 bits still sorts last). "COM",
// "COM0" and "COMx" fall in with the other names in locale order, and a repeated name is kept only
// once.
INSTANTIATE_TEST_SUITE_P(
    Names, PortSort,
    ::testing::Values(SortCase{"Com10AfterCom3", {"COM10", "COM3"}, {"COM3", "COM10"}},
                      SortCase{"AnyCaseCountsAsCom", {"com12", "COM2", "Com7"}, {"COM2", "Com7", "com12"}},
                      SortCase{"ComZeroAndNonNumbersAreOthers",
                               {"ttyS0", "COM0", "COMx", "COM1", "COM"},
                               {"COM1", "COM", "COM0", "COMx", "ttyS0"}},
                      SortCase{"LeadingZerosAndHugeNumbers",
                               {"COM99999999999999999999", "COM007", "COM10"},
                               {"COM007", "COM10", "COM99999999999999999999"}},
                      // A locale-aware comparison, not one by character codes (where "B" would come before "a").
                      SortCase{"OthersByLocale",
                               {"ttyUSB0", "Bport", "aport", "ttyS10", "ttyS2"},
                               {"aport", "Bport", "ttyS10", "ttyS2", "ttyUSB0"}},
                      SortCase{"CaseSensitiveButStable", {"ttyb", "ttyB", "ttyb"}, {"ttyb", "ttyB"}},
                      SortCase{"Empty", {}, {}}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

// Called without a locale. Duplicates merge into one entry that keeps the first non-empty friendly
// name: "Serial A" wins over the later "Other", and COM3's empty name gives way to the CH340 one.
TEST(PortList, ListsAPortOnceKeepingAFriendlyName)
{
    const QList<PortEntry> sorted =
        sortedPorts({{"COM3", ""}, {"COM1", "Serial A"}, {"COM3", "USB-SERIAL CH340"}, {"COM1", "Other"}});
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_EQ(sorted[0].portName, "COM1");
    EXPECT_EQ(sorted[0].friendlyName, "Serial A");
    EXPECT_EQ(sorted[1].portName, "COM3");
    EXPECT_EQ(sorted[1].friendlyName, "USB-SERIAL CH340");
}

// A label is the friendly name with the port in brackets, unless the friendly name already ends
// that way. An empty or all-space friendly name gives just the port name.
TEST(PortList, Labels)
{
    const struct {
        PortEntry port;
        QString label;
    } cases[] = {
        {{"COM3", "USB-SERIAL CH340"}, "USB-SERIAL CH340 (COM3)"},
        {{"COM3", "USB-SERIAL CH340 (COM3)"}, "USB-SERIAL CH340 (COM3)"},
        {{"COM4", ""}, "COM4"},
        {{"ttyUSB0", "  "}, "ttyUSB0"},
        {{"ttyS1", QString::fromUtf8("通信端口")}, QString::fromUtf8("通信端口 (ttyS1)")},
    };
    // The port name is streamed into the failure message so a failed case can be found.
    for (const auto &c : cases)
        EXPECT_EQ(portLabel(c.port), c.label) << c.port.portName.toStdString();
}

} // namespace
