/*
 * Builds and checks Modbus RTU frames by adding or verifying the CRC-16 after the station and PDU
 * bytes.
 */
#include "ModbusFrame.h"

namespace modbusframe {

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QByteArray withCrc(const QByteArray &bytes)
{
    const quint16 crc = crc16(bytes);
    return bytes + char(crc & 0xFF) + char(crc >> 8);
}

bool crcMatches(const QByteArray &frame)
{
    // Four bytes is the least a frame can be: station, function and the two CRC bytes.
    return frame.size() >= 4 && withCrc(frame.left(frame.size() - 2)) == frame;
}

QByteArray frameOf(int station, quint8 functionCode, const QByteArray &data)
{
    return withCrc(QByteArray(1, char(station)) + char(functionCode) + data);
}

} // namespace modbusframe
