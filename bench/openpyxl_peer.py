#!/usr/bin/python3
"""What a user might write instead of the program: read the input workbook with openpyxl in
read-only mode, score every patient by the same six measures, judge each against the population
median and write the scores as CSV (to the null device when measuring).

Usage: openpyxl_peer.py IN.xlsx [OUT.csv]

Plain Python on Debian's openpyxl, as such a script would be. The rules follow the program's: the
patient list ends at the first blank ID, a series at the first value that is empty, 0 or not a
number; the offset measure leaves out 3 values; a measure without a result is nan; the centres are
the medians over the patients that have a number.
"""

import csv
import math
import os
import sys

import openpyxl

OFFSET = 3
NAN = float("nan")


def as_number(value):
    if value is None or isinstance(value, bool):
        return 0.0
    if isinstance(value, (int, float)):
        return float(value)
    try:
        return float(str(value).strip())
    except ValueError:
        return 0.0


def median_of_sorted(values):
    m = len(values)
    if m % 2 == 1:
        return values[(m - 1) // 2]
    return (values[m // 2 - 1] + values[m // 2]) * 0.5


def median_difference(y):
    if len(y) < 2:
        return NAN
    return median_of_sorted(sorted(b - a for a, b in zip(y, y[1:])))


def linear_least_squares(y):
    n = len(y)
    if n < 2:
        return NAN
    mean_x = (n - 1) / 2.0
    mean_y = sum(y) / n
    sxy = 0.0
    sxx = 0.0
    for i, v in enumerate(y):
        dx = i - mean_x
        sxy += dx * (v - mean_y)
        sxx += dx * dx
    return sxy / sxx


def exponential_fit(y):
    """k of y = C*e^(k*x), least squares on ln y weighted by y: the 2x2 weighted normal equations."""
    if len(y) < 2:
        return NAN
    s0 = s1 = s2 = t0 = t1 = 0.0
    for i, v in enumerate(y):
        if not v > 0.0:
            return NAN
        w = v * math.log(v)
        s0 += v
        s1 += i * v
        s2 += i * i * v
        t0 += w
        t1 += i * w
    det = s0 * s2 - s1 * s1
    if det == 0.0:
        return NAN
    return (s0 * t1 - s1 * t0) / det


def population_sd(values):
    n = len(values)
    if n == 0:
        return NAN
    mean = sum(values) / n
    return math.sqrt(sum((v - mean) ** 2 for v in values) / n)


def difference_sd(y, offset=OFFSET):
    n = len(y)
    skip = offset if offset < n else 0
    if n < skip + 2:
        return NAN
    rest = y[skip:]
    return population_sd([a - b for a, b in zip(rest, rest[1:])])


def interquartile_range(y):
    n = len(y)
    if n < 2:
        return NAN
    v = sorted(y)
    h = n // 2
    return median_of_sorted(v[n - h:]) - median_of_sorted(v[:h])


def centre(column):
    numbers = sorted(x for x in column if not math.isnan(x))
    return median_of_sorted(numbers) if numbers else NAN


def read_patients(path):
    workbook = openpyxl.load_workbook(path, read_only=True, data_only=True)
    sheet = workbook.active
    patients = []
    for row in sheet.iter_rows(min_row=2, values_only=True):
        ident = row[0] if row else None
        text = "" if ident is None else str(ident)
        if not text.strip():
            break
        values = []
        for cell in row[1:]:
            x = as_number(cell)
            if x == 0.0:
                break
            values.append(x)
        patients.append((text, values))
    workbook.close()
    return patients


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    target = sys.argv[2] if len(sys.argv) == 3 else os.devnull
    patients = read_patients(sys.argv[1])
    if not patients:
        print("openpyxl_peer: no patients in %s" % sys.argv[1], file=sys.stderr)
        return 1
    scores = []
    for ident, y in patients:
        scores.append((ident, (median_difference(y), linear_least_squares(y), exponential_fit(y),
                               population_sd(y), difference_sd(y), interquartile_range(y))))
    centres = [centre([s[k] for _, s in scores]) for k in range(6)]
    with open(target, "w", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(["id", "verdict", "median_difference", "linear_least_squares", "exponential_k",
                         "standard_deviation", "difference_sd_offset", "interquartile_range"])
        for ident, s in scores:
            convergence = "B" if s[0] < centres[0] else "W"
            variability = "W" if s[3] >= centres[3] else "B"
            writer.writerow([ident, convergence + "/" + variability] + [repr(x) for x in s])
    return 0


if __name__ == "__main__":
    sys.exit(main())
