#pragma once
// The serve loop of the Modbus slave: what the master sends goes to the slave, its answers go out when due
// (to the microsecond), its warnings to standard error, until SIGTERM or SIGINT.
class ByteLog;
class ModbusSlave;
class PseudoTerminal;

void serveModbus(const PseudoTerminal &terminal, ModbusSlave &slave, ByteLog &log);
