#!/usr/bin/python3
"""Writes the cloud sheet of the same 128 made-up variables as export_bench.cpp with openpyxl, for a
whole-process time to set beside cloudcfg's writer. Usage: export_openpyxl.py OUT.xlsx"""
import sys

import openpyxl

HEADER = ["变量名称", "变量单位", "数据类型", "读写类型", "启用安全配置",
          "存储方式", "采集周期", "波动上限", "波动下限", "条件表达式"]
TYPES = ["bool", "int16", "uint16", "int32", "uint32", "float32"]
UNITS = ["℃", "kPa", "", "m/s"]


def rows():
    yield HEADER
    for i in range(128):
        decimals = 2 if i % 7 == 0 else 0
        stored = i % 3 != 0
        yield [f"变量{i}", UNITS[i % 4], "float32" if decimals else TYPES[i % 6],
               "可读可写" if i % 2 else "只读", "启用" if (i // 2) % 2 else "不启用",
               "存储" if stored else "不存储", f"{1 + i % 60}分钟" if stored else "", "", "", ""]


def main():
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Sheet1"
    for r, texts in enumerate(rows(), start=1):
        for c, text in enumerate(texts, start=1):
            if text:
                sheet.cell(row=r, column=c).value = text
    workbook.save(sys.argv[1])


if __name__ == "__main__":
    main()
