#pragma once
// The slotPaths of a production station: each is a port path, a stable name (/dev/serial/by-path/... for a
// physical USB socket, /dev/serial/by-id/... for an adapter's serial number, COM7 on Windows) or a pattern
// of them (/dev/serial/by-path/*usb-0:1.*). A port that is there is a unit plugged in; one that goes is a
// unit taken away.
#include <QList>
#include <QString>
#include <QStringList>

// True when slot has wildcards (*, ? or [...]) in it.
bool isSlotPattern(const QString &slot);
// Why slot cannot be watched (a pattern in a folder name, an empty name); empty when it can.
QString slotProblem(const QString &slot);
// True when port is one of slot's (the slot itself, or a path its pattern matches).
bool slotHolds(const QString &slot, const QString &port);

// The ports present now, each with the first slot that holds it, in the order of the slotPaths and, within a
// pattern, by name. A link whose device is gone is not present.
struct SlotPort {
    QString slot;
    QString port;
};
QList<SlotPort> presentSlotPorts(const QStringList &slotPaths);

// A slot's port as a tile shows it: its file name.
QString shortSlotName(const QString &port);
