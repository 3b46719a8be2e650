#pragma once

#include "methodagreement.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The method agreement as tables of text, one builder per table, shared by the agreement window
// (its tables, tooltips and Copy), its exported page and the report, so that all of them say the
// same. Texts belong to the agreement window's translation context.
namespace AgreementTables {

// Shown: rounded for reading, intervals in one cell, an en dash for no number; numbers in the
// default locale. Exact: every digit the double holds in the default locale without group
// separators, an interval as two columns, an empty cell for no number, so that a spreadsheet
// reads numbers only.
enum class Numbers { Shown, Exact };

struct Table
{
    QStringList header;
    QVector<QStringList> rows;
    // Per column: true for numbers (right-aligned).
    QVector<bool> numeric;
    // Per row: the combination (or measure) the row is about, for a selection.
    QVector<int> rowItems;
};

// Short names: "Med. diff. + SD" ... in combination order c = 3 l + m, and the twelve measures.
QStringList combinationNames();
QStringList measureNames();
// "1 W/W" ... "4 W/B" for quadrant 1 to 4.
QString quadrantName(int quadrant);
// What the short names stand for; and the measures' abbreviations of the literature.
QString abbreviations();
QString measureAbbreviations();

QString number(double value, Numbers numbers, int decimals = 3);
// "< 0.001" below a thousandth, else three decimals; exact, every digit.
QString pValue(double p, Numbers numbers);
// "0.612 to 0.953", or an en dash when either bound is missing.
QString interval(double low, double high, int decimals = 3);
// "Bootstrap: 2,000 resamples, seed 1960" or "Bootstrap: off"; the setting alone, "2,000
// resamples, seed 1960" or "off".
QString bootstrapNote(const agreement::MethodAgreement &agreement);
QString bootstrapSetting(const agreement::MethodAgreement &agreement);

// The nine combinations against the marks, best first (rowItems: the combination).
Table idealRanking(const agreement::MethodAgreement &agreement, Numbers numbers);
// Per quadrant of one combination against the marks: sensitivity, specificity, PPV, NPV with
// their intervals, prevalence and bias index; with combination -1, all nine one after the other.
Table quadrantAccuracy(const agreement::MethodAgreement &agreement, int combination, Numbers numbers);
// Bowker's and Stuart and Maxwell's tests of one combination, or all nine with -1.
Table symmetryTests(const agreement::MethodAgreement &agreement, int combination, Numbers numbers);
// The 36 pairs of combinations.
Table combinationPairs(const agreement::MethodAgreement &agreement, Numbers numbers);
// The six measures against the marks.
Table measureIdeal(const agreement::MethodAgreement &agreement, Numbers numbers);
// The 66 Spearman pairs with their intervals and tests.
Table measurePairs(const agreement::MethodAgreement &agreement, Numbers numbers);

// Tab-separated lines, the header first, each ending in a line feed.
QString tabSeparated(const Table &table);

// The tooltip of a kappa between two combinations (first == second: a combination with itself)
// and of a rho between two measures.
QString combinationToolTip(const agreement::MethodAgreement &agreement, int first, int second);
QString measureToolTip(const agreement::MethodAgreement &agreement, int first, int second);

} // namespace AgreementTables
