/*
 * Turns the window's control values into stored project settings: toU16 brings a spin-box number
 * to its 16-bit stored form, and CollectSettings packs the serial boxes and converts the numbers,
 * copying through the field table only the block of the selected protocol.
 */
#include "SettingsControls.h"

#include "SettingsFields.h"

#include <cmath>

quint16 toU16(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    // Example: 65537.9 truncates to 65537 and wraps to 1; -1 becomes 65535.
    const double wrapped = std::fmod(t, 65536.0);
    const long long v = static_cast<long long>(wrapped < 0 ? wrapped + 65536.0 : wrapped);
    return quint16(v & 0xFFFF);
}

void CollectSettings(const SettingsControls &c, TProjectSettings &s)
{
    s.SerialWord = serialword::pack(c.baudIndex, c.dataBitsIndex, c.parityIndex, c.stopBitsIndex);
    s.UploadPeriod = toU16(c.uploadPeriod);
    s.ReplyWait = toU16(c.replyWait);
    s.CommandInterval = toU16(c.commandInterval);
    s.CloudProtocol = quint16(c.protocolIndex);

    // Only the selected protocol's block: the others keep what they held (no protocol selected: none).
    for (const SettingsField &f : settingsFields()) {
        if (f.protocol == int(s.CloudProtocol))
            setSettingText(s, f, controlText(c, f));
    }
}
