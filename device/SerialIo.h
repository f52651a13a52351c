#pragma once
// What the AT exchange needs of a serial port, and how it waits. The real port (SerialPortDevice) and the
// tests' scripted devices implement SerialIo; the program waits for real, tests in virtual time.
#include <QtGlobal>

class TrafficLog;

class SerialIo {
public:
    virtual ~SerialIo() = default;
    // True exactly while the port is open.
    virtual bool isOpen() const = 0;
    // Drops everything received so far, in the driver and in the layer; nothing while closed.
    virtual void discardInput() = 0;
    // Queues the bytes for sending and returns at once with the count taken.
    virtual qint64 Write(const char *data, qint64 count) = 0;
    // Takes at most limit received bytes, in order, and returns their count; never waits.
    virtual qint64 Read(char *buffer, qint64 limit) = 0;

    // The log that records this port's traffic (the AT exchange writes it), or null. Not owned.
    TrafficLog *trafficLog() const { return m_trafficLog; }
    void setTrafficLog(TrafficLog *log) { m_trafficLog = log; }

private:
    TrafficLog *m_trafficLog = nullptr;
};

class Waiter {
public:
    virtual ~Waiter() = default;
    // Waits ms milliseconds.
    virtual void sleep(int ms) = 0;
};
