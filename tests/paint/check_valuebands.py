"""Recomputes the value graph's bands from the patients' own values and dates with numpy and
compares them with the program's (bands.json, written by tst_valuebands).

At each visit index, and at each stretch of months of the calendar (from the first of the first
date's month), the 5th, 25th, 50th, 75th and 95th percentiles of the finite values measured there,
by numpy.percentile with its default linear interpolation (Hyndman and Fan's definition 7).
"""
import datetime
import json
import math
import sys

import numpy as np

TOLERANCE = 1e-12
failures = []
checked = 0


def compare(label, ours, values):
    global checked
    theirs = np.percentile(np.asarray(values, dtype=float), [5, 25, 50, 75, 95])
    names = ["p05", "p25", "median", "p75", "p95"]
    if ours["count"] != len(values):
        failures.append(f"{label}: count ours {ours['count']}, reference {len(values)}")
    for name, value in zip(names, theirs):
        checked += 1
        if abs(ours[name] - value) > TOLERANCE * max(1.0, abs(value)):
            failures.append(f"{label} {name}: ours {ours[name]!r}, reference {value!r}")


def main(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    patients = data["patients"]

    longest = max((len(p["values"]) for p in patients), default=0)
    by_visit = {}
    for j in range(longest):
        values = [p["values"][j] for p in patients
                  if j < len(p["values"]) and p["values"][j] is not None and math.isfinite(p["values"][j])]
        if values:
            by_visit[j] = values
    ours = {b["slot"]: b for b in data["visit_bands"]}
    if sorted(ours) != sorted(by_visit):
        failures.append(f"visit slots: ours {sorted(ours)}, reference {sorted(by_visit)}")
    for j, values in by_visit.items():
        if j in ours:
            compare(f"visit {j + 1}", ours[j], values)

    first = datetime.date.fromisoformat(data["first"])
    months = data["months"]
    start = first.year * 12 + first.month - 1
    by_stretch = {}
    for p in patients:
        if len(p["dates"]) != len(p["values"]):
            continue
        for value, date in zip(p["values"], p["dates"]):
            if value is None or not math.isfinite(value):
                continue
            d = datetime.date.fromisoformat(date)
            by_stretch.setdefault((d.year * 12 + d.month - 1 - start) // months, []).append(value)
    ours = {b["slot"]: b for b in data["calendar_bands"]}
    if sorted(ours) != sorted(by_stretch):
        failures.append(f"stretches: ours {sorted(ours)}, reference {sorted(by_stretch)}")
    for k, values in by_stretch.items():
        if k in ours:
            compare(f"stretch {k}", ours[k], values)

    if failures:
        print("\n".join(failures[:40]))
        print(f"{len(failures)} of {checked} figures differ")
        return 1
    print(f"checked {checked} percentiles against numpy")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
