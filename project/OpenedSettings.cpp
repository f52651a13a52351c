#include "OpenedSettings.h"

#include "SettingsFields.h"

#include <cstring>
#include <iterator>

namespace {

// The stored index when it names an item of a box with n items, else the box's initial item.
int itemOr(unsigned stored, int n, int initial)
{
    return stored < unsigned(n) ? int(stored) : initial;
}

} // namespace

int baudIndexFromCode(unsigned baudCode)
{
    switch (baudCode) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 5:
        return 2;
    case 7:
        return 3;
    case 9:
        return 4;
    default:
        return 0; // see the header: never leave the disabled box without a selection
    }
}

qint32 serialword::baudRate(quint16 w)
{
    return BaudRates[baudIndexFromCode(baudCode(w))];
}

QString serialword::baudText(quint16 w)
{
    return QString::fromLatin1(BaudItems[baudIndexFromCode(baudCode(w))]);
}

QString serialword::dataBitsText(quint16 w)
{
    return QString::fromLatin1(DataBitsItems[itemOr(dataBitsIndex(w), int(std::size(DataBitsItems)), 1)]);
}

QString serialword::stopBitsText(quint16 w)
{
    return QString::fromLatin1(StopBitsItems[itemOr(stopBitsIndex(w), int(std::size(StopBitsItems)), 0)]);
}

int serialword::parityItem(quint16 w)
{
    return itemOr(parityIndex(w), int(std::size(ParityItems)), 0);
}

quint16 serialword::opened(quint16 w)
{
    return pack(baudIndexFromCode(baudCode(w)), itemOr(dataBitsIndex(w), int(std::size(DataBitsItems)), 1),
                parityItem(w), itemOr(stopBitsIndex(w), int(std::size(StopBitsItems)), 0));
}

TProjectSettings openedSettings(const TProjectSettings &stored, const TProjectSettings &before)
{
    TProjectSettings shown = before;
    shown.SerialWord = serialword::opened(stored.SerialWord);
    shown.CloudProtocol = stored.CloudProtocol <= ProtocolCloud ? stored.CloudProtocol : quint16(0xFFFF);
    shown.ReplyWait = stored.ReplyWait;
    shown.CommandInterval = stored.CommandInterval;
    shown.UploadPeriod = boundedNumber(*settingsFieldByName(u"UploadPeriod"), stored.UploadPeriod);
    // The stored block byte for byte, the bytes after a text's terminator too: saving it again writes them.
    for (const SettingsField &f : settingsFields())
        if (f.protocol == int(stored.CloudProtocol))
            std::memcpy(reinterpret_cast<char *>(&shown) + f.offset, reinterpret_cast<const char *>(&stored) + f.offset,
                        std::size_t(f.width));
    return shown;
}

void storeShownSettings(const TProjectSettings &shown, TProjectSettings &stored)
{
    for (const SettingsField &f : settingsFields())
        if (f.protocol < 0 || f.protocol == int(shown.CloudProtocol))
            copySetting(shown, stored, f);
}
