"""Recomputes the method agreement from the patients' own numbers with statsmodels and scipy and
compares it with the program's figures: those of cases.json, written by tst_agreementreference, or,
with --batch SCORES AGREEMENT IDEAL, the agreement CSV of hba1c-batch against the measures of its
scores CSV (--extended) and the marks file it was given.

Quadrants and letters are worked out here from the measures and their medians (numpy's nanmedian),
kappa and its standard error under the alternative by statsmodels' cohens_kappa (std_kappa, not
std_kappa0, which holds under the null hypothesis), Spearman by scipy.stats.spearmanr.

Beside them: the weighted kappa with the quadrants' axis weights (cohens_kappa with the
disagreement weights D = 1 - W), the z test of kappa = 0 (z_value, pvalue_two_sided), Wilson
intervals (proportion_confint), Bowker's and Stuart and Maxwell's tests (SquareTable without the
shift of empty cells, over the categories either rating uses), Spearman's p-value, the Fisher-z
interval with the Bonett-Wright standard error (numpy), Holm's adjustment (multipletests), and the
bootstrap: the same seed and generator cannot be shared, so the interval must cover the estimate
and its width fall within 20 % of scipy.stats.bootstrap's percentile interval of the same number
of resamples on the same subjects.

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
from statsmodels.stats.contingency_tables import SquareTable
from statsmodels.stats.inter_rater import cohens_kappa
from statsmodels.stats.multitest import multipletests
from statsmodels.stats.proportion import proportion_confint

TOLERANCE = 1e-9
Z = 1.959964
# The program's one normal quantile, 1.959964, for every 95 % interval.
ALPHA = 2 * stats.norm.sf(Z)
# Disagreement weights of the quadrants 1 W/W, 2 B/W, 3 B/B, 4 W/B: 0 same, 0.5 one letter, 1 none.
AGREEMENT_WEIGHTS = np.array([[1, .5, 0, .5], [.5, 1, .5, 0], [0, .5, 1, .5], [.5, 0, .5, 1]])
failures = []
checked = 0
bootstrap_checked = 0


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
    if ours is None:
        # A figure the batch command's file does not carry (the counts behind a share).
        return
    checked += 1
    if int(ours) != int(theirs):
        failures.append(f"{label}: ours {ours}, reference {theirs}")


def check_kappa(label, ours, table):
    table = np.asarray(table, dtype=float)
    n = table.sum()
    k = table.shape[0]
    equal(label + " n", ours["n"], n)
    if n == 0:
        for key in ("agreement", "kappa", "se", "low", "high", "pabak", "z", "p"):
            close(f"{label} {key}", ours[key], math.nan)
        return
    close(label + " agreement", ours["agreement"], np.trace(table) / n)
    close(label + " pabak", ours["pabak"], (k * np.trace(table) / n - 1) / (k - 1))
    rows = table.sum(1) / n
    cols = table.sum(0) / n
    if k == 4:
        check_weighted(label, ours, table)
    if np.isclose((rows * cols).sum(), 1.0, rtol=0, atol=1e-15):
        for key in ("kappa", "se", "low", "high", "z", "p"):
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
    close(label + " low", ours["low"], result.kappa - Z * se)
    close(label + " high", ours["high"], result.kappa + Z * se)
    if "se0" not in ours:
        # The batch command's file: z and p without the standard error under the null.
        if result.var_kappa0 < 1e-14:
            close(label + " z (no spread)", ours["z"], math.nan)
        else:
            close(label + " z", ours["z"], result.z_value)
            close(label + " p", ours["p"], result.pvalue_two_sided)
    elif result.var_kappa0 < 1e-14:
        # Either rating puts everyone into one category: kappa is 0 by construction, no test.
        close(label + " se0 (no spread)", ours["se0"], 0.0)
        close(label + " z (no spread)", ours["z"], math.nan)
        close(label + " p (no spread)", ours["p"], math.nan)
    else:
        close(label + " se0", ours["se0"], result.std_kappa0)
        close(label + " z", ours["z"], result.z_value)
        close(label + " p", ours["p"], result.pvalue_two_sided)


def check_weighted(label, ours, table):
    n = table.sum()
    rows = table.sum(1) / n
    cols = table.sum(0) / n
    expected = (AGREEMENT_WEIGHTS * np.outer(rows, cols)).sum()
    if abs(expected - 1) < 1e-15:
        for key in ("kappa_w", "kappa_w_se", "kappa_w_low", "kappa_w_high"):
            close(f"{label} {key} (p_e = 1)", ours[key], math.nan)
        return
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        result = cohens_kappa(table, weights=1 - AGREEMENT_WEIGHTS)
    close(label + " kappa_w", ours["kappa_w"], result.kappa)
    off_diagonal = table.sum() - np.trace(table)
    se = 0.0 if off_diagonal == 0 else math.sqrt(max(result.var_kappa, 0.0))
    close_se(label + " kappa_w se", ours["kappa_w_se"], se)
    if "kappa_w_se0" in ours:
        close_se(label + " kappa_w se0", ours["kappa_w_se0"], math.sqrt(max(result.var_kappa0, 0.0)))
    close(label + " kappa_w low", ours["kappa_w_low"], num(ours["kappa_w"]) - Z * num(ours["kappa_w_se"]))
    close(label + " kappa_w high", ours["kappa_w_high"], num(ours["kappa_w"]) + Z * num(ours["kappa_w_se"]))


def close_se(label, ours, theirs):
    """A standard error: statsmodels takes the variance in one pass, so where it is 0 in exact
    arithmetic (one rating in one category) it leaves rounding of up to about 1e-8 in the root;
    the program's two passes leave none worth the name."""
    if theirs < 1e-7 and num(ours) < 1e-7:
        global checked
        checked += 1
        return
    close(label, ours, theirs)


