#!/usr/bin/python3
"""openpyxl's side of bench/variables_bench.py, as a whole Python process.
  variables_openpyxl.py read IN.xlsx          reads the first sheet's cells as texts (what an import needs)
  variables_openpyxl.py write IN.csv OUT.xlsx writes the rows of the CSV (cloudcfg's own export of the same
                                              table) as cloudcfg writes the workbook: texts, the station and
                                              the decimals as numbers, each column as wide as its caption"""
import csv
import re
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def read(path):
    workbook = openpyxl.load_workbook(path)
    sheet = workbook.worksheets[0]
    rows = [["" if v is None else str(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    return len(rows)


# The columns cloudcfg writes as numbers when they hold a plain whole number: the station and the decimals.
NUMBER_COLUMNS = (1, 4)
WHOLE_NUMBER = re.compile(r"-?[0-9]{1,9}")


def stored_width(caption):
    """The column width cloudcfg gives a caption (two units for a CJK character, at least 8, plus 2), as the
    file stores it: in characters of 7 pixels with 5 pixels of padding, as Excel and libxlsxwriter keep it."""
    characters = max(sum(2 if ord(ch) >= 0x2E80 else 1 for ch in caption), 8) + 2
    return (int(characters * 7 + 0.5) + 5) / 7


def write(csv_path, out):
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f))
    workbook = openpyxl.Workbook()
    sheet = workbook.active
    sheet.title = "Sheet1"
    for c, caption in enumerate(rows[0] if rows else [], start=1):
        sheet.column_dimensions[get_column_letter(c)].width = stored_width(caption)
    for r, texts in enumerate(rows, start=1):
        for c, text in enumerate(texts, start=1):
            if not text:
                continue
            number = r > 1 and c in NUMBER_COLUMNS and WHOLE_NUMBER.fullmatch(text)
            sheet.cell(row=r, column=c).value = int(text) if number else text
    workbook.save(out)


def main():
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])


if __name__ == "__main__":
    main()
