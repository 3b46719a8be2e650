#!/usr/bin/env python3
"""Reads the two workbooks that tst_openpyxl wrote with openpyxl, a reader independent of ours.

Usage: check_workbooks.py RESULTS.xlsx ANALYSIS.xlsx
       check_workbooks.py --escapes RESULTS.xlsx ANALYSIS.xlsx   (the IDs of escapeIds())
Prints every mismatch and exits 1 when there is one.
"""
import sys
import zipfile

import openpyxl

failures = []


def expect(what, actual, expected):
    if isinstance(expected, float) and isinstance(actual, (int, float)):
        same = abs(actual - expected) <= 1e-12 * max(1.0, abs(expected))
    else:
        same = actual == expected and type(actual) is type(expected)
    if not same:
        failures.append(f"{what}: expected {expected!r}, got {actual!r}")


def cell(sheet, row, column):
    c = sheet.cell(row=row, column=column)
    return c.value, c.data_type


def check_results(path):
    workbook = openpyxl.load_workbook(path)
    expect("results sheet names", workbook.sheetnames, ["Data", "Method result", "Graph"])
    data = workbook["Data"]
    expect("Data A1", data["A1"].value, None)
    expect("Data row 1", [data.cell(row=1, column=c).value for c in range(2, 7)], [1, 2, 3, 4, 5])
    expect("Data A2", data["A2"].value, "P-50")
    expect("Data B2:D2", [data.cell(row=2, column=c).value for c in range(2, 5)], [50, 55, 60])
    expect("Data E2 beyond the short series", data["E2"].value, None)
    expect("Data formula-like ID", cell(data, 3, 1), ("=1+1", "s"))
    expect("Data C3", data["D3"].value, 51.25)
    expect("Data phone-like ID", cell(data, 5, 1), ("+420123456", "s"))
    expect("Data at-sign ID", cell(data, 6, 1), ("@x", "s"))

    method = workbook["Method result"]
    expect("Method result A6", method["A6"].value, "Standard deviation difference offset12")
    expect("Method result A2", method["A2"].value, "Median difference")
    expect("Method result B1", method["B1"].value, "P-50")
    expect("Method result B2", method["B2"].value, 1.5)
    expect("Method result C7", method["C7"].value, -0.52)
    expect("Method result NaN", method["E2"].value, None)
    expect("Method result infinity", method["E6"].value, None)

    graph = workbook["Graph"]
    charts = getattr(graph, "_charts", [])
    expect("charts on Graph", len(charts), 1)
    # openpyxl keeps charts it reads only in recent versions; the drawing part proves the chart.
    with zipfile.ZipFile(path) as archive:
        names = archive.namelist()
        chart_parts = [n for n in names if n.startswith("xl/charts/chart")]
        expect("chart parts", len(chart_parts), 1)
        if chart_parts:
            xml = archive.read(chart_parts[0]).decode("utf-8")
            expect("scatter chart", "<c:scatterChart>" in xml, True)
            # The patient without values adds no series.
            expect("series count", xml.count("<c:ser>"), 4)
            expect("first series values", "<c:f>Data!$B$2:$D$2</c:f>" in xml, True)
            expect("first series X values", "<c:f>Data!$B$1:$D$1</c:f>" in xml, True)


def check_analysis(path):
    workbook = openpyxl.load_workbook(path)
    expected_names = (["Median"] + [f"Compare {k}" for k in range(1, 10)] + ["AnovaMedian",
                      "Convergence&Variability"] + [f"Covergence compare {k}" for k in range(1, 4)]
                      + ["ConvAnova"] + [f"Variability compare {k}" for k in range(1, 4)]
                      + ["VarAnova", "IdealCompare"])
    expect("analysis sheet names", workbook.sheetnames, expected_names)

    median = workbook["Median"]
    expect("Median A1", median["A1"].value, "Patient ID")
    expect("Median C1", median["C1"].value,
           "Median difference + Difference standard Deviation + offset 12")
    expect("Median B2", median["B2"].value, 3)
    expect("Median H2 (no quadrant)", median["H2"].value, None)
    expect("Median L5", median["L5"].value, "Information")
    expect("Median formula-like ID", cell(median, 6, 1), ("=1+1", "s"))

    compare7 = workbook["Compare 7"]
    expect("Compare 7 B2", compare7["B2"].value, 0)
    expect("Compare 7 K2", compare7["K2"].value, 0.25)
    expect("Compare 7 M8", compare7["M8"].value, "Rest columns except last = compared to reference")

    anova = workbook["AnovaMedian"]
    expect("AnovaMedian A1", anova["A1"].value, None)
    expect("AnovaMedian last pair header", anova.cell(row=1, column=216).value,
           "C*e^(k*x) + Difference standard Deviation + offset 12")
    expect("AnovaMedian last pair reference", anova.cell(row=5, column=215).value, 2)

    flags = workbook["Convergence&Variability"]
    expect("flags row 6", [flags.cell(row=6, column=c).value for c in range(1, 10)],
           ["flags-100", 1, 0, 0, None, "flags-100", 1, 0, 1])

    var2 = workbook["Variability compare 2"]
    expect("Variability compare 2 B1", var2["B1"].value,
           "Reference: Difference standard deviation offset 12")
    expect("Variability compare 2 E5", var2["E5"].value, 0.0)

    ideal = workbook["IdealCompare"]
    expect("IdealCompare row 4", [ideal.cell(row=4, column=c).value for c in range(1, 12)],
           ["ideal-two", 2, 1, 1, 1, 0, 0, 0, 0, 0, 0])
    expect("IdealCompare L4", ideal["L4"].value, 1.0 / 3.0)


# The IDs of escapeIds() in writerfixtures.h, in the same order.
ESCAPE_IDS = [
    "\uffff",
    "a\ufffeb",
    "\x01\x08\x0b\x0c\x1f",
    "n\x00l",
    "a\r\nb",
    "a\tb\nc",
    "x\ud800",
    "\udc00y",
    "\udc00\ud800",
    "\U0001F600 P1",
    "_x0041_",
    "ID_xFFFF_",
    "_x005F_",
    "_x00e9_",
    "_x00G1_ _x12_ __x0041__ _X0041_",
    " <&> ",
]


def check_escapes(results, analysis):
    # openpyxl gives the texts as the file holds them; its own unescape decodes the _xHHHH_ escapes.
    from openpyxl.utils.escape import unescape

    places = [
        (results, "Data", 2, 1, False),
        (results, "Method result", 1, 2, True),
        (analysis, "Median", 2, 1, False),
        (analysis, "Compare 4", 2, 1, False),
        (analysis, "Convergence&Variability", 3, 6, False),
        (analysis, "IdealCompare", 2, 1, False),
    ]
    books = {}
    for path, sheet_name, first_row, column, across in places:
        if path not in books:
            books[path] = openpyxl.load_workbook(path, read_only=True)
        sheet = books[path][sheet_name]
        rows = list(sheet.iter_rows(values_only=True))
        for k, expected in enumerate(ESCAPE_IDS):
            row = first_row if across else first_row + k
            col = column + k if across else column
            value = rows[row - 1][col - 1] if row <= len(rows) and col <= len(rows[row - 1]) else None
            if isinstance(value, str):
                value = unescape(value)
            expect(f"{sheet_name} row {row} column {col}", value, expected)


if sys.argv[1] == "--escapes":
    check_escapes(sys.argv[2], sys.argv[3])
else:
    check_results(sys.argv[1])
    check_analysis(sys.argv[2])
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
