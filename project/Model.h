#pragma once
// The project in memory: the variable table and the project settings. The byte layouts of the record
// and of the three protocol blocks are also the project file's, so they are fixed here and checked below.
#include "FixedText.h"

#include <QString>
#include <QtEndian>
#include <array>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One configured PLC variable: 58 bytes, little-endian, no holes.
struct TVariableRecord {
    quint8 RegisterAddressLE[2]; // u16
    quint8 PackedWordLE[2];      // bits 0-2 RegisterType, 3-5 DataType, 6-13 StationAddress, 14-15 spare
    quint8 PackedByte;           // bits 0-3 DecimalPlaces, bit 4 WordOrder, 5-7 spare
    FixedText<20> VarName;
    quint8 ReadWrite;  // 0 read-only, 1 read-write
    quint8 SafeConfig; // 0 not enabled, 1 enabled
    quint8 StoreMode;  // 0 not stored, 1 stored
    FixedText<20> VarUnit;
    FixedText<10> Period; // minutes, as typed

    quint16 RegisterAddress() const { return qFromLittleEndian<quint16>(RegisterAddressLE); }
    void setRegisterAddress(quint16 v) { qToLittleEndian<quint16>(v, RegisterAddressLE); }

    unsigned RegisterType() const { return packedWord() & 0x7u; }
    unsigned DataType() const { return (packedWord() >> 3) & 0x7u; }
    unsigned StationAddress() const { return (packedWord() >> 6) & 0xFFu; }
    unsigned DecimalPlaces() const { return PackedByte & 0xFu; }
    unsigned WordOrder() const { return (PackedByte >> 4) & 0x1u; }

    // Writers store only their own bits (read-modify-write); the value is cut to the field's width.
    void setRegisterType(unsigned v) { setPackedWord(quint16((packedWord() & ~0x0007u) | (v & 0x7u))); }
    void setDataType(unsigned v) { setPackedWord(quint16((packedWord() & ~0x0038u) | ((v & 0x7u) << 3))); }
    void setStationAddress(unsigned v) { setPackedWord(quint16((packedWord() & ~0x3FC0u) | ((v & 0xFFu) << 6))); }
    void setDecimalPlaces(unsigned v) { PackedByte = quint8((PackedByte & ~0x0Fu) | (v & 0xFu)); }
    void setWordOrder(unsigned v) { PackedByte = quint8((PackedByte & ~0x10u) | ((v & 0x1u) << 4)); }

    quint16 packedWord() const { return qFromLittleEndian<quint16>(PackedWordLE); }
    void setPackedWord(quint16 v) { qToLittleEndian<quint16>(v, PackedWordLE); }
};

// Parameters of protocol 0, MQTT.
struct TMqttBlock {
    FixedText<10> HartStep;
    FixedText<50> Addr;
    FixedText<10> Port;
    FixedText<100> User;
    FixedText<100> Psw;
    FixedText<100> GetMes;
    FixedText<100> SendMes;
    FixedText<100> ClientID;
    FixedText<100> GetMesReq;
};

// Parameters of protocol 1, plain TCP.
struct TTcpBlock {
    FixedText<100> Hart;
    FixedText<10> HartStep;
    FixedText<50> Addr;
    FixedText<10> Port;
    quint8 RegEnabled; // 1 when the registration packet is allowed
    FixedText<100> REGPag;
};

// Parameters of protocol 2, the configuration cloud.
struct TCloudBlock {
    FixedText<50> Addr;
    FixedText<10> Port;
    FixedText<100> DeviceID;
    FixedText<100> Psw;
};

#pragma pack(pop)

static_assert(sizeof(TVariableRecord) == 58);
static_assert(offsetof(TVariableRecord, PackedWordLE) == 2);
static_assert(offsetof(TVariableRecord, PackedByte) == 4);
static_assert(offsetof(TVariableRecord, VarName) == 5);
static_assert(offsetof(TVariableRecord, ReadWrite) == 25);
static_assert(offsetof(TVariableRecord, SafeConfig) == 26);
static_assert(offsetof(TVariableRecord, StoreMode) == 27);
static_assert(offsetof(TVariableRecord, VarUnit) == 28);
static_assert(offsetof(TVariableRecord, Period) == 48);

