#!/usr/bin/python3
"""Counts the text and number cells of every sheet of each workbook given, and with two workbooks
says where they differ: the check that the bare reference writer writes what the program writes.

Usage: count_cells.py A.xlsx [B.xlsx]
Exit status 1 when two workbooks differ in their sheets or counts.
"""

import sys

import openpyxl


def counts(path):
    workbook = openpyxl.load_workbook(path, read_only=True, data_only=True)
    result = []
    for sheet in workbook.worksheets:
        texts = numbers = 0
        for row in sheet.iter_rows(values_only=True):
            for value in row:
                if value is None:
                    continue
                if isinstance(value, str):
                    texts += 1
                else:
                    numbers += 1
        result.append((sheet.title, texts, numbers))
    workbook.close()
    return result


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    tables = [counts(path) for path in sys.argv[1:]]
    if len(tables) == 1:
        for title, texts, numbers in tables[0]:
            print("%-28s %10d texts %12d numbers" % (title, texts, numbers))
        return 0
    a, b = tables
    differ = False
    names = [t for t, _, _ in a] + [t for t, _, _ in b if t not in {x for x, _, _ in a}]
    byname = [dict((t, (x, y)) for t, x, y in table) for table in tables]
    for title in names:
        left = byname[0].get(title)
        right = byname[1].get(title)
        mark = "" if left == right else "  <- differs"
        differ = differ or bool(mark)
        print("%-28s %-24s %-24s%s" % (title, "%s texts %s numbers" % left if left else "missing",
                                       "%s texts %s numbers" % right if right else "missing", mark))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
