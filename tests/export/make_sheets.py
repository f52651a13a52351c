#!/usr/bin/python3
"""Makes the spreadsheet fixtures of the reader tests in OUTDIR: workbooks written by openpyxl (an
independent writer), small hand-made packages for what openpyxl does not write (inline strings, rich text,
cells without references, a document type definition), and archives that are damaged, unpack too large or
hold no workbook. Usage: make_sheets.py OUTDIR"""
import os
import sys
import zipfile

import openpyxl

HEADER = ["站地址", "本地数据类型", "变量地址", "小数位数", "32位寄存器顺序", "变量名称",
          "变量单位", "读写类型", "启用安全配置", "存储方式", "采集周期"]


def openpyxl_books(out):
    # The list's order, numbers stored as numbers (1.0 is station 1), dialog item texts, a gap row.
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.append(HEADER)
    sheet.append([1.0, "有符号16位整数", "4X (D)100", 2, "NULL", "Temp1", "℃", "读写", "不启用", "存储", 5])
    sheet.append([])
    sheet.append([255, "10进制浮点数", "3X(D)65535", "4位小数", "低位前高位后", "Flow", "米/秒", "只读", "启用",
                  "不存储", None])
    book.create_sheet("Second").append(["not", "read"])
    book.save(os.path.join(out, "numbers.xlsx"))

    # Columns in another order, an extra column, a gap column, the header not in row 1.
    book = openpyxl.Workbook()
    sheet = book.active
    order = [5, 0, 10, 2, 1, 3, 4, 6, 7, 8, 9]
    sheet.cell(row=3, column=1, value="备注")
    for i, k in enumerate(order):
        sheet.cell(row=3, column=i + 3, value=HEADER[k])
    row = {0: 7, 1: "位变量", 2: "0X (M)12", 3: "无小数", 4: "高位前低位后", 5: "Pump", 6: "", 7: "读写",
           8: "不启用", 9: "不存储", 10: "10分钟"}
    sheet.cell(row=5, column=1, value="a note")
    for i, k in enumerate(order):
        if row[k] != "":
            sheet.cell(row=5, column=i + 3, value=row[k])
    book.save(os.path.join(out, "reordered.xlsx"))


PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
 Target="xl/workbook.xml"/></Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"
 xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Data" sheetId="7" r:id="rId3"/><sheet name="Other" sheetId="1" r:id="rId1"/></sheets></workbook>"""
WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"
 Target="worksheets/other.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"
 Target="/xl/worksheets/data.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"
 Target="strings.xml"/></Relationships>"""
STRINGS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2">
<si><t>plain</t></si>
<si><r><rPr><b/></rPr><t>Rich</t></r><r><t xml:space="preserve"> text</t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>
</sst>"""
SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c><c r="D1" t="inlineStr"><is><t>inline</t></is></c></row>
<row r="2"><c r="B2"><v>1.0</v></c><c r="C2"><v>2.5</v></c><c r="E2" t="b"><v>1</v></c><c t="b"><v>0</v></c></row>
<row r="5"><c r="A5" t="inlineStr"><is><r><t>in</t></r><r><t>line</t></r></is></c><c><f>1+1</f><v>2</v></c><c t="str"><f>"x"</f><v>x</v></c></row>
<row><c r="AA6" t="s"><v>0</v></c></row>
<row r="7"><c r="A7" t="inlineStr"><is><t>a_x000D__x000A_b_x005F_x0041_</t></is></c><c r="B7" t="e"><v>#N/A</v></c><c r="C7"><v>-7</v></c><c r="D7"><v>100000000000000000000</v></c></row>
</sheetData></worksheet>"""
OTHER = """<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>wrong sheet</t></is></c></row></sheetData></worksheet>"""


def package(path, parts, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", compression) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def hand_made(out):
    parts = {"_rels/.rels": PACKAGE_RELS, "xl/workbook.xml": WORKBOOK, "xl/_rels/workbook.xml.rels": WORKBOOK_RELS,
             "xl/strings.xml": STRINGS, "xl/worksheets/data.xml": SHEET, "xl/worksheets/other.xml": OTHER}
    package(os.path.join(out, "handmade.xlsx"), parts)
    dtd = dict(parts)
    dtd["xl/worksheets/data.xml"] = SHEET.replace(
        "<worksheet", '<!DOCTYPE worksheet [<!ENTITY a "aaaaaaaaaa">]><worksheet', 1)
    package(os.path.join(out, "dtd.xlsx"), dtd)
    broken = dict(parts)
    broken["xl/worksheets/data.xml"] = SHEET.replace("</row>", "", 1)
    package(os.path.join(out, "badxml.xlsx"), broken)
    bad_index = dict(parts)
    bad_index["xl/worksheets/data.xml"] = SHEET.replace("<v>1</v></c><c r=\"D1\"", "<v>9</v></c><c r=\"D1\"", 1)
    package(os.path.join(out, "badindex.xlsx"), bad_index)
    # 40 MB of rows that deflate to little: past the reader's limit, though the file is small.
    big = dict(parts)
    big["xl/worksheets/data.xml"] = SHEET.replace(
        "<sheetData>", "<sheetData>" + '<row r="1"></row>' * (40 * 1024 * 1024 // 16), 1)
    package(os.path.join(out, "huge.xlsx"), big)
    # An archive of other things.
    package(os.path.join(out, "notworkbook.xlsx"), {"readme.txt": "hello", "docProps/app.xml": "<x/>"})
    with open(os.path.join(out, "text.xlsx"), "w") as f:
        f.write("站地址,变量名称\n1,T\n")


def damaged(out):
    with open(os.path.join(out, "numbers.xlsx"), "rb") as f:
        data = bytearray(f.read())
    with open(os.path.join(out, "truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    # The sheet's compressed bytes changed: the archive's directory is intact, the check sum is not.
    with zipfile.ZipFile(os.path.join(out, "numbers.xlsx")) as z:
        info = z.getinfo("xl/worksheets/sheet1.xml")
    start = info.header_offset + 30 + len(info.filename.encode()) + len(info.extra)
    for i in range(start + 10, start + 20):
        data[i] ^= 0x55
    with open(os.path.join(out, "corrupt.xlsx"), "wb") as f:
        f.write(data)


def lying_sizes(out):
    """numbers.xlsx with the sheet's announced unpacked size changed in both directories: smaller than the
    truth (liar_small) and far larger (liar_big). The reader counts what it unpacks and trusts neither."""
    with open(os.path.join(out, "numbers.xlsx"), "rb") as f:
        original = f.read()
    name = b"xl/worksheets/sheet1.xml"
    with zipfile.ZipFile(os.path.join(out, "numbers.xlsx")) as z:
        local = z.getinfo(name.decode()).header_offset
    central = original.rfind(b"PK\x01\x02", 0, original.rfind(name) + 1)
    for label, size in (("liar_small", 10), ("liar_big", 100 * 1024 * 1024)):
        data = bytearray(original)
        data[local + 22:local + 26] = size.to_bytes(4, "little")
        data[central + 24:central + 28] = size.to_bytes(4, "little")
        with open(os.path.join(out, label + ".xlsx"), "wb") as f:
            f.write(data)


def main():
    out = sys.argv[1]
    openpyxl_books(out)
    hand_made(out)
    damaged(out)
    lying_sizes(out)


if __name__ == "__main__":
    main()
