#!/usr/bin/python3
"""A Modbus RTU slave nobody here wrote: pymodbus serving the registers of a map (the format of
cloudcfg-sim --modbus) on one end of a socat pseudo-terminal pair; the master opens LINK.

Usage: pymodbus_slave.py MAP.json LINK [--corrupt-answers N]

With --corrupt-answers, the first N answers reach the master with their last byte changed (a CRC
error), through a relay between the pair and LINK. Prints "ready" when serving; ends on SIGTERM.
"""
import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

from pymodbus.datastore import ModbusServerContext, ModbusSlaveContext, ModbusSparseDataBlock
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer


def context_of(path):
    with open(path, encoding="utf-8") as f:
        stations = json.load(f)
    slaves = {}
    for station, areas in stations.items():
        blocks = {}
        for area, key in (("0X", "co"), ("1X", "di"), ("3X", "ir"), ("4X", "hr")):
            values = {int(a): int(v) for a, v in areas.get(area, {}).items()}
            # An empty sparse block would answer everything; one far-away cell keeps it strict.
            blocks[key] = ModbusSparseDataBlock(values or {65535: 0})
        slaves[int(station)] = ModbusSlaveContext(zero_mode=True, **blocks)
    return ModbusServerContext(slaves=slaves, single=False)


def wait_for(path):
    for _ in range(200):
        if os.path.exists(path):
            return
        time.sleep(0.02)
    sys.exit(f"socat made no {path}")


def relay(master_fd, slave_side, corrupt):
    """Bytes both ways between the master's terminal and the slave's; the first `corrupt` answers
    (a burst followed by 3 ms of silence) get their last byte changed."""
    pending = b""
    while True:
        ready, _, _ = select.select([master_fd, slave_side], [], [], 0.003 if pending else None)
        if master_fd in ready:
            os.write(slave_side, os.read(master_fd, 4096))
        if slave_side in ready:
            pending += os.read(slave_side, 4096)
        elif pending:
            if corrupt > 0:
                corrupt -= 1
                pending = pending[:-1] + bytes([pending[-1] ^ 0x5A])
            os.write(master_fd, pending)
            pending = b""


def announce_when_open(path):
    """Prints "ready" once pymodbus has the terminal open: a request before that would be lost."""
    device = os.path.realpath(path)
    for _ in range(1000):
        for fd in os.listdir("/proc/self/fd"):
            try:
                if os.readlink(f"/proc/self/fd/{fd}") == device:
                    time.sleep(0.1)  # its reader is started right after the open
                    print("ready", flush=True)
                    return
            except OSError:
                pass
        time.sleep(0.01)
    sys.exit("pymodbus did not open the terminal")


def main():
    args = sys.argv[1:]
    corrupt = 0
    if "--corrupt-answers" in args:
        i = args.index("--corrupt-answers")
        corrupt = int(args[i + 1])
        del args[i : i + 2]
    map_path, link = args
    folder = tempfile.mkdtemp()
    slave_end = os.path.join(folder, "slave")
    other_end = link if corrupt == 0 else os.path.join(folder, "relay")
    socat = subprocess.Popen(
        ["socat", f"pty,raw,echo=0,link={slave_end}", f"pty,raw,echo=0,link={other_end}"]
    )
    signal.signal(signal.SIGTERM, lambda *_: (socat.terminate(), os._exit(0)))
    wait_for(slave_end)
    wait_for(other_end)
    if corrupt:
        master_fd, slave_fd = os.openpty()
        os.symlink(os.ttyname(slave_fd), link)
        relay_fd = os.open(other_end, os.O_RDWR | os.O_NOCTTY)
        import tty

        tty.setraw(relay_fd)
        tty.setraw(slave_fd)
        threading.Thread(target=relay, args=(master_fd, relay_fd, corrupt), daemon=True).start()
    threading.Thread(target=announce_when_open, args=(slave_end,), daemon=True).start()
    StartSerialServer(
        context=context_of(map_path),
        framer=ModbusRtuFramer,
        port=slave_end,
        baudrate=9600,
        ignore_missing_slaves=True,
    )


if __name__ == "__main__":
    main()