def check_holm(label, ps, ours):
    ps = [num(p) for p in ps]
    valid = [i for i, p in enumerate(ps) if not math.isnan(p)]
    expected = [math.nan] * len(ps)
    if valid:
        adjusted = multipletests([ps[i] for i in valid], method="holm")[1]
        for i, a in zip(valid, adjusted):
            expected[i] = a
    for i, (o, e) in enumerate(zip(ours, expected)):
        close(f"{label} {i} p_holm", o, e)


def kappa_of_counts(counts, weights):
    """Kappa of tables of counts, one table per row of 16 (or 4) cells."""
    k = int(round(math.sqrt(counts.shape[-1])))
    t = counts.reshape(counts.shape[:-1] + (k, k)).astype(float)
    n = t.sum(axis=(-1, -2))
    rows = t.sum(axis=-1) / n[..., None]
    cols = t.sum(axis=-2) / n[..., None]
    w = np.eye(k) if weights is None else weights
    po = (t * w).sum(axis=(-1, -2)) / n
    pe = (w * rows[..., :, None] * cols[..., None, :]).sum(axis=(-1, -2))
    with np.errstate(invalid="ignore", divide="ignore"):
        return (po - pe) / (1 - pe)


def check_bootstrap(label, low, high, estimate, table, weights, replicates, seed):
    """Ours against scipy's percentile bootstrap of the same subjects and number of resamples."""
    global checked, bootstrap_checked
    table = np.asarray(table, dtype=int).ravel()
    if table.sum() < 30 or math.isnan(num(estimate)):
        return
    cells = len(table)
    subjects = np.repeat(np.arange(cells), table)

    def statistic(x, axis=-1):
        x = np.moveaxis(np.asarray(x), axis, -1)
        flat = x.reshape(-1, x.shape[-1])
        offsets = (np.arange(flat.shape[0]) * cells)[:, None]
        counts = np.bincount((flat + offsets).ravel(), minlength=flat.shape[0] * cells).reshape(-1, cells)
        return kappa_of_counts(counts, weights).reshape(x.shape[:-1])

    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        reference = stats.bootstrap((subjects,), statistic, n_resamples=replicates, vectorized=True,
                                    method="percentile", random_state=np.random.default_rng(seed))
    ref_low, ref_high = reference.confidence_interval
    checked += 1
    bootstrap_checked += 1
    low, high, estimate = num(low), num(high), num(estimate)
    if not (low <= estimate + 1e-12 and estimate <= high + 1e-12):
        failures.append(f"{label}: bootstrap interval {low!r} to {high!r} misses the estimate {estimate!r}")
    width, ref_width = high - low, ref_high - ref_low
    if math.isnan(width) or abs(width - ref_width) > 0.2 * ref_width + 1e-12:
        failures.append(f"{label}: bootstrap width {width!r} (ours) against {ref_width!r} (scipy)")


