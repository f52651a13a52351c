#pragma once
// The serial port of the program, over Qt Serial Port. Opened exclusively with the line parameters of its
// parameter text, no flow control, DTR and RTS raised. Read never waits: it pulls from the driver whatever
// has arrived (also while the caller slept without an event loop) and hands it out in order.
#include "SerialIo.h"
#include "Waiters.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// What the user is told when no port is named (UTF-8).
inline const char *const NoPortChosenText = "请先选择串口！";

// The parameter text that opens port with the line the window's serial boxes show: baud, data bits and
// stop bits as their texts, parity as the letter of SerialWord.
QString portParamsText(const QString &port, const QString &baudText, quint16 serialWord, const QString &dataBitsText,
                       const QString &stopBitsText);

class TYbCommDevice : public QObject, public SerialIo {
    Q_OBJECT
public:
    explicit TYbCommDevice(QObject *parent = nullptr);
    ~TYbCommDevice() override;

    // "port,baud,parity,data bits,stop bits", e.g. "COM3,9600,N,8,1" or "/dev/ttyUSB0,115200,E,7,2".
    // Parity "N", "O" or "E"; an empty parity field keeps the parity as it was. Takes effect at the next
    // opening. The port may itself hold commas: the last four fields are the line parameters.
    void setPortParams(const QString &params);
    QString PortParams() const { return m_params; }

    bool fGetActive() const override;
    // Opens (on) or closes (off) the port. Closing a closed port does nothing. A failed opening leaves the
    // port closed and returns false with the reason in *error, beginning "串行口:“<port>”- ".
    bool fSetActive(bool on, QString *error = nullptr);

    // The framing layer of the port is not used by the program and not built: every byte passes unchanged
    // whatever this says. The program keeps it off.
    bool UsePackage = false;

    void PurgeRead(bool) override;
    qint64 Write(const char *data, qint64 count) override;
    qint64 Read(char *buffer, qint64 limit) override;

    // The line parameters the next opening uses (for tests and messages).
    QString portName() const { return m_portName; }
    qint32 baudRate() const { return m_baud; }
    QSerialPort::Parity parity() const { return m_parity; }
    QSerialPort::DataBits dataBits() const { return m_dataBits; }
    QSerialPort::StopBits stopBits() const { return m_stopBits; }

signals:
    // The open port went away (adapter unplugged, device gone); the port has been closed.
    void portLost(const QString &reason);

private:
    void pump();
    void onError(QSerialPort::SerialPortError error);
    void closeLost();
    QString openErrorText() const;

    QSerialPort *m_port;
    QString m_params;
    QString m_portName;
    qint32 m_baud = 115200;
    QSerialPort::Parity m_parity = QSerialPort::NoParity;
    QSerialPort::DataBits m_dataBits = QSerialPort::Data8;
    QSerialPort::StopBits m_stopBits = QSerialPort::OneStop;
    QString m_paramsProblem; // why the parameter text cannot be used, empty when it can
    bool m_opening = false;
    bool m_lost = false;
};
