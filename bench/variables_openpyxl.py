#!/usr/bin/python3
"""openpyxl's side of bench/variables_bench.sh, as a whole Python process.
  variables_openpyxl.py read IN.xlsx         reads the first sheet's cells as texts (what an import needs)
  variables_openpyxl.py write IN.csv OUT.xlsx writes the rows of the CSV (cloudcfg's own export of the same
                                              table) as a workbook of text cells, as cloudcfg does"""
import csv
import sys

import openpyxl


def read(path):
    workbook = openpyxl.load_workbook(path)
    sheet = workbook.worksheets[0]
    rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    return len(rows)


def write(csv_path, out):
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Sheet1"
    for r, texts in enumerate(rows, start=1):
        for c, text in enumerate(texts, start=1):
            if text:
                sheet.cell(row=r, column=c).value = text
    workbook.save(out)


def main():
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