def check_square_tests(label, ours, table):
    table = np.asarray(table, dtype=float)
    used = [i for i in range(table.shape[0]) if table[i, :].sum() + table[:, i].sum() > 0]
    reduced = table[np.ix_(used, used)]
    k = len(used)
    if k < 2:
        for test in ("bowker", "stuart_maxwell"):
            for key in ("stat", "df", "p"):
                close(f"{label} {test} {key} (one category)", ours[test][key], math.nan)
        return
    square = SquareTable(reduced, shift_zeros=False)
    bowker = square.symmetry()
    close(label + " bowker stat", ours["bowker"]["stat"], bowker.statistic)
    close(label + " bowker df", ours["bowker"]["df"], bowker.df)
    close(label + " bowker p", ours["bowker"]["p"], bowker.pvalue)
    # V of the counts, the last category left out; singular exactly when statsmodels cannot invert.
    v = -(reduced + reduced.T)
    np.fill_diagonal(v, reduced.sum(0) + reduced.sum(1) - 2 * np.diag(reduced))
    v = v[:-1, :-1]
    close(label + " stuart_maxwell df", ours["stuart_maxwell"]["df"], k - 1)
    if np.linalg.matrix_rank(v) < k - 1:
        close(label + " stuart_maxwell stat (singular)", ours["stuart_maxwell"]["stat"], math.nan)
        close(label + " stuart_maxwell p (singular)", ours["stuart_maxwell"]["p"], math.nan)
        return
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        homogeneity = square.homogeneity(method="stuart_maxwell")
    close(label + " stuart_maxwell stat", ours["stuart_maxwell"]["stat"], homogeneity.statistic)
    # statsmodels takes 1 - cdf, which loses the far tail; the survival function keeps it.
    close(label + " stuart_maxwell p", ours["stuart_maxwell"]["p"], stats.chi2.sf(homogeneity.statistic, k - 1))


def check_proportion(label, ours, count, total):
    equal(label + " count", ours[0], count)
    equal(label + " total", ours[1], total)
    if total == 0:
        for i, key in ((2, "value"), (3, "low"), (4, "high")):
            close(f"{label} {key}", ours[i], math.nan)
        return
    low, high = proportion_confint(count, total, alpha=ALPHA, method="wilson")
    close(label + " value", ours[2], count / total)
    close(label + " low", ours[3], max(low, 0.0) if count == 0 else low)
    close(label + " high", ours[4], min(high, 1.0) if count == total else high)


