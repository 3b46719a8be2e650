#!/usr/bin/python3
"""Reads the two example exports the way a person does, independently of the program: the CSV
with Python's csv module from Windows-1250, the workbook with openpyxl. Prints one line per
patient, in the order the patients first appear:

    ID <tab> number of values <tab> mean in mmol/mol <tab> first date <tab> last date

Lines whose value is not a plain number (censored, text, empty) or whose date is not a date are
left out; percent becomes mmol/mol by 10.929 * (percent - 2.15).

    check_examples.py cz|us FILE
"""
import csv
import datetime
import io
import sys


def czech(path):
    text = open(path, "rb").read().decode("cp1250")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
    header = rows[1]
    ids, dates, values = header.index("Číslo pacienta"), header.index("Datum odběru"), header.index("Výsledek")
    for row in rows[2:]:
        try:
            day, month, year = (int(part) for part in row[dates].split("."))
            date = datetime.date(year, month, day)
            value = float(row[values].replace(",", "."))
        except ValueError:
            continue
        yield row[ids].strip(), date, value


def american(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path, read_only=True).active
    rows = sheet.iter_rows(values_only=True)
    next(rows)
    for mrn, drawn, _, percent in rows:
        if not isinstance(percent, (int, float)) or not isinstance(drawn, datetime.datetime):
            continue
        yield str(mrn).strip(), drawn.date(), 10.929 * (percent - 2.15)


def main():
    kind, path = sys.argv[1], sys.argv[2]
    patients = {}
    for patient, date, value in (czech(path) if kind == "cz" else american(path)):
        patients.setdefault(patient, []).append((date, value))
    for patient, visits in patients.items():
        visits.sort(key=lambda visit: visit[0])
        mean = sum(value for _, value in visits) / len(visits)
        print("%s\t%d\t%.9g\t%s\t%s" % (patient, len(visits), mean, visits[0][0].isoformat(), visits[-1][0].isoformat()))


if __name__ == "__main__":
    main()
