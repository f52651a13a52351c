#pragma once
// The command streams the golden project files give, written out by hand (GBK bytes as escapes):
// 温度 = CE C2 B6 C8, 压力 = D1 B9 C1 A6, 客户1 = BF CD BB A7 31.
#include <QByteArray>

// tcp_three: TCP, 115200 8 E 2, wait 300, interval 500, upload 3000, three variables.
inline const QByteArray TcpThreeStream = QByteArrayLiteral("AT+CLRVAR?\r\n"
                                                           "AT+DSCADDRV2@tcp,192.168.10.20,502,1234,heart,60,2\r\n"
                                                           "AT+UARTCFG@115200,8,2,2,300,1024,0,500\r\n"
                                                           "AT+HEARTIME@3000\r\n"
                                                           "AT+SET4X@1,3,100,1,4,\xCE\xC2\xB6\xC8,1,2\r\n"
                                                           "AT+SET0X@255,1,0,1,0,pump\r\n"
                                                           "AT+SET3X@17,4,65535,1,3,flow_total,0,4\r\n");

// mqtt_empty: MQTT, 9600 8 N 1, wait 100, interval 200, upload 60, no variables; the password as given.
inline QByteArray mqttEmptyServerCommand(const QByteArray &password)
{
    return "AT+DSCADDRV2@mqtt,10.0.0.7,1883,gateway," + password + ",120,dev/sub,dev/pub,ack,2,100\r\n";
}

inline QByteArray mqttEmptyStream(const QByteArray &password)
{
    return "AT+CLRVAR?\r\n" + mqttEmptyServerCommand(password) +
           "AT+DTUID@\xBF\xCD\xBB\xA7"
           "1\r\n"
           "AT+UARTCFG@9600,8,0,1,100,1024,0,200\r\n"
           "AT+HEARTIME@60\r\n";
}

// cloud_one: the configuration cloud, 38400 7 O 1, wait 1000, interval 2000, upload 120, one variable.
inline QByteArray cloudOneStream(const QByteArray &key)
{
    return "AT+CLRVAR?\r\n"
           "AT+DSCADDRV2@mqtt,cloud.example.cn,8883,DTU0001," +
           key +
           ",20,sys/device/DTU0001/write_variant,sys/device/DTU0001/variant_data,"
           "sys/device/DTU0001/write_variant_reply,2,100\r\n"
           "AT+DTUID@DTU0001\r\n"
           "AT+UARTCFG@38400,7,1,1,1000,1024,0,2000\r\n"
           "AT+HEARTIME@120\r\n"
           "AT+SET4X@3,3,40001,1,0,\xD1\xB9\xC1\xA6,0,1\r\n";
}