def check_quadrants(label, ours, table):
    table = np.asarray(table, dtype=float)
    n = table.sum()
    for q in range(4):
        a = table[q, q]
        b = table[q, :].sum() - a
        c = table[:, q].sum() - a
        d = n - a - b - c
        o = ours[q]
        name = f"{label} quadrant {q + 1}"
        check_proportion(name + " sensitivity", o["sensitivity"], a, a + b)
        check_proportion(name + " specificity", o["specificity"], d, c + d)
        check_proportion(name + " ppv", o["ppv"], a, a + c)
        check_proportion(name + " npv", o["npv"], d, b + d)
        close(name + " prevalence index", o["prevalence_index"], (a - d) / n if n else math.nan)
        close(name + " bias index", o["bias_index"], (b - c) / n if n else math.nan)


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
    replicates = case["bootstrap"]

    def bootstraps(label, ours, table, weighted, seed):
        if not replicates:
            for key in ("boot_low", "boot_high", "w_boot_low", "w_boot_high"):
                close(f"{label} {key} (no bootstrap)", ours[key], math.nan)
            return
        check_bootstrap(label + " bootstrap", ours["boot_low"], ours["boot_high"], ours["kappa"], table, None,
                        replicates, seed)
        if weighted:
            check_bootstrap(label + " weighted bootstrap", ours["w_boot_low"], ours["w_boot_high"], ours["kappa_w"],
                            table, AGREEMENT_WEIGHTS, replicates, seed + 1)

    pair = 0
    for c1 in range(9):
        for c2 in range(c1 + 1, 9):
            table = np.zeros((4, 4))
            for a, b in zip(quadrants[:, c1], quadrants[:, c2]):
                if a and b:
                    table[a - 1, b - 1] += 1
            label = f"{name}: combinations {c1} {c2}"
            check_kappa(label, case["combinations"][pair], table)
            if "shares_axis" in case["combinations"][pair]:
                equal(label + " shares_axis", case["combinations"][pair]["shares_axis"],
                      c1 // 3 == c2 // 3 or c1 % 3 == c2 % 3)
            bootstraps(label, case["combinations"][pair], table, True, 1000 + 2 * pair)
            pair += 1
    check_holm(f"{name}: combinations", [c["p"] for c in case["combinations"]],
               [c["p_holm"] for c in case["combinations"]])

    for c in range(9):
        table = np.zeros((4, 4))
        for mark, q in zip(ideal, quadrants[:, c]):
            if 1 <= mark <= 4 and q:
                table[mark - 1, q - 1] += 1
        ours = case["ideal"][c]
        for i in range(16):
            equal(f"{name}: confusion {c} q{i // 4 + 1}_{i % 4 + 1}", ours["confusion"][i], table[i // 4, i % 4])
        check_kappa(f"{name}: ideal {c}", ours, table)
        bootstraps(f"{name}: ideal {c}", ours, table, True, 2000 + 2 * c)
        check_quadrants(f"{name}: ideal {c}", ours["quadrants"], table)
        check_square_tests(f"{name}: ideal {c}", ours, table)
    ideal_cases = case["ideal"]
    check_holm(f"{name}: ideal", [c["p"] for c in ideal_cases], [c["p_holm"] for c in ideal_cases])
    check_holm(f"{name}: tests", [c["bowker"]["p"] for c in ideal_cases] + [c["stuart_maxwell"]["p"] for c in ideal_cases],
               [c["bowker"]["p_holm"] for c in ideal_cases] + [c["stuart_maxwell"]["p_holm"] for c in ideal_cases])

    pair = 0
    for a in range(12):
        for b in range(a + 1, 12):
            both = ~np.isnan(measures[:, a]) & ~np.isnan(measures[:, b])
            n = int(both.sum())
            ours = case["measures"][pair]
            equal(f"{name}: measures {a} {b} n", ours["n"], n)
            label = f"{name}: measures {a} {b}"
            if n >= 2:
                with warnings.catch_warnings():
                    warnings.simplefilter("ignore")
                    result = stats.spearmanr(rounded(measures[both, a]), rounded(measures[both, b]))
                rho = result.correlation
                close(label + " spearman", ours["rho"], rho)
            else:
                rho = math.nan
                close(label + " spearman", ours["rho"], math.nan)
            if n >= 3 and not math.isnan(rho):
                close(label + " p", ours["p"], result.pvalue)
            else:
                close(label + " p", ours["p"], math.nan)
            if n > 3 and not math.isnan(rho):
                if abs(rho) == 1:
                    low = high = rho
                else:
                    z, se = np.arctanh(rho), math.sqrt((1 + rho * rho / 2) / (n - 3))
                    low, high = np.tanh(z - Z * se), np.tanh(z + Z * se)
                close(label + " low", ours["low"], low)
                close(label + " high", ours["high"], high)
            else:
                close(label + " low", ours["low"], math.nan)
                close(label + " high", ours["high"], math.nan)
            pair += 1
    check_holm(f"{name}: measures", [m["p"] for m in case["measures"]], [m["p_holm"] for m in case["measures"]])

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
        label = f"{name}: measure {k} against the marks"
        check_kappa(label, case["measure_ideal"][k], table)
        bootstraps(label, case["measure_ideal"][k], table, False, 3000 + k)
    check_holm(f"{name}: measures against the marks", [m["p"] for m in case["measure_ideal"]],
               [m["p_holm"] for m in case["measure_ideal"]])


KAPPA_KEYS = {"n": "n", "agreement": "agreement", "kappa": "kappa", "kappa_se": "se", "kappa_low": "low",
              "kappa_high": "high", "kappa_w": "kappa_w", "kappa_w_se": "kappa_w_se", "kappa_w_low": "kappa_w_low",
              "kappa_w_high": "kappa_w_high", "pabak": "pabak", "boot_low": "boot_low", "boot_high": "boot_high",
              "kappa_w_boot_low": "w_boot_low", "kappa_w_boot_high": "w_boot_high", "z": "z", "p": "p",
              "p_holm": "p_holm", "shares_axis": "shares_axis"}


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
    for c in case["ideal"]:
        c["quadrants"] = [{"prevalence_index": None, "bias_index": None} for _ in range(4)]
        c["bowker"] = {}
        c["stuart_maxwell"] = {}
    for table, first, second, statistic, text in lines[1:]:
        value = None if text == "nan" else float(text)
        if table == "bootstrap":
            if statistic == "replicates":
                case["bootstrap"] = int(text)
            elif statistic == "seed":
                case["seed"] = int(text)
        elif table == "quadrant":
            quadrant = case["ideal"][int(first)]["quadrants"][int(second) - 1]
            name, _, end = statistic.partition("_")
            # The file has no counts: the share and its bounds, at the places cases.json has them.
            entry = quadrant.setdefault(name, [None, None, None, None, None])
            entry[{"": 2, "low": 3, "high": 4}[end]] = value
        elif table == "prevalence":
            case["ideal"][int(first)]["quadrants"][int(second) - 1][statistic] = value
        elif table == "tests":
            test = "stuart_maxwell" if statistic.startswith("stuart_maxwell") else "bowker"
            key = statistic[len(test) + 1:]
            case["ideal"][int(first)][test][key] = value
        elif table == "combinations":
            case["combinations"][combination_pairs.index((int(first), int(second)))][KAPPA_KEYS[statistic]] = value
        elif table == "ideal":
            case["ideal"][int(first)][KAPPA_KEYS[statistic]] = value
        elif table == "confusion":
            i, j = (int(x) for x in statistic[1:].split("_"))
            case["ideal"][int(first)]["confusion"][(i - 1) * 4 + (j - 1)] = value
        elif table == "measures":
            key = {"spearman": "rho", "n": "n", "spearman_low": "low", "spearman_high": "high", "p": "p",
                   "p_holm": "p_holm"}[statistic]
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
    print(f"checked {checked} figures of {len(cases)} cohorts against statsmodels and scipy "
          f"({bootstrap_checked} bootstrap intervals)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
