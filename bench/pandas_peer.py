#!/usr/bin/python3
"""The peer of the laboratory export import: what a researcher would write with pandas to read an
export and group it into patients. Only reading and grouping, no scoring: read_csv with the
separator, the decimal separator and the date form given, sort by patient and date, and group each
patient's dates and values into lists. Prints the number of patients and of values.

    pandas_peer.py EXPORT.csv
"""
import sys

import pandas as pd


def main():
    frame = pd.read_csv(sys.argv[1], sep=";", decimal=",", encoding="utf-8", dtype={0: str})
    patient, date, value = frame.columns[0], frame.columns[1], frame.columns[2]
    frame[date] = pd.to_datetime(frame[date], format="%d.%m.%Y")
    frame = frame.sort_values([patient, date], kind="stable")
    grouped = frame.groupby(patient, sort=False).agg({date: list, value: list})
    print(len(grouped), sum(len(values) for values in grouped[value]))


if __name__ == "__main__":
    main()
