#pragma once
// The answer to the signal query ("+CSQ: r,b") read for the engineer: r = 0..31 as dBm (-113 + 2r) with a
// word for the quality, 99 as unknown. The raw answer is shown beside it, not replaced.
#include <QByteArray>
#include <QString>

#include <optional>

struct SignalReading {
    int rssi = 99;          // r as the device sent it: 0..31, or 99 (not known)
    int bitErrorRate = 99;  // b as the device sent it
    std::optional<int> dbm; // -113 + 2r, for r 0..31
    QString quality;        // "优", "良", "中", "差" or "未知" (translated)
};

// The reading of the first "+CSQ: r,b" in answer; nothing when there is none or r is neither 0..31 nor 99.
std::optional<SignalReading> readSignal(const QByteArray &answer);

// One line for the window and cloudcfg-cli: "信号强度：-65 dBm（优）", "信号强度：未知（99）", or, for an answer
// that holds no reading, that it could not be read.
QString signalText(const QByteArray &answer);
