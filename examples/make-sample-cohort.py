#!/usr/bin/env python3
"""Writes sample-cohort.xlsx: a small synthetic cohort of 40 patients to try the program on.

Every patient is made up. Each has an ID (P001 to P040) and a series of HbA1c values in mmol/mol,
one per visit, 1 to 20 visits long. The series follow a few typical courses, each with its own
scatter: falling towards target after a change of treatment, steady near target, steady but high,
slowly rising, and erratic; a few patients have a single measurement, for which most measures have
no result.

The random numbers come from a fixed seed and the zip entries get a fixed date, so running the
script again writes the same file, byte for byte.

    python3 examples/make-sample-cohort.py [OUTPUT.xlsx]

Needs python3 with openpyxl (Debian: python3-openpyxl; use /usr/bin/python3 if another python3
comes first in PATH). Without an argument it writes sample-cohort.xlsx beside this script.
"""

import datetime
import io
import math
import os
import random
import sys
import zipfile

import openpyxl

SEED = 20261218
PATIENTS = 40
LONGEST = 20
FIXED_TIME = datetime.datetime(2026, 1, 1, 0, 0, 0)

# Whole mmol/mol, as laboratories report IFCC values, kept within what is seen in practice.
LOWEST, HIGHEST = 30, 130


def clamp(value):
    return max(LOWEST, min(HIGHEST, int(round(value))))


def falling(rng, n):
    """Starts high and approaches a target after a change of treatment."""
    start = rng.uniform(70, 100)
    target = rng.uniform(48, 58)
    rate = rng.uniform(0.15, 0.5)
    scatter = rng.uniform(1.5, 4.0)
    return [target + (start - target) * math.exp(-rate * i) + rng.gauss(0, scatter) for i in range(n)]


def steady_near_target(rng, n):
    level = rng.uniform(42, 55)
    scatter = rng.uniform(1.0, 3.0)
    return [level + rng.gauss(0, scatter) for _ in range(n)]


def steady_high(rng, n):
    level = rng.uniform(62, 85)
    scatter = rng.uniform(2.0, 5.0)
    return [level + rng.gauss(0, scatter) for _ in range(n)]


def rising(rng, n):
    start = rng.uniform(48, 62)
    step = rng.uniform(0.6, 2.0)
    scatter = rng.uniform(1.5, 3.5)
    return [start + step * i + rng.gauss(0, scatter) for i in range(n)]


def erratic(rng, n):
    level = rng.uniform(58, 75)
    scatter = rng.uniform(7.0, 12.0)
    return [level + rng.gauss(0, scatter) for _ in range(n)]


COURSES = [falling, steady_near_target, steady_high, rising, erratic]


def cohort():
    rng = random.Random(SEED)
    # Series lengths: three single measurements, two pairs, the rest spread over 3 to 20 visits,
    # with every length from 1 to 20 present at least once.
    lengths = [1, 1, 1, 2, 2] + list(range(3, LONGEST + 1))
    while len(lengths) < PATIENTS:
        lengths.append(rng.randint(3, LONGEST))
    rng.shuffle(lengths)
    patients = []
    for number, n in enumerate(lengths, start=1):
        course = COURSES[(number - 1) % len(COURSES)]
        values = [clamp(v) for v in course(rng, n)]
        patients.append(("P%03d" % number, values))
    return patients


def workbook_bytes(patients):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "HbA1c"
    sheet.append(["Patient ID"] + ["Visit %d" % (i + 1) for i in range(LONGEST)])
    for patient_id, values in patients:
        sheet.append([patient_id] + values)
    sheet.column_dimensions["A"].width = 12
    book.properties.creator = "hba1c sample cohort"
    book.properties.title = "Synthetic HbA1c cohort (mmol/mol)"
    book.properties.created = FIXED_TIME
    book.properties.modified = FIXED_TIME
    buffer = io.BytesIO()
    book.save(buffer)
    return buffer.getvalue()


def with_fixed_dates(data):
    """The same zip with every entry dated FIXED_TIME, so that the file does not change from run to run."""
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            entry = zipfile.ZipInfo(info.filename, date_time=FIXED_TIME.timetuple()[:6])
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            target.writestr(entry, source.read(info.filename))
    return out.getvalue()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "sample-cohort.xlsx")
    data = with_fixed_dates(workbook_bytes(cohort()))
    with open(output, "wb") as f:
        f.write(data)
    print("wrote %s (%d patients)" % (output, PATIENTS))


if __name__ == "__main__":
    main()
