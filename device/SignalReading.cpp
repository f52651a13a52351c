/*
 * Reads the first "+CSQ: r,b" of a modem answer into a SignalReading and turns it into one
 * translated line. readSignal does the matching and the range check; signalText calls it and picks
 * one of three texts by whether a reading came back and whether it has a dBm value.
 */
#include "SignalReading.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The texts of this file are translated under the context "SignalReading".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(SignalReading)
};

// The first threshold met wins: r = 17 fails 20 but meets 15, so it gets the second word.
QString qualityWord(int rssi)
{
    if (rssi >= 20)
        return Tr::tr("优");
    if (rssi >= 15)
        return Tr::tr("良");
    if (rssi >= 10)
        return Tr::tr("中");
    return Tr::tr("差");
}

} // namespace

std::optional<SignalReading> readSignal(const QByteArray &answer)
{
    // Blanks around the colon's value and the comma are optional, and each number is one to three
    // digits; Latin-1 maps every byte to a character, so stray bytes cannot break the match.
    static const QRegularExpression csq(QStringLiteral("\\+CSQ: *(\\d{1,3}) *, *(\\d{1,3})"));
    const QRegularExpressionMatch m = csq.match(QString::fromLatin1(answer));
    if (!m.hasMatch())
        return std::nullopt;
    SignalReading r;
    r.rssi = m.captured(1).toInt();
    r.bitErrorRate = m.captured(2).toInt();
    // 99 is taken before the range test, so it gives a reading with no dBm.
    if (r.rssi == 99) {
        r.quality = Tr::tr("未知");
        return r;
    }
    if (r.rssi < 0 || r.rssi > 31)
        return std::nullopt;
    // r = 24 gives -113 + 48 = -65 dBm and the top quality word.
    r.dbm = -113 + 2 * r.rssi;
    r.quality = qualityWord(r.rssi);
    return r;
}

QString signalText(const QByteArray &answer)
{
    const std::optional<SignalReading> r = readSignal(answer);
    if (!r)
        return Tr::tr("信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）");
    // Only r = 99 leaves dbm empty, as readSignal returns nothing for other values outside 0..31.
    if (!r->dbm)
        return Tr::tr("信号强度：未知（%1）").arg(r->rssi);
    return Tr::tr("信号强度：%1 dBm（%2）").arg(*r->dbm).arg(r->quality);
}
