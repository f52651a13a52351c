#include "SlotWatch.h"

#include "PortList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// The texts of this file are translated under the context "SlotWatch".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(SlotWatch)
};

bool hasWildcard(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) || text.contains(QLatin1Char('['));
}

// A name without a folder (COM7, ttyUSB0) is looked for in the port list; a path is there when its file is
// (a link is followed, so one whose device went is not).
bool present(const QString &port)
{
    if (!port.contains(QLatin1Char('/')))
        return portPresent(port);
    return QFileInfo::exists(port);
}

} // namespace

bool isSlotPattern(const QString &slot)
{
    return hasWildcard(QFileInfo(slot).fileName());
}

QString slotProblem(const QString &slot)
{
    if (slot.trimmed().isEmpty())
        return Tr::tr("工位的串口名为空");
    if (hasWildcard(QFileInfo(slot).path()))
        return Tr::tr("工位“%1”：通配符只能用在串口名中，不能用在文件夹名中").arg(slot);
    return {};
}

bool slotHolds(const QString &slot, const QString &port)
{
    if (!isSlotPattern(slot))
        return QDir::cleanPath(slot) == QDir::cleanPath(port);
    const QFileInfo pattern(slot);
    const QFileInfo file(port);
    return QDir::cleanPath(pattern.path()) == QDir::cleanPath(file.path()) &&
           QDir::match(pattern.fileName(), file.fileName());
}

QList<SlotPort> presentSlotPorts(const QStringList &slotPaths)
{
    QList<SlotPort> ports;
    QSet<QString> seen;
    auto add = [&](const QString &slot, const QString &port) {
        if (!seen.contains(port) && present(port)) {
            seen.insert(port);
            ports.append({slot, port});
        }
    };
    for (const QString &slot : slotPaths) {
        if (!isSlotPattern(slot)) {
            add(slot, slot);
            continue;
        }
        const QFileInfo pattern(slot);
        const QDir folder(pattern.path());
        // Links and device files alike; hidden names too, since a socket's name may begin with a dot.
        const QStringList names = folder.entryList(
            {pattern.fileName()}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names)
            add(slot, folder.filePath(name));
    }
    return ports;
}

QString shortSlotName(const QString &port)
{
    const QString name = QFileInfo(port).fileName();
    return name.isEmpty() ? port : name;
}
