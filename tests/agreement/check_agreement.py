"""Recomputes the method agreement from the patients' own numbers with statsmodels and scipy and
compares it with the program's figures: those of cases.json, written by tst_agreementreference, or,
with --batch SCORES AGREEMENT IDEAL, the agreement CSV of hba1c-batch against the measures of its
scores CSV (--extended) and the marks file it was given.

Quadrants and letters are worked out here from the measures and their medians (numpy's nanmedian),
kappa and its standard error under the alternative by statsmodels' cohens_kappa (std_kappa, not
std_kappa0, which holds under the null hypothesis), Spearman by scipy.stats.spearmanr.

Every comparison that decides something (a quadrant, a letter, a rank, the HVS threshold) looks at
the values rounded to nine decimals, ties to even, as the program's comparisons do; the medians are
taken from the values as they stand. A variance of kappa within rounding of 0 is 0.
"""
import csv
import json
import math
import sys
import warnings

import numpy as np
from scipy import stats
from statsmodels.stats.inter_rater import cohens_kappa

TOLERANCE = 1e-9
failures = []
checked = 0


def rounded(value):
    """The program's comparison rule: nine decimals, half to even (numpy's rint); NaN stays NaN."""
    return np.rint(np.asarray(value, dtype=float) * 1e9) / 1e9


def num(value):
    return math.nan if value is None else float(value)


def close(label, ours, theirs):
    global checked
    checked += 1
    ours = num(ours)
    theirs = float(theirs)
    if math.isnan(ours) or math.isnan(theirs) or math.isinf(theirs):
        if not (math.isnan(ours) and (math.isnan(theirs) or math.isinf(theirs))):
            failures.append(f"{label}: ours {ours!r}, reference {theirs!r}")
        return
    if abs(ours - theirs) > TOLERANCE * max(abs(ours), abs(theirs)) and abs(ours - theirs) > 1e-15:
        failures.append(f"{label}: ours {ours!r}, reference {theirs!r}")


def equal(label, ours, theirs):
    global checked
    checked += 1
    if int(ours) != int(theirs):
        failures.append(f"{label}: ours {ours}, reference {theirs}")


def check_kappa(label, ours, table):
    table = np.asarray(table, dtype=float)
    n = table.sum()
    equal(label + " n", ours["n"], n)
    if n == 0:
        for key in ("agreement", "kappa", "se", "low", "high"):
            close(f"{label} {key}", ours[key], math.nan)
        return
    close(label + " agreement", ours["agreement"], np.trace(table) / n)
    rows = table.sum(1) / n
    cols = table.sum(0) / n
    if np.isclose((rows * cols).sum(), 1.0, rtol=0, atol=1e-15):
        for key in ("kappa", "se", "low", "high"):
            close(f"{label} {key} (p_e = 1)", ours[key], math.nan)
        return
    with warnings.catch_warnings():
        # Its z statistic divides by a standard error that perfect agreement makes 0.
        warnings.simplefilter("ignore", RuntimeWarning)
        result = cohens_kappa(table)
    # statsmodels' var_kappa is the numerator over n (1 - p_e)^4; a numerator that is 0 on paper
    # comes out a few units of rounding either side of it.
    pe = (rows * cols).sum()
    numerator = result.var_kappa * n * (1 - pe) ** 4
    se = math.sqrt(result.var_kappa) if rounded(numerator) > 0 else 0.0
    close(label + " kappa", ours["kappa"], result.kappa)
    close(label + " se", ours["se"], se)
    close(label + " low", ours["low"], result.kappa - 1.959964 * se)
    close(label + " high", ours["high"], result.kappa + 1.959964 * se)


def visit_measures(values):
    y = np.asarray(values, dtype=float)
    n = len(y)
    out = [math.nan] * 6
    if n >= 1:
        out[0] = float(np.mean(y))
    if n >= 2:
        sd = float(np.std(y, ddof=1))
        steps = np.abs(np.diff(y))
        out[1] = sd
        out[2] = 100 * sd / out[0] if out[0] != 0 else math.nan
        out[3] = sd / math.sqrt(n / (n - 1))
        out[4] = 100 * float(np.sum(rounded(steps) > 5.5)) / (n - 1)
        out[5] = float(np.mean(steps))
    return out


