/*
 * Packs the serial settings word from combo-box item indexes and reads its parity index back as a
 * letter. The bit positions follow the SerialWord layout in Model.h.
 */
#include "Model.h"

namespace serialword {

quint16 baudCodeFromIndex(int index)
{
    static constexpr quint16 codes[] = {2, 4, 5, 7, 9};
    return (index >= 0 && index < 5) ? codes[index] : 0;
}

quint16 pack(int baudIndex, int dataBitsIndex, int parityIndex, int stopBitsIndex)
{
    // For example, pack(2, 3, 0, 0) gives baud code 5 << 10 = 5120, plus 3 << 4 = 48, which is
    // 5168 (0x1430).
    const unsigned word = (unsigned(dataBitsIndex) << 4) | (unsigned(baudCodeFromIndex(baudIndex)) << 10) |
                          (unsigned(parityIndex) << 2) | unsigned(stopBitsIndex);
    return quint16(word & 0xFFFFu);
}

QString parityLetter(quint16 w)
{
    switch (parityIndex(w)) {
    case 0:
        return QStringLiteral("N");
    case 1:
        return QStringLiteral("O");
    case 2:
        return QStringLiteral("E");
    default:
        return QString();
    }
}

} // namespace serialword
