"""Recomputes the measures on the calendar from the patients' own values and dates with numpy and
scipy and compares them with the program's figures (patients.json, written by tst_timeaxisreference).

Days between visits come from numpy's datetime64; t = days since the first visit / 365.25. The
slope is numpy's polyfit(t, y, 1) and scipy's linregress, the exponent polyfit(t, ln y, 1) with
weights sqrt(y) (polyfit squares its weights: each point counts y times), the median rate numpy's
median of the successive rates between visits on different days.
"""
import json
import math
import sys
import warnings

import numpy as np
from scipy import stats

TOLERANCE = 1e-9
failures = []
checked = 0


def num(value):
    return math.nan if value is None else float(value)


def close(label, ours, theirs):
    global checked
    checked += 1
    ours = num(ours)
    theirs = float(theirs)
    if math.isnan(ours) or math.isnan(theirs):
        if not (math.isnan(ours) and math.isnan(theirs)):
            failures.append(f"{label}: ours {ours!r}, reference {theirs!r}")
        return
    if abs(ours - theirs) > TOLERANCE * max(abs(ours), abs(theirs)) and abs(ours - theirs) > 1e-12:
        failures.append(f"{label}: ours {ours!r}, reference {theirs!r}")


def reference(values, dates):
    y = np.asarray(values, dtype=float)
    n = len(y)
    days = (np.array(dates, dtype="datetime64[D]") - np.datetime64(dates[0], "D")).astype(float) if n else np.array([])
    t = days / 365.25
    out = {key: math.nan for key in ("median_rate", "slope", "exponent", "tw_arv", "interval_mean",
                                      "interval_sd", "visits_per_year")}
    if n < 2:
        return out
    steps = np.diff(t)
    moving = steps != 0
    if moving.any():
        out["median_rate"] = float(np.median(np.diff(y)[moving] / steps[moving]))
    if t.min() != t.max():
        slope = np.polyfit(t, y, 1)[0]
        close("linregress agrees with polyfit", stats.linregress(t, y).slope, slope)
        out["slope"] = float(slope)
        if (y > 0).all():
            out["exponent"] = float(np.polyfit(t, np.log(y), 1, w=np.sqrt(y))[0])
    intervals = np.diff(days)
    out["interval_mean"] = float(np.mean(intervals))
    if n >= 3:
        out["interval_sd"] = float(np.std(intervals, ddof=1))
    span = days[-1] - days[0]
    if span > 0:
        out["visits_per_year"] = n / (span / 365.25)
    if intervals.sum() > 0:
        out["tw_arv"] = float(np.sum(intervals * np.abs(np.diff(y))) / np.sum(intervals))
    return out


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        patients = json.load(f)
    undefined = 0
    for index, patient in enumerate(patients):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            theirs = reference(patient["values"], patient["dates"])
        for key, value in theirs.items():
            undefined += math.isnan(value)
            close(f"patient {index} {key} (values {patient['values']}, dates {patient['dates']})",
                  patient[key], value)
    if undefined == 0:
        failures.append("no patient has an undefined measure: the cohort misses the edge cases")
    if failures:
        print(f"{len(failures)} of {checked} figures differ:")
        for line in failures[:40]:
            print("  " + line)
        return 1
    print(f"checked {checked} figures of {len(patients)} patients against numpy and scipy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
