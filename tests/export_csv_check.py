#!/usr/bin/env python3
"""Reads staff_export's CSV with Python's csv module and checks that it holds the fields of
staff_v3's listing of the same file, row by row.

  export_csv_check.py CSV ROWS

CSV is the export (UTF-8, a byte order mark allowed); ROWS is the listing's rows alone, GBK,
each field left-aligned in its column. Exit status 0 when they agree.
"""

import csv
import sys

HEADER = ["职工号", "姓名", "性别", "年龄", "学历", "工资", "地址", "号码"]
WIDTHS = [16, 16, 10, 10, 30, 15, 30, 15]


def listing_fields(line):
    """The eight fields of a listing row, cut at the columns. A value as wide as its column
    would run into the next one, so the test's records must leave a space in each."""
    fields, at = [], 0
    for width in WIDTHS:
        column = line[at:at + width]
        if len(column) == width and not column.endswith(b" "):
            sys.exit("a value fills its column, the cut is ambiguous: %r" % line)
        fields.append(column.rstrip(b" ").decode("gbk"))
        at += width
    return fields


def main(csv_path, rows_path):
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        exported = list(csv.reader(f, strict=True))
    with open(rows_path, "rb") as f:
        listed = [listing_fields(line) for line in f.read().split(b"\n")[:-1]]
    if not exported or exported[0] != HEADER:
        sys.exit("header row: %r" % (exported[:1],))
    rows = exported[1:]
    if len(rows) != len(listed):
        sys.exit("%d rows exported, %d listed" % (len(rows), len(listed)))
    for k, (row, fields) in enumerate(zip(rows, listed)):
        if row != fields:
            sys.exit("row %d: exported %r, listed %r" % (k + 1, row, fields))
    print("%d rows agree" % len(rows))


if __name__ == "__main__":
    main(*sys.argv[1:])
