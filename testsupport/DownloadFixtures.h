/*
 * Builds project settings and variable tables in memory for tests. Every text passes through GBK
 * encoding into its fixed-size field, and entries are appended to the table's array. Two ready
 * projects are offered: a TCP project whose expected download is WorkedExampleBytes, and an MQTT
 * project with a chosen number of holding registers. Each project sets the default timings, then
 * its protocol fields, then resets the table before appending.
 */
#pragma once
// Projects for the download tests and the download benchmark.
#include "Gbk.h"
#include "Model.h"

#include <QByteArray>
#include <QString>

namespace fixture {

inline void setText(auto &field, const char *utf8)
{
    // Fields hold GBK bytes, so the text is encoded first. qFatal ends the run when it does not
    // fit, so a fixture never carries shortened text.
    const QByteArray bytes = gbk::encode(QString::fromUtf8(utf8));
    if (!field.setText(bytes))
        qFatal("fixture text does not fit its field: %s", utf8);
}

inline TVariableRecord entry(unsigned registerType, unsigned station, quint16 address, const char *name,
                             unsigned dataType = DataBit, unsigned wordOrder = 0, unsigned decimals = 0)
{
    // Zero-initialized, so any field not set below stays zero.
    TVariableRecord r{};
    r.setRegisterType(registerType);
    r.setStationAddress(station);
    r.setRegisterAddress(address);
    r.setDataType(dataType);
    r.setWordOrder(wordOrder);
    r.setDecimalPlaces(decimals);
    setText(r.VarName, name);
    return r;
}

inline void append(VariableTable &table, const TVariableRecord &r)
{
    // Count is both the number of entries and the next free index, so a table must have Count
    // reset before it is filled.
    table.Entries[table.Count++] = r;
}

// The stored serial settings and timings of a new project (9600, 8 data bits, NONE, 1 stop bit; reply wait
// 100, interval 200, upload time 8).
inline void defaultTimings(TProjectSettings &s)
{
    s.SerialWord = serialword::pack(0, 1, 0, 0);
    s.ReplyWait = 100;
    s.CommandInterval = 200;
    s.UploadPeriod = 8;
}

// The TCP project of four entries whose download is spelled out byte for byte in the tests.
inline void workedExample(TProjectSettings &s, VariableTable &t)
{
    defaultTimings(s);
    s.CloudProtocol = ProtocolTcp;
    setText(s.TcpBlock.Addr, "192.0.2.10");
    setText(s.TcpBlock.Port, "1811");
    setText(s.TcpBlock.REGPag, "00");
    setText(s.TcpBlock.Hart, "");
    setText(s.TcpBlock.HartStep, "0");
    // The reset lets the same table be filled again.
    t.Count = 0;
    append(t, entry(Reg0X, 1, 0, "M0"));
    append(t, entry(Reg1X, 1, 5, "X5"));
    append(t, entry(Reg3X, 2, 100, "AI1", DataUInt16, 1, 1));
    append(t, entry(Reg4X, 2, 200, "Temp", DataFloat, 0, 2));
}

// The expected download of workedExample. A clear comes first, then the server line, the serial
// and heartbeat lines, and then one SET line per entry in table order, each ending in CRLF. REGPag
// "00", Hart "" and HartStep "0" appear as ",00,,0", so an empty field leaves an empty place
// between commas.
inline const QByteArray WorkedExampleBytes = QByteArrayLiteral("AT+CLRVAR?\r\n"
                                                               "AT+DSCADDRV2@tcp,192.0.2.10,1811,00,,0,2\r\n"
                                                               "AT+UARTCFG@9600,8,0,1,100,1024,0,200\r\n"
                                                               "AT+HEARTIME@8\r\n"
                                                               "AT+SET0X@1,1,0,1,0,M0\r\n"
                                                               "AT+SET1X@1,2,5,1,0,X5\r\n"
                                                               "AT+SET3X@2,4,100,1,1,AI1,1,1\r\n"
                                                               "AT+SET4X@2,3,200,1,4,Temp,0,2\r\n");

// An MQTT project with count holding registers V1, V2, ... at addresses 0, 1, ...
inline void mqttProject(TProjectSettings &s, VariableTable &t, int count)
{
    defaultTimings(s);
    s.CloudProtocol = ProtocolMqtt;
    setText(s.MqttBlock.Addr, "mqtt.example.net");
    setText(s.MqttBlock.Port, "1883");
    setText(s.MqttBlock.User, "user");
    setText(s.MqttBlock.Psw, "secret");
    setText(s.MqttBlock.HartStep, "300");
    setText(s.MqttBlock.GetMes, "sub");
    setText(s.MqttBlock.SendMes, "pub");
    setText(s.MqttBlock.ClientID, "client-1");
    setText(s.MqttBlock.GetMesReq, "subreply");
    t.Count = 0;
    for (int i = 0; i < count; ++i)
        append(t, entry(Reg4X, 1, quint16(i), QStringLiteral("V%1").arg(i + 1).toLatin1().constData(), DataInt16));
}

} // namespace fixture
