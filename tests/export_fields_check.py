#!/usr/bin/env python3
"""Reads staff_export's CSV with Python's csv module and checks that it holds the rows wanted,
field by field.

  export_fields_check.py CSV WANTED

CSV is the export (UTF-8, a byte order mark allowed); WANTED is JSON: the rows after the
header, each a list of the eight fields. Exit status 0 when they agree.
"""

import csv
import json
import sys

HEADER = ["职工号", "姓名", "性别", "年龄", "学历", "工资", "地址", "号码"]


def main(csv_path, wanted_path):
    with open(csv_path, newline="", encoding="utf-8-sig") as f:
        exported = list(csv.reader(f, strict=True))
    with open(wanted_path, encoding="utf-8") as f:
        wanted = json.load(f)
    if not exported or exported[0] != HEADER:
        sys.exit("header row: %r" % (exported[:1],))
    rows = exported[1:]
    for k, (row, fields) in enumerate(zip(rows, wanted)):
        if row != fields:
            sys.exit("row %d: exported %r, wanted %r" % (k + 1, row, fields))
    if len(rows) != len(wanted):
        sys.exit("%d rows exported, %d wanted" % (len(rows), len(wanted)))
    print("%d rows as wanted" % len(rows))


if __name__ == "__main__":
    main(*sys.argv[1:])
