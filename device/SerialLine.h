#pragma once
// The line a serial port is opened with, as a typed value. The texts that name a line (the PLC-side serial
// boxes, cloudcfg-cli's --serial) are turned into it in one place, serialLineFromTexts().
#include <QSerialPort>
#include <QString>

#include <optional>

struct SerialLine {
    QString port; // what opens the port, e.g. "COM3", "ttyUSB0" or a path
    qint32 baud = 115200;
    // No value: the port keeps the parity it was last opened with (a stored parity no box item stands for).
    std::optional<QSerialPort::Parity> parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    bool operator==(const SerialLine &) const = default;
};

// The line named by its texts: baud a positive decimal number, parity "N", "O", "E" or empty (keep), data
// bits 5 to 8, stop bits "1", "1.5" or "2". On a bad field returns nothing and puts the message the port
// gives for it into *error ("串行口:“<port>”- 串行口参数无效（<field>）"; the last bad field is named).
std::optional<SerialLine> serialLineFromTexts(const QString &port, const QString &baud, const QString &parity,
                                              const QString &dataBits, const QString &stopBits, QString *error);

// The line written as one text, "BAUD,PARITY,DATA,STOP" such as "9600,N,8,1" or "115200,E,8,2", each field
// as serialLineFromTexts() takes it. On a problem returns nothing with the port's message in *error: a text
// that is not four fields sets *wrongFieldCount (when given) and is named whole
// ("串行口:“<port>”- 串行口参数无效（“9600,N,8”应为四项：波特率,校验位,数据位,停止位）"); otherwise the bad
// field is named as serialLineFromTexts() names it.
std::optional<SerialLine> serialLineFromText(const QString &port, const QString &text, QString *error,
                                             bool *wrongFieldCount = nullptr);

// The PLC-side serial line of a stored SerialWord on `port`: baud, data bits and stop bits as the serial
// boxes show the word, the parity as the word stores it (a word always names a line: error is left alone).
// The gateway's port, the batch, the station and the PLC read (plcLine) all open with it.
std::optional<SerialLine> plcSerialLine(const QString &port, quint16 serialWord, QString *error);

// The line's settings in the usual short form: "9600 8N1" (baud, data bits, parity N/O/E/M/S or "?" when
// the port keeps its own, stop bits).
QString serialLineText(const SerialLine &line);
