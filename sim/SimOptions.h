#pragma once
// cloudcfg-sim's command line: what it takes, its help text, and the values it gives.
#include "Gateway.h"
#include "LineCheck.h"
#include "ModbusSlave.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

struct SimOptions {
    std::optional<QString> linkPath; // --link
    std::optional<QString> logPath;  // --log
    GatewayOptions gateway;
    int latencyMs = 0;                    // before each reply
    bool byteByByte = false;              // replies one byte at a time
    int byteGapMs = 5;                    // between those bytes
    int leadingNuls = 0;                  // zero bytes before each reply
    std::optional<QString> modbusMapPath; // --modbus: serve as a Modbus RTU slave instead of a gateway
    ModbusSlaveOptions modbus;            // --pace, --serial, --corrupt-answers; the answer time is --latency
    int unplugAfterLines = 0;             // --unplug-after-lines: taken away once that many lines came
    std::optional<LineCheck> strictLine;  // --strict-line: deaf unless the client is on --serial's line
};

// Reads the command line (--help prints the help and ends the program). On a bad value prints why on
// standard error and returns false: the simulator then ends with status 2.
bool parseSimOptions(const QCoreApplication &app, SimOptions &options);
