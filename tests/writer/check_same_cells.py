#!/usr/bin/env python3
"""Reads two workbooks with openpyxl and compares them sheet by sheet, cell by cell.

Usage: check_same_cells.py A.xlsx B.xlsx
Prints the first differences and exits 1 when there is one (or when a workbook holds no cells).
"""
import sys

import openpyxl


def cells(path):
    book = openpyxl.load_workbook(path, read_only=True)
    sheets = {}
    for sheet in book.worksheets:
        sheets[sheet.title] = [tuple(row) for row in sheet.iter_rows(values_only=True)]
    book.close()
    return sheets


def main():
    a, b = sys.argv[1], sys.argv[2]
    first, second = cells(a), cells(b)
    failures = []
    if list(first) != list(second):
        failures.append(f"sheets differ: {list(first)} against {list(second)}")
    if not any(rows for rows in first.values()):
        failures.append(f"{a} holds no cells")
    for name, rows in first.items():
        other = second.get(name, [])
        if len(rows) != len(other):
            failures.append(f"{name}: {len(rows)} rows against {len(other)}")
        for number, (left, right) in enumerate(zip(rows, other), start=1):
            if left != right:
                failures.append(f"{name}, row {number}: {left!r} against {right!r}")
                break
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
