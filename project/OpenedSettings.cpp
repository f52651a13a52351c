#include "OpenedSettings.h"

#include "SettingsFields.h"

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

void applyOpenedSettings(const TProjectSettings &s, SettingsControls &c)
{
    const quint16 w = s.SerialWord;
    c.baudIndex = baudIndexFromCode(serialword::baudCode(w));
    c.dataBitsIndex = itemOr(serialword::dataBitsIndex(w), int(std::size(DataBitsItems)), 1);
    c.parityIndex = itemOr(serialword::parityIndex(w), int(std::size(ParityItems)), 0);
    c.stopBitsIndex = itemOr(serialword::stopBitsIndex(w), int(std::size(StopBitsItems)), 0);
    c.baudText = QString::fromLatin1(BaudItems[c.baudIndex]);
    c.dataBitsText = QString::fromLatin1(DataBitsItems[c.dataBitsIndex]);
    c.stopBitsText = QString::fromLatin1(StopBitsItems[c.stopBitsIndex]);

    c.protocolIndex = s.CloudProtocol <= ProtocolCloud ? int(s.CloudProtocol) : -1;

    c.replyWait = s.ReplyWait;
    c.commandInterval = s.CommandInterval;
    const int period = qBound(UploadPeriodMin, int(s.UploadPeriod), UploadPeriodMax);
    c.uploadPeriod = period;
    c.uploadPeriodText = QString::number(period);

    // The stored protocol's panel; with no block stored the panels keep their texts. The TCP packet is the
    // stored one, also when its check box is unchecked.
    for (const SettingsField &f : settingsFields()) {
        if (f.protocol == int(s.CloudProtocol))
            setControlText(c, f, settingText(s, f));
    }
}