static_assert(sizeof(TMqttBlock) == 670);
static_assert(offsetof(TMqttBlock, Addr) == 10);
static_assert(offsetof(TMqttBlock, Port) == 60);
static_assert(offsetof(TMqttBlock, User) == 70);
static_assert(offsetof(TMqttBlock, Psw) == 170);
static_assert(offsetof(TMqttBlock, GetMes) == 270);
static_assert(offsetof(TMqttBlock, SendMes) == 370);
static_assert(offsetof(TMqttBlock, ClientID) == 470);
static_assert(offsetof(TMqttBlock, GetMesReq) == 570);

static_assert(sizeof(TTcpBlock) == 271);
static_assert(offsetof(TTcpBlock, HartStep) == 100);
static_assert(offsetof(TTcpBlock, Addr) == 110);
static_assert(offsetof(TTcpBlock, Port) == 160);
static_assert(offsetof(TTcpBlock, RegEnabled) == 170);
static_assert(offsetof(TTcpBlock, REGPag) == 171);

static_assert(sizeof(TCloudBlock) == 260);
static_assert(offsetof(TCloudBlock, Port) == 50);
static_assert(offsetof(TCloudBlock, DeviceID) == 60);
static_assert(offsetof(TCloudBlock, Psw) == 160);

// Register types, data types and protocols by their stored codes.
enum RegisterTypeCode : unsigned { Reg0X = 0, Reg1X = 1, Reg3X = 2, Reg4X = 3 };
enum DataTypeCode : unsigned {
    DataBit = 0,
    DataInt16 = 1,
    DataUInt16 = 2,
    DataInt32 = 3,
    DataUInt32 = 4,
    DataFloat = 5
};
enum CloudProtocolCode : quint16 { ProtocolMqtt = 0, ProtocolTcp = 1, ProtocolCloud = 2 };

// The variables in list order. The list commands never let Count exceed MaxVariables; a project file
// may hold up to the storage's 1000.
struct VariableTable {
    static constexpr int Capacity = 1000;
    static constexpr int MaxVariables = 128;
    std::array<TVariableRecord, Capacity> Entries{};
    quint16 Count = 0;
};

// The non-variable settings.
struct TProjectSettings {
    quint16 SerialWord = 0;
    quint16 UploadPeriod = 0;
    quint16 ReplyWait = 0;
    quint16 CommandInterval = 0;
    quint16 CloudProtocol = 0;
    TMqttBlock MqttBlock{};
    TTcpBlock TcpBlock{};
    TCloudBlock CloudBlock{};
};

// SerialWord packing: bits 0-1 StopBitsIndex, 2-3 ParityIndex, 4-5 DataBitsIndex, 10-15 BaudCode.
namespace serialword {
// Item index of the baud box (0..4) to BaudCode (2, 4, 5, 7, 9); 0 for no selection or any other index.
quint16 baudCodeFromIndex(int index);
quint16 pack(int baudIndex, int dataBitsIndex, int parityIndex, int stopBitsIndex);
inline unsigned stopBitsIndex(quint16 w)
{
    return w & 0x3u;
}
inline unsigned parityIndex(quint16 w)
{
    return (w >> 2) & 0x3u;
}
inline unsigned dataBitsIndex(quint16 w)
{
    return (w >> 4) & 0x3u;
}
inline unsigned baudCode(quint16 w)
{
    return w >> 10;
}
// The parity letter used to open the port: "N", "O", "E", or empty for index 3.
QString parityLetter(quint16 w);
} // namespace serialword

// The whole project. main() owns the program's one instance and hands it down; tests and the command-line
// tool make their own.
struct ProjectState {
    VariableTable Table;
    TProjectSettings Settings;
    QString ProjectPath;
};
