#pragma once
// The serial ports offered in the port box: found anew on every drop-down, listed once each, sorted, and
// labelled. The sorting and labelling work on plain data so they can be tested without hardware.
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

struct PortEntry {
    QString portName;     // what opens the port, e.g. "COM3" or "ttyUSB0"
    QString friendlyName; // the system's description, empty when it has none
};

// Drops later entries with a port name seen before (a port known from several sources), keeping the first
// non-empty friendly name, then sorts: names made of "COM" (any case) and a positive decimal number first,
// ascending by that number; then all others by a case-sensitive comparison in the given locale.
QList<PortEntry> sortedPorts(QList<PortEntry> ports, const QLocale &locale = QLocale());

// The text of a port's item: the friendly name followed by the port name in brackets unless the friendly
// name already shows it; the port name alone when there is no friendly name.
QString portLabel(const PortEntry &port);

// The ports present now, through QSerialPortInfo, sorted.
QList<PortEntry> enumeratePorts();

// What tells two names of one port apart from two ports: on Windows the name without a "\\.\" prefix in
// upper case, elsewhere the device's path with links resolved ("ttyUSB0" and "/dev/ttyUSB0" are one port,
// and so are a link and its target).
QString portIdentity(const QString &name);

// True when the port is listed by the system or, on Unix, its device path exists (pseudo-terminals and
// links are not listed).
bool portPresent(const QString &name);
