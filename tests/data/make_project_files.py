#!/usr/bin/env python3
"""Writes the hand-made project files used by the tests, straight from the byte tables of the format.

Layout: u16 SerialWord, u16 UploadPeriod, u16 ReplyWait, u16 CommandInterval, u16 CloudProtocol,
then the selected protocol's block (MQTT 670, TCP 271, cloud 260 bytes, none for other values),
u16 Count and Count records of 58 bytes. Little-endian. Text fields are GBK, NUL-terminated inside
their width; the bytes after the terminator carry no meaning and are filled with junk here on purpose,
so the tests see that they survive a round trip.

Run from this folder: python3 make_project_files.py
"""
import struct


def text(value, width, junk=b""):
    """A text field: GBK bytes, the terminator, then junk, zero-padded to width."""
    raw = value.encode("gbk") + b"\0" + junk
    assert len(raw) <= width, (value, width)
    return raw + b"\0" * (width - len(raw))


def settings(serial_word, upload, reply_wait, interval, protocol):
    return struct.pack("<5H", serial_word, upload, reply_wait, interval, protocol)  # offsets 0, 2, 4, 6, 8


def serial_word(baud_code, data_bits_index, parity_index, stop_bits_index):
    # bits 0-1 stop, 2-3 parity, 4-5 data bits, 6-9 zero, 10-15 BaudCode
    return (baud_code << 10) | (data_bits_index << 4) | (parity_index << 2) | stop_bits_index


def mqtt_block(hart_step, addr, port, user, psw, get_mes, send_mes, client_id, get_mes_req, junk=b""):
    b = (text(hart_step, 10) + text(addr, 50) + text(port, 10, junk) + text(user, 100) + text(psw, 100)
         + text(get_mes, 100) + text(send_mes, 100) + text(client_id, 100) + text(get_mes_req, 100, junk))
    assert len(b) == 670
    return b


def tcp_block(hart, hart_step, addr, port, reg_enabled, reg_pag, junk=b""):
    # Hart 0/100, HartStep 100/10, Addr 110/50, Port 160/10, RegEnabled 170/1, REGPag 171/100
    b = (text(hart, 100) + text(hart_step, 10) + text(addr, 50) + text(port, 10) + bytes([reg_enabled])
         + text(reg_pag, 100, junk))
    assert len(b) == 271
    return b


def cloud_block(addr, port, device_id, psw):
    # Addr 0/50, Port 50/10, DeviceID 60/100, Psw 160/100
    b = text(addr, 50) + text(port, 10) + text(device_id, 100) + text(psw, 100)
    assert len(b) == 260
    return b


def record(address, reg_type, data_type, station, decimals, word_order, name, read_write, safe, store, unit,
           period, junk=b""):
    packed_word = reg_type | (data_type << 3) | (station << 6)  # bits 0-2, 3-5, 6-13; 14-15 spare
    packed_byte = decimals | (word_order << 4)                  # bits 0-3, bit 4; 5-7 spare
    r = (struct.pack("<HHB", address, packed_word, packed_byte)  # offsets 0, 2, 4
         + text(name, 20, junk)                                   # offset 5
         + bytes([read_write, safe, store])                       # offsets 25, 26, 27
         + text(unit, 20, junk)                                   # offset 28
         + text(period, 10, junk))                                # offset 48
    assert len(r) == 58
    return r


def project(head, block, records):
    return head + block + struct.pack("<H", len(records)) + b"".join(records)


JUNK = b"\xAA\x55j"

files = {
    # An empty MQTT project: 10 + 670 + 2 = 682 bytes. 9600 8 N 1 (0x0810), upload 60, wait 100, interval 200.
    "mqtt_empty.cloudv2": project(
        settings(serial_word(2, 1, 0, 0), 60, 100, 200, 0),
        mqtt_block("120", "10.0.0.7", "1883", "gateway", "s3cret", "dev/sub", "dev/pub", "客户1", "ack", JUNK),
        []),
    # Three variables over TCP: 10 + 271 + 2 + 3 * 58 = 457 bytes. 115200 8 E 2 (0x2419), upload 3000,
    # wait 300 and interval 500 (not twice the wait); registration not allowed but packet "1234" stored.
    "tcp_three.cloudv2": project(
        settings(serial_word(9, 1, 2, 1), 3000, 300, 500, 1),
        tcp_block("heart", "60", "192.168.10.20", "502", 0, "1234", JUNK),
        [
            record(100, 3, 5, 1, 2, 1, "温度", 1, 0, 1, "℃", "5"),
            record(0, 0, 0, 255, 0, 0, "pump", 0, 1, 0, "", "", JUNK),
            record(65535, 2, 4, 17, 4, 0, "flow_total", 1, 1, 1, "m3/h", "12345678"),
        ]),
    # One variable over the configuration cloud: 10 + 260 + 2 + 58 = 330 bytes. 38400 7 O 1 (0x1404),
    # upload 120, wait 1000, interval 2000; registration packet allowed.
    "cloud_one.cloudv2": project(
        settings(serial_word(5, 0, 1, 0), 120, 1000, 2000, 2),
        cloud_block("cloud.example.cn", "8883", "DTU0001", "k3y"),
        [record(40001, 3, 1, 3, 1, 0, "压力", 0, 0, 0, "kPa", "10")]),
    # A protocol value that selects no block: 10 + 0 + 2 + 58 = 70 bytes.
    "no_block.cloudv2": project(
        settings(serial_word(4, 1, 0, 0), 10, 200, 400, 7),
        b"",
        [record(7, 1, 0, 2, 0, 0, "x1", 0, 0, 0, "", "")]),
}

if __name__ == "__main__":
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)
        print(name, len(data))
