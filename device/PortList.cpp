/*
 * Builds the serial-port list shown to the user and compares port names. sortedPorts removes
 * repeated names, then puts COMn names first in numeric order and all other names after them in
 * locale order. enumeratePorts passes each QSerialPortInfo through sortedPorts, and portLabel
 * makes the text shown for an entry. portIdentity reduces a name to a form in which different
 * spellings of one port compare equal. portPresent uses that form against the available ports and,
 * off Windows, also accepts any existing device file.
 */
#include "PortList.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// The number of a "COMn" name with n a positive decimal number, as its digits without leading zeros; empty
// for any other name. Kept as digits so that no number is too long to compare.
QString comNumber(const QString &name)
{
    // The "COM" prefix is matched without regard to case and must be followed by at least one
    // character.
    if (name.size() < 4 || name.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) != 0)
        return {};
    const QString digits = name.mid(3);
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    // Leading zeros are dropped, so "COM007" and "COM7" both give "7".
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.mid(first); // empty for COM0: zero is not positive
}

// Digit strings without leading zeros compare by length first: "9" against "10" gives -1 because 1
// < 2, so COM9 sorts before COM10.
int compareNumbers(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

QList<PortEntry> sortedPorts(QList<PortEntry> ports, const QLocale &locale)
{
    QList<PortEntry> unique;
    for (const PortEntry &port : ports) {
        auto seen = std::find_if(unique.begin(), unique.end(),
                                 [&port](const PortEntry &u) { return u.portName == port.portName; });
        // The first entry with a name keeps its place; a later duplicate only fills an empty
        // friendly name.
        if (seen == unique.end())
            unique.push_back(port);
        else if (seen->friendlyName.isEmpty())
            seen->friendlyName = port.friendlyName;
    }

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    collator.setNumericMode(false);
    // A stable sort keeps the input order of entries the comparator treats as equal.
    std::stable_sort(unique.begin(), unique.end(), [&collator](const PortEntry &a, const PortEntry &b) {
        const QString na = comNumber(a.portName);
        const QString nb = comNumber(b.portName);
        if (!na.isEmpty() && !nb.isEmpty()) {
            const int byNumber = compareNumbers(na, nb);
            if (byNumber != 0)
                return byNumber < 0;
            return collator.compare(a.portName, b.portName) < 0; // COM3 and com3: a fixed order
        }
        // Exactly one of the two is a COMn name, and that one sorts first.
        if (na.isEmpty() != nb.isEmpty())
            return !na.isEmpty();
        return collator.compare(a.portName, b.portName) < 0;
    });
    return unique;
}

QString portLabel(const PortEntry &port)
{
    const QString friendly = port.friendlyName.trimmed();
    if (friendly.isEmpty())
        return port.portName;
    // A friendly name such as "USB Serial (COM3)" already names the port, so it is shown alone
    // rather than with the port name added a second time.
    if (!port.portName.isEmpty() && friendly.contains(port.portName, Qt::CaseInsensitive))
        return friendly;
    return QStringLiteral("%1 (%2)").arg(friendly, port.portName);
}

QList<PortEntry> enumeratePorts()
{
    QList<PortEntry> ports;
    const QList<QSerialPortInfo> found = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : found)
        ports.push_back({info.portName(), info.description()});
    return sortedPorts(ports);
}

namespace {

QString devicePath(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

} // namespace

QString portIdentity(const QString &name)
{
    const QString trimmed = name.trimmed();
#ifdef Q_OS_WIN
    // The "\\.\" device prefix is dropped and the name is uppercased, so "\\.\com3" and "COM3"
    // compare equal.
    QString n = trimmed;
    if (n.startsWith(QLatin1String("\\\\.\\")))
        n = n.mid(4);
    return n.toUpper();
#else
    const QString path = devicePath(trimmed);
    // canonicalFilePath resolves symlinks and is empty for a missing file; cleanPath then still
    // gives a comparable path.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
#endif
}

bool portPresent(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString identity = portIdentity(trimmed);
    // Each port is matched by either its short name or its system location.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (portIdentity(info.portName()) == identity || portIdentity(info.systemLocation()) == identity)
            return true;
#ifdef Q_OS_WIN
    return false;
#else
    // This accepts a device file that exists even when Qt does not list it.
    return QFileInfo::exists(devicePath(trimmed));
#endif
}
