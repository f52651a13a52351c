#include "ReadPlan.h"

#include <algorithm>
#include <tuple>

namespace {

// Modbus RTU frame sizes, in bytes: a read request is station, function, start (2), count (2), CRC (2);
// its answer is station, function, byte count, the data and CRC (2).
constexpr int ReadRequestBytes = 8;
constexpr int AnswerOverheadBytes = 5;
constexpr double SilenceChars = 3.5; // the silence that ends every RTU frame

int dataBytes(PlcArea area, int count)
{
    return isBitArea(area) ? (count + 7) / 8 : 2 * count;
}

// The request for exactly these variables (indexes into variables, all of one station and area).
ReadRequest requestFor(const QList<int> &members, const QList<PlcVariable> &variables)
{
    ReadRequest r;
    const PlcVariable &first = variables[members.first()];
    r.station = first.station;
    r.area = first.area;
    int start = 0x10000;
    int end = 0;
    for (int i : members) {
        start = std::min(start, int(variables[i].address));
        end = std::max(end, int(variables[i].address) + widthOf(variables[i].type));
    }
    r.start = quint16(start);
    r.count = quint16(end - start);
    r.members = members;
    return r;
}

} // namespace

double LineCost::requestChars(PlcArea area, int count) const
{
    return ReadRequestBytes + AnswerOverheadBytes + dataBytes(area, count) + 2 * SilenceChars + answerMs / characterMs;
}

int bitsPerCharacter(int dataBits, bool parity, bool twoStopBits)
{
    return 1 + dataBits + (parity ? 1 : 0) + (twoStopBits ? 2 : 1);
}

int maxReadCount(PlcArea area)
{
    return isBitArea(area) ? MaxReadBits : MaxReadRegisters;
}

QList<ReadRequest> planReads(const QList<PlcVariable> &variables, const LineCost &cost)
{
    QList<int> order(variables.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&variables](int a, int b) {
        const PlcVariable &x = variables[a];
        const PlcVariable &y = variables[b];
        return std::tuple(x.station, int(x.area), x.address) < std::tuple(y.station, int(y.area), y.address);
    });

    QList<ReadRequest> plan;
    for (int i : order) {
        const PlcVariable &v = variables[i];
        if (!plan.isEmpty() && plan.last().station == v.station && plan.last().area == v.area) {
            ReadRequest &open = plan.last();
            const int end = std::max(int(open.start) + open.count, int(v.address) + widthOf(v.type));
            const int merged = end - open.start;
            // Worth it when the one longer answer takes less time than this request and a request of its own.
            const bool fits = merged <= maxReadCount(v.area);
            const bool cheaper = cost.requestChars(v.area, merged) <=
                                 cost.requestChars(v.area, open.count) + cost.requestChars(v.area, widthOf(v.type));
            if (fits && cheaper) {
                open.count = quint16(merged);
                open.members.append(i);
                continue;
            }
        }
        plan.append(requestFor({i}, variables));
    }
    return plan;
}

QList<ReadRequest> splitRequest(const ReadRequest &request, const QList<PlcVariable> &variables)
{
    if (request.members.size() < 2)
        return {};
    const int half = int(request.members.size() + 1) / 2;
    return {requestFor(request.members.mid(0, half), variables), requestFor(request.members.mid(half), variables)};
}
