#pragma once
// The serial port of the program, over Qt Serial Port. Opened exclusively with a SerialLine, no flow
// control, DTR and RTS raised. Read never waits: it pulls from the driver whatever
// has arrived (also while the caller slept without an event loop) and hands it out in order.
#include "PortRegistry.h"
#include "SerialIo.h"
#include "SerialLine.h"
#include "Waiters.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// What the user is told when no port is named (UTF-8; translated where it is shown, context "SerialPortDevice").
inline const char *const NoPortChosenText = QT_TRANSLATE_NOOP("SerialPortDevice", "请先选择串口！");

class SerialPortDevice : public QObject, public SerialIo {
    Q_OBJECT
public:
    explicit SerialPortDevice(QObject *parent = nullptr);
    ~SerialPortDevice() override;

    bool isOpen() const override;
    // What the port is opened for; a port that another part of the program holds is refused naming it.
    void setUse(PortUse use) { m_use = use; }
    // Opens the port with line, claimed from the PortRegistry for this device's use; an open port stays open
    // as it is. A failed opening leaves the port closed and returns false with the reason in *error, beginning
    // "串行口:“<port>”- ", or the registry's refusal when this program holds the port elsewhere.
    bool open(const SerialLine &line, QString *error = nullptr);
    // Closing a closed port does nothing. The port is given back to the registry.
    void close();

    void discardInput() override;
    qint64 Write(const char *data, qint64 count) override;
    qint64 Read(char *buffer, qint64 limit) override;

    // The line of the last opening (its parity as the port used it).
    const SerialLine &line() const { return m_line; }

signals:
    // The open port went away (adapter unplugged, device gone); the port has been closed.
    void portLost(const QString &reason);

private:
    void pump();
    void onError(QSerialPort::SerialPortError error);
    void closeLost();

    QSerialPort *m_port;
    PortUse m_use = PortUse::Gateway;
    PortClaim m_claim;
    SerialLine m_line;
    bool m_opening = false;
    bool m_lost = false;
};
