#pragma once
// The byte layout of a project file (*.cloudv2). There is no header, signature, version or checksum:
//
//   offset 0        u16 SerialWord
//   offset 2        u16 UploadPeriod
//   offset 4        u16 ReplyWait
//   offset 6        u16 CommandInterval
//   offset 8        u16 CloudProtocol
//   offset 10       the selected protocol's block: MqttBlock (670), TcpBlock (271), CloudBlock (260), or none
//   offset 10 + B   u16 Count
//   offset 12 + B   Count records of 58 bytes (TVariableRecord), in table order
//
// All integers are little-endian. The blocks and records are the model's structures byte for byte.
#include "Model.h"

#include <cstddef>

namespace projectfile {

inline constexpr qint64 SettingsSize = 10;
inline constexpr qint64 SerialWordOffset = 0;
inline constexpr qint64 UploadPeriodOffset = 2;
inline constexpr qint64 ReplyWaitOffset = 4;
inline constexpr qint64 CommandIntervalOffset = 6;
inline constexpr qint64 CloudProtocolOffset = 8;
inline constexpr qint64 BlockOffset = SettingsSize;

inline constexpr qint64 MqttBlockSize = 670;
inline constexpr qint64 TcpBlockSize = 271;
inline constexpr qint64 CloudBlockSize = 260;

inline constexpr qint64 CountSize = 2;
inline constexpr qint64 RecordSize = 58;

// The table's storage; a file announcing more records is refused.
inline constexpr int MaxRecords = VariableTable::Capacity;

// Size of the block stored for a protocol value; 0 for a value that selects no block.
constexpr qint64 blockSize(quint16 cloudProtocol)
{
    switch (cloudProtocol) {
    case ProtocolMqtt:
        return MqttBlockSize;
    case ProtocolTcp:
        return TcpBlockSize;
    case ProtocolCloud:
        return CloudBlockSize;
    default:
        return 0;
    }
}

// Size of a whole file: 12 + B + 58 * count.
constexpr qint64 fileSize(quint16 cloudProtocol, int count)
{
    return SettingsSize + blockSize(cloudProtocol) + CountSize + RecordSize * count;
}

static_assert(MqttBlockSize == qint64(sizeof(TMqttBlock)));
static_assert(TcpBlockSize == qint64(sizeof(TTcpBlock)));
static_assert(CloudBlockSize == qint64(sizeof(TCloudBlock)));
static_assert(RecordSize == qint64(sizeof(TVariableRecord)));
static_assert(SettingsSize == 5 * qint64(sizeof(quint16)));
static_assert(CloudProtocolOffset + 2 == BlockOffset);
static_assert(fileSize(ProtocolMqtt, 0) == 682);
static_assert(fileSize(ProtocolTcp, 0) == 283);
static_assert(fileSize(ProtocolCloud, 0) == 272);
static_assert(fileSize(ProtocolTcp, 3) == 457);
static_assert(fileSize(7, 0) == 12);

} // namespace projectfile
