#pragma once
// The serve loop of the Modbus slave: what the master sends goes to the slave, its answers go out when due
// (to the microsecond), its warnings to standard error, until SIGTERM or SIGINT.
#include "LineCheck.h"

class ByteLog;
class ModbusSlave;
class PseudoTerminal;

// With lineCheck, what comes while the client's end is set to another line is not heard (only logged).
void serveModbus(const PseudoTerminal &terminal, ModbusSlave &slave, ByteLog &log,
                 const std::optional<LineCheck> &lineCheck = std::nullopt);