def check_case(case):
    name = case["name"]
    patients = case["patients"]
    measures = np.array([[num(v) for v in p["measures"]] for p in patients], dtype=float)
    ideal = np.array([p["ideal"] for p in patients])
    for index, patient in enumerate(patients):
        if "values" not in patient:
            continue
        for k, reference in enumerate(visit_measures(patient["values"])):
            close(f"{name}: patient {index} measure {6 + k}", measures[index, 6 + k], reference)

    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        medians = np.nanmedian(measures[:, :6], axis=0)

    def quadrant(p, c):
        l, m = divmod(c, 3)
        x, y = measures[p, l], measures[p, 3 + m]
        X, Y = medians[l], medians[3 + m]
        if any(math.isnan(v) for v in (x, y, X, Y)):
            return 0
        worse_x, worse_y = rounded(x) >= rounded(X), rounded(y) >= rounded(Y)
        return {(True, True): 1, (False, True): 2, (False, False): 3, (True, False): 4}[(worse_x, worse_y)]

    quadrants = np.array([[quadrant(p, c) for c in range(9)] for p in range(len(patients))], dtype=int)

    pair = 0
    for c1 in range(9):
        for c2 in range(c1 + 1, 9):
            table = np.zeros((4, 4))
            for a, b in zip(quadrants[:, c1], quadrants[:, c2]):
                if a and b:
                    table[a - 1, b - 1] += 1
            check_kappa(f"{name}: combinations {c1} {c2}", case["combinations"][pair], table)
            pair += 1

    for c in range(9):
        table = np.zeros((4, 4))
        for mark, q in zip(ideal, quadrants[:, c]):
            if 1 <= mark <= 4 and q:
                table[mark - 1, q - 1] += 1
        ours = case["ideal"][c]
        for i in range(16):
            equal(f"{name}: confusion {c} q{i // 4 + 1}_{i % 4 + 1}", ours["confusion"][i], table[i // 4, i % 4])
        check_kappa(f"{name}: ideal {c}", ours, table)

    pair = 0
    for a in range(12):
        for b in range(a + 1, 12):
            both = ~np.isnan(measures[:, a]) & ~np.isnan(measures[:, b])
            n = int(both.sum())
            ours = case["measures"][pair]
            equal(f"{name}: measures {a} {b} n", ours["n"], n)
            if n >= 2:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    rho = stats.spearmanr(rounded(measures[both, a]), rounded(measures[both, b])).correlation
                close(f"{name}: measures {a} {b} spearman", ours["rho"], rho)
            else:
                close(f"{name}: measures {a} {b} spearman", ours["rho"], math.nan)
            pair += 1

    conv_letter = {1: 1, 2: 0, 3: 0, 4: 1}
    var_letter = {1: 1, 2: 1, 3: 0, 4: 0}
    for k in range(6):
        letters = conv_letter if k < 3 else var_letter
        table = np.zeros((2, 2))
        centre = medians[k]
        if not math.isnan(centre):
            for p in range(len(patients)):
                v = measures[p, k]
                if ideal[p] in letters and not math.isnan(v):
                    table[letters[ideal[p]], 0 if rounded(v) < rounded(centre) else 1] += 1
        check_kappa(f"{name}: measure {k} against the marks", case["measure_ideal"][k], table)


KAPPA_KEYS = {"n": "n", "agreement": "agreement", "kappa": "kappa", "kappa_se": "se", "kappa_low": "low",
              "kappa_high": "high"}


def batch_case(scores_file, agreement_file, ideal_file):
    """A case as cases.json holds it, read from what hba1c-batch wrote."""
    with open(scores_file, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    columns = [header.index(name) for name in (
        "median_difference", "linear_least_squares", "exponential_k", "standard_deviation",
        "difference_sd_offset", "interquartile_range", "mean", "sample_sd", "cv_percent", "adjusted_sd",
        "hvs_percent", "arv")]
    marks = {}
    with open(ideal_file, encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            row, quadrant = line.split(",")
            marks[int(row)] = int(quadrant)
    patients = [{"measures": [float(r[c]) for c in columns], "ideal": marks.get(p + 2, -1)}
                for p, r in enumerate(rows[1:])]

    case = {"name": "hba1c-batch --agreement", "patients": patients,
            "combinations": [{} for _ in range(36)], "ideal": [{"confusion": [0] * 16} for _ in range(9)],
            "measures": [{} for _ in range(66)], "measure_ideal": [{} for _ in range(6)]}
    names = [header[c] for c in columns]
    pairs = [(a, b) for a in range(12) for b in range(a + 1, 12)]
    combination_pairs = [(a, b) for a in range(9) for b in range(a + 1, 9)]
    with open(agreement_file, encoding="utf-8", newline="") as f:
        lines = list(csv.reader(f))
    assert lines[0] == ["table", "first", "second", "statistic", "value"], lines[0]
    for table, first, second, statistic, text in lines[1:]:
        value = None if text == "nan" else float(text)
        if table == "combinations":
            case["combinations"][combination_pairs.index((int(first), int(second)))][KAPPA_KEYS[statistic]] = value
        elif table == "ideal":
            case["ideal"][int(first)][KAPPA_KEYS[statistic]] = value
        elif table == "confusion":
            i, j = (int(x) for x in statistic[1:].split("_"))
            case["ideal"][int(first)]["confusion"][(i - 1) * 4 + (j - 1)] = value
        elif table == "measures":
            key = "rho" if statistic == "spearman" else "n"
            case["measures"][pairs.index((names.index(first), names.index(second)))][key] = value
        elif table == "measure_ideal":
            case["measure_ideal"][names.index(first)][KAPPA_KEYS[statistic]] = value
    return case


def main():
    if sys.argv[1] == "--batch":
        cases = [batch_case(*sys.argv[2:5])]
    else:
        with open(sys.argv[1], encoding="utf-8") as f:
            cases = json.load(f)
    for case in cases:
        check_case(case)
    if failures:
        print(f"{len(failures)} of {checked} figures differ:")
        for line in failures[:40]:
            print("  " + line)
        return 1
    print(f"checked {checked} figures of {len(cases)} cohorts against statsmodels and scipy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
