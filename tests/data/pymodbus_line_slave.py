#!/usr/bin/python3
"""A Modbus RTU slave that is not ours: pymodbus serving one station on one end of a socat pseudo-terminal
pair, deaf while the master's end is not set to the given baud rate and stop bits (the only line
settings a pseudo-terminal shows). After every write it puts the station's coils and holding registers
into STATE.json, so a test can check what arrived.

usage: pymodbus_line_slave.py SLAVE_END MASTER_END STATION BAUD STOPBITS STATE.json
"""
import json
import logging
import os
import sys
import termios

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.exceptions import NoSuchSlaveException
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer

SIZE = 200
# A request on the wrong line is not heard, not an error worth a line each.
logging.getLogger("pymodbus").setLevel(logging.CRITICAL)

slave_end, master_end, station, baud, stop_bits, state_path = sys.argv[1:7]
station, baud, two_stop = int(station), int(baud), stop_bits == "2"
speed = getattr(termios, "B%d" % baud)
# Held open from before the master opens it: its settings are the tty's, whoever set them.
master_fd = os.open(master_end, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)


def master_on_line():
    attrs = termios.tcgetattr(master_fd)
    return attrs[5] == speed and bool(attrs[2] & termios.CSTOPB) == two_stop


class DumpingBlock(ModbusSequentialDataBlock):
    """Holding registers or coils from address 0; every write is put into STATE.json."""

    def setValues(self, address, values):
        super().setValues(address, values)
        dump()


coils = DumpingBlock(0, [0] * SIZE)
holding = DumpingBlock(0, [0] * SIZE)
unit = ModbusSlaveContext(co=coils, hr=holding, di=ModbusSequentialDataBlock(0, [0] * SIZE),
                          ir=ModbusSequentialDataBlock(0, [0] * SIZE), zero_mode=True)


def dump():
    state = {"coils": [int(v) for v in coils.getValues(0, SIZE)], "holding": holding.getValues(0, SIZE)}
    with open(state_path + ".tmp", "w") as f:
        json.dump(state, f)
    os.replace(state_path + ".tmp", state_path)


class LineContext(ModbusServerContext):
    def __getitem__(self, unit_id):
        if unit_id != station or not master_on_line():
            raise NoSuchSlaveException("not on this line")
        return unit


dump()
StartSerialServer(context=LineContext(slaves={station: unit}, single=False), framer=ModbusRtuFramer,
                  port=slave_end, baudrate=baud, stopbits=2 if two_stop else 1, ignore_missing_slaves=True,
                  timeout=0.005)
