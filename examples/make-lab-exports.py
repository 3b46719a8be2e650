#!/usr/bin/env python3
"""Writes two small laboratory exports to try File > Import laboratory export on.

Every patient is made up. Both files hold one HbA1c measurement per line, as laboratory systems
export them, sorted by the date of the sample rather than by patient:

  lab-export-cz.csv   a Czech laboratory's CSV: Windows-1250, ";" between fields, decimal commas,
                      dates as 3.2.2026, CR LF line ends, a title line above the header; values in
                      mmol/mol with a unit column, two censored values ("<20", ">140"), a sample
                      that could not be measured ("nelze", hemolýza), one without a value, two
                      patients with two samples on one day, and a date that does not exist
                      (31.6.2025)
  lab-export-us.xlsx  an American system's workbook: HbA1c in percent (NGSP), real date cells
                      with the time of the draw, a censored value (">14.0") and one that could
                      not be measured ("QNS")

The random numbers come from a fixed seed and the workbook's zip entries get a fixed date, so
running the script again writes the same files, byte for byte.

    python3 examples/make-lab-exports.py [FOLDER]

Needs python3 with openpyxl (Debian: python3-openpyxl; use /usr/bin/python3 if another python3
comes first in PATH). Without an argument it writes beside this script.
"""

import datetime
import io
import os
import random
import sys
import zipfile

import openpyxl

SEED = 20261218
FIXED_TIME = datetime.datetime(2026, 1, 1, 0, 0, 0)
FIRST_DAY = datetime.date(2023, 1, 9)


def visits(rng, count, start):
    """Visit dates about three months apart, on working days."""
    day = start
    days = []
    for _ in range(count):
        while day.weekday() >= 5:
            day += datetime.timedelta(days=1)
        days.append(day)
        day += datetime.timedelta(days=rng.randint(70, 120))
    return days


def series(rng, count, low, high, drift, scatter):
    level = rng.uniform(low, high)
    step = rng.uniform(-drift, drift * 0.75)
    return [level + step * i + rng.gauss(0, scatter) for i in range(count)]


def czech_lines(rng):
    lines = []
    for number in range(1, 13):
        patient = "CZ-%04d" % (1000 + number * 37)
        count = rng.randint(4, 9)
        days = visits(rng, count, FIRST_DAY + datetime.timedelta(days=rng.randint(0, 200)))
        for day, value in zip(days, series(rng, count, 45, 80, 2.0, 3.0)):
            value = max(25.0, min(130.0, value))
            # Most analysers report whole mmol/mol; some one decimal.
            text = ("%.1f" % value).replace(".", ",") if rng.random() < 0.25 else "%d" % round(value)
            lines.append([patient, day, text, "mmol/mol", ""])
    # What a real export also holds.
    lines.append(["CZ-1037", datetime.date(2024, 3, 4), "<20", "mmol/mol", "pod mezí stanovitelnosti"])
    lines.append(["CZ-1111", datetime.date(2025, 2, 10), ">140", "mmol/mol", "nad rozsahem metody"])
    lines.append(["CZ-1148", datetime.date(2024, 9, 16), "nelze", "mmol/mol", "hemolýza"])
    lines.append(["CZ-1185", datetime.date(2025, 5, 20), "", "mmol/mol", "vzorek nedodán"])
    lines.append(["CZ-1222", "31.6.2025", "58", "mmol/mol", ""])
    for patient in ("CZ-1074", "CZ-1259"):
        first = next(line for line in lines if line[0] == patient)
        lines.append([patient, first[1], "%d" % (int(first[2].split(",")[0]) + 2), "mmol/mol", "opakované stanovení"])
    lines.sort(key=lambda line: (line[1] if isinstance(line[1], datetime.date) else datetime.date(2025, 6, 30)))
    return lines


def czech_csv(rng):
    out = ["Laboratoř klinické biochemie – export výsledků HbA1c;;;;;;"]
    out.append("Číslo pacienta;Datum odběru;Vyšetření;Výsledek;Jednotka;Poznámka")
    for patient, day, value, unit, note in czech_lines(rng):
        date = day if isinstance(day, str) else "%d.%d.%d" % (day.day, day.month, day.year)
        out.append(";".join([patient, date, "HbA1c", value, unit, note]))
    return ("\r\n".join(out) + "\r\n").encode("cp1250")


def american_rows(rng):
    rows = []
    for number in range(1, 11):
        mrn = "%07d" % (4410000 + number * 113)
        count = rng.randint(3, 7)
        days = visits(rng, count, FIRST_DAY + datetime.timedelta(days=rng.randint(0, 300)))
        for day, value in zip(days, series(rng, count, 6.2, 9.5, 0.25, 0.35)):
            drawn = datetime.datetime(day.year, day.month, day.day, rng.randint(7, 15), rng.choice((0, 15, 30, 45)))
            rows.append([mrn, drawn, "Hemoglobin A1c", round(max(4.5, min(13.5, value)), 1)])
    rows.append(["%07d" % (4410000 + 2 * 113), datetime.datetime(2024, 6, 3, 9, 0), "Hemoglobin A1c", ">14.0"])
    rows.append(["%07d" % (4410000 + 5 * 113), datetime.datetime(2024, 11, 12, 10, 30), "Hemoglobin A1c", "QNS"])
    rows.sort(key=lambda row: row[1])
    return rows


def american_workbook(rng):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Results"
    sheet.append(["MRN", "Collection Date", "Test", "HbA1c (%)"])
    for row in american_rows(rng):
        sheet.append(row)
    for cell in sheet["B"][1:]:
        cell.number_format = "m/d/yyyy h:mm"
    sheet.column_dimensions["A"].width = 10
    sheet.column_dimensions["B"].width = 18
    sheet.column_dimensions["C"].width = 16
    book.properties.creator = "hba1c example export"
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
    folder = sys.argv[1] if len(sys.argv) > 1 else here
    rng = random.Random(SEED)
    with open(os.path.join(folder, "lab-export-cz.csv"), "wb") as f:
        f.write(czech_csv(rng))
    with open(os.path.join(folder, "lab-export-us.xlsx"), "wb") as f:
        f.write(with_fixed_dates(american_workbook(rng)))
    print("wrote lab-export-cz.csv and lab-export-us.xlsx in %s" % folder)


if __name__ == "__main__":
    main()
