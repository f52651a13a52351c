#pragma once
// Modbus RTU frames as bytes: the CRC, and the frames of the requests and their answers (the PDUs are Qt
// Serial Bus's types), for the master (ModbusLink), the traffic log and the simulated slave.
#include <QByteArray>

namespace modbusframe {

// The CRC-16 of Modbus (polynomial 0xA001 reflected, start 0xFFFF), sent low byte first.
quint16 crc16(const QByteArray &bytes);
// bytes followed by their CRC, low byte first.
QByteArray withCrc(const QByteArray &bytes);
// Whether the last two bytes are the CRC of the others.
bool crcMatches(const QByteArray &frame);
// The whole frame of a PDU (function code and data) sent to or from station.
QByteArray frameOf(int station, quint8 functionCode, const QByteArray &data);

} // namespace modbusframe
