#!/usr/bin/python3
"""Reads staff_export's workbook with openpyxl (Debian's python3-openpyxl, for Debian's own
/usr/bin/python3) and checks that it holds the rows of its CSV of the same file, cell by cell,
each cell of the type its column wants.

  export_xlsx_check.py XLSX CSV

CSV is the export of the same file as CSV (UTF-8), written with --no-formula-guard so that
its texts are as typed. Exit status 0 when the two agree:
- one sheet, 职工, its first row frozen: the header, bold, as the CSV's;
- then one row for each row of the CSV: staff number, age and telephone integers, the wage a
  number shown with six decimals (format 0.000000) whose value is the CSV's, every text a text
  cell (type s, never a formula) holding the CSV's text, an empty text an empty cell;
- each column at least as wide as its widest text, a Chinese character counting two.
"""

import csv
import sys

import openpyxl

HEADER = ["职工号", "姓名", "性别", "年龄", "学历", "工资", "地址", "号码"]
INTEGERS, WAGE, TEXTS = (0, 3, 7), 5, (1, 2, 4, 6)


def fail(what):
    sys.exit(what)


def check_cell(k, col, cell, field):
    where = "row %d column %d (%s)" % (k, col + 1, HEADER[col])
    if col in INTEGERS:
        if cell.data_type != "n" or type(cell.value) is not int or str(cell.value) != field:
            fail("%s: %r of type %s, CSV %r" % (where, cell.value, cell.data_type, field))
    elif col == WAGE:
        if cell.data_type != "n" or type(cell.value) not in (int, float):
            fail("%s: %r of type %s, not a number" % (where, cell.value, cell.data_type))
        if cell.number_format != "0.000000":
            fail("%s: number format %r" % (where, cell.number_format))
        if "%.6f" % cell.value != field:
            fail("%s: %r shows as %s, CSV %r" % (where, cell.value, "%.6f" % cell.value, field))
    elif field == "":
        if cell.value is not None:
            fail("%s: %r where the text is empty" % (where, cell.value))
    elif cell.data_type != "s" or cell.value != field:
        fail("%s: %r of type %s, CSV %r" % (where, cell.value, cell.data_type, field))


def columns_of(text):
    return sum(1 if ord(c) < 0x80 else 2 for c in text)


def main(xlsx_path, csv_path):
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, strict=True))
    if not rows or rows[0] != HEADER:
        fail("the CSV's header: %r" % (rows[:1],))
    book = openpyxl.load_workbook(xlsx_path)
    if book.sheetnames != ["职工"]:
        fail("sheets: %r" % book.sheetnames)
    sheet = book["职工"]
    if sheet.freeze_panes != "A2":
        fail("frozen at %r, not below the header" % sheet.freeze_panes)
    got = list(sheet.iter_rows())
    if len(got) != len(rows):
        fail("%d rows in the workbook, %d in the CSV" % (len(got), len(rows)))
    header = got[0]
    if len(header) != 8 or [c.value for c in header] != HEADER:
        fail("header: %r" % [c.value for c in header])
    if not all(c.data_type == "s" and c.font.b for c in header):
        fail("the header is not bold text")
    for k, (cells, fields) in enumerate(zip(got[1:], rows[1:]), start=1):
        if len(cells) != 8 or len(fields) != 8:
            fail("row %d: %d cells, %d fields" % (k, len(cells), len(fields)))
        for col, (cell, field) in enumerate(zip(cells, fields)):
            check_cell(k, col, cell, field)
    for col in range(8):
        letter = openpyxl.utils.get_column_letter(col + 1)
        width = sheet.column_dimensions[letter].width
        widest = max(columns_of(r[col]) for r in rows)
        if width is None or width < widest:
            fail("column %s is %r wide for a text of %d" % (letter, width, widest))
    print("%d rows agree" % (len(rows) - 1))


if __name__ == "__main__":
    main(*sys.argv[1:])
