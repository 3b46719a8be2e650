#!/usr/bin/env python3
"""Reads the data analysis workbook of tst_largeworkbook with openpyxl in read-only mode.

Usage: check_large.py ANALYSIS.xlsx PATIENTS
The patients are those of tst_largeworkbook.cpp: patient k (from 0) has the ID "P" and k + 1 in
seven digits, quadrant 1 to 4 under every combination by k (odd/even, multiple of 3 or not).
Prints every mismatch and exits 1 when there is one.
"""
import sys

import openpyxl

failures = []


def expect(what, actual, expected):
    if isinstance(expected, float) and isinstance(actual, (int, float)):
        same = abs(actual - expected) <= 1e-12
    else:
        same = actual == expected
    if not same:
        failures.append(f"{what}: expected {expected!r}, got {actual!r}")


def quadrant(k):
    better_convergence = k % 2 == 0
    better_variability = k % 3 == 0
    return {(False, False): 1, (True, False): 2, (True, True): 3, (False, True): 4}[
        (better_convergence, better_variability)]


path, patients = sys.argv[1], int(sys.argv[2])
book = openpyxl.load_workbook(path, read_only=True)
names = (["Median"] + [f"Compare {k}" for k in range(1, 10)] + ["AnovaMedian", "Convergence&Variability"]
         + [f"Covergence compare {k}" for k in range(1, 4)] + ["ConvAnova"]
         + [f"Variability compare {k}" for k in range(1, 4)] + ["VarAnova", "IdealCompare"])
expect("sheet names", book.sheetnames, names)

# The whole "Median" sheet, row by row: every patient in place.
rows = 0
for index, row in enumerate(book["Median"].iter_rows(values_only=True), start=1):
    rows = index
    if index == 1:
        expect("Median A1", row[0], "Patient ID")
    elif index - 2 < patients:
        k = index - 2
        if row[0] != f"P{k + 1:07d}" or list(row[1:10]) != [quadrant(k)] * 9:
            expect(f"Median row {index}", list(row[:10]), [f"P{k + 1:07d}"] + [quadrant(k)] * 9)
    if index == 5:
        expect("Median L5", row[11], "Information")
expect("Median rows", rows, patients + 1)

first = next(book["AnovaMedian"].iter_rows(min_row=1, max_row=1, values_only=True))
expect("AnovaMedian columns", len(first), 216)
expect("AnovaMedian last header", first[215], "C*e^(k*x) + Difference standard Deviation + offset 3")

last = None
for row in book["IdealCompare"].iter_rows(values_only=True):
    last = row
k = patients - 1
expect("IdealCompare last ID", last[0], f"P{k + 1:07d}")
expect("IdealCompare last fraction", last[11], 1.0 if (k % 5 != 0 and k % 4 + 1 == quadrant(k)) else 0.0)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
