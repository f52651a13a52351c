#!/usr/bin/python3
"""Reads a workbook with openpyxl, independently of the writer, and prints it as JSON for the tests:
{"sheets": [...], "max_row": n, "max_column": n, "rows": [[cell, ...], ...], "widths": {"A": w, ...}} for
the first sheet, where a cell is null when it holds nothing and [value, openpyxl data_type] otherwise, and
widths holds the columns given a width."""
import json
import sys

import openpyxl


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    sheet = workbook.worksheets[0]
    rows = []
    for row in sheet.iter_rows(min_row=1, max_row=sheet.max_row, max_col=sheet.max_column):
        rows.append([None if cell.value is None else [cell.value, cell.data_type] for cell in row])
    widths = {letter: dim.width for letter, dim in sheet.column_dimensions.items() if dim.customWidth}
    json.dump({"sheets": workbook.sheetnames, "max_row": sheet.max_row, "max_column": sheet.max_column,
               "rows": rows, "widths": widths}, sys.stdout, default=str)


if __name__ == "__main__":
    main()
