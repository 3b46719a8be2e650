/*
 * Turns a computed MethodAgreement into text: tables, names, notes and tooltips. Each table starts
 * with its header, takes its numeric flags from the header's length, then appends rows whose cells
 * must follow the header's order; rowItems grows in step with rows and maps a row back to its
 * combination, measure or pair. Numbers picks one of two layouts: Exact gives unrounded values
 * with each bound in a column of its own, Shown gives rounded values with intervals merged into
 * one cell. A missing number arrives as NaN and is turned into text here. No state is kept between
 * calls; the agreement is only read.
 */
#include "agreementtables.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

using namespace agreement;

namespace AgreementTables {

namespace {

// The window's texts: the tables, tooltips and names are the agreement window's.
struct Text
{
    // Gives Text a static tr() that looks strings up under the context AgreementWindow. With
    // another name there, translations filed under that context would no longer be found.
    Q_DECLARE_TR_FUNCTIONS(AgreementWindow)
};

// Stands for a missing number or interval in Shown text; Exact leaves the cell empty instead.
const QString kDash = QStringLiteral("\u2013");

// In Exact the digits are ungrouped, so 1234 stays "1234"; in Shown the locale groups them, as
// "1,234" in English.
QString count(qint64 value, Numbers numbers)
{
    if (numbers == Numbers::Exact)
        return QString::number(value);
    return QLocale().toString(value);
}

QString yesNo(bool value) { return value ? Text::tr("yes") : Text::tr("no"); }

// The columns of a kappa: the Wald interval as it always was, then what came later.
void appendKappa(QStringList *cells, const KappaStatistics &k, const KappaDetails &d, bool weighted, Numbers numbers)
{
    // The cells must match kappaHeader for the same weighted and numbers, one for one. Exact gives
    // 18 cells weighted (6 + 4 + 3 + 2 + 3) and 12 unweighted; Shown gives 10 weighted (5 + 3 + 2)
    // and 7 unweighted. A cell added here without its heading shifts all that follow.
    if (numbers == Numbers::Exact) {
        *cells << QString::number(k.n) << number(k.agreement, numbers) << number(k.kappa, numbers)
               << number(k.standardError, numbers) << number(k.low, numbers) << number(k.high, numbers);
        // The weighted values come in two groups, here and after the plain bootstrap bounds,
        // because the header interleaves them in the same way.
        if (weighted)
            *cells << number(d.weighted.kappa, numbers) << number(d.weighted.standardError, numbers)
                   << number(d.weighted.low, numbers) << number(d.weighted.high, numbers);
        *cells << number(d.pabak, numbers) << number(d.bootstrap.kappa.low, numbers)
               << number(d.bootstrap.kappa.high, numbers);
        if (weighted)
            *cells << number(d.bootstrap.weighted.low, numbers) << number(d.bootstrap.weighted.high, numbers);
        *cells << number(d.test.z, numbers) << pValue(d.test.p, numbers) << pValue(d.pHolm, numbers);
        // Shown leaves out the standard errors, z and the unadjusted p, so the two layouts share
        // no tail.
        return;
    }
    *cells << count(k.n, numbers) << number(k.agreement, numbers) << number(k.kappa, numbers)
           << interval(k.low, k.high) << interval(d.bootstrap.kappa.low, d.bootstrap.kappa.high);
    if (weighted)
        *cells << number(d.weighted.kappa, numbers) << interval(d.weighted.low, d.weighted.high)
               << interval(d.bootstrap.weighted.low, d.bootstrap.weighted.high);
    *cells << number(d.pabak, numbers) << pValue(d.pHolm, numbers);
}

// The headings for the cells appendKappa writes. Callers must pass both functions the same
// weighted and numbers, and put their own leading columns in front of both.
QStringList kappaHeader(bool weighted, Numbers numbers)
{
    if (numbers == Numbers::Exact) {
        QStringList header{Text::tr("n"),  Text::tr("Agreement"), Text::tr("Kappa"),
                           Text::tr("SE"), Text::tr("95% low"),   Text::tr("95% high")};
        if (weighted)
            header << Text::tr("Weighted kappa") << Text::tr("Weighted SE") << Text::tr("Weighted 95% low")
                   << Text::tr("Weighted 95% high");
        header << Text::tr("PABAK") << Text::tr("Bootstrap low") << Text::tr("Bootstrap high");
        if (weighted)
            header << Text::tr("Weighted bootstrap low") << Text::tr("Weighted bootstrap high");
        header << Text::tr("z") << Text::tr("p") << Text::tr("p (Holm)");
        return header;
    }
    QStringList header{Text::tr("n"), Text::tr("Agreement"), Text::tr("Kappa"), Text::tr("95% interval"),
                       Text::tr("Bootstrap 95%")};
    if (weighted)
        header << Text::tr("Weighted kappa") << Text::tr("Weighted 95%") << Text::tr("Weighted bootstrap");
    header << Text::tr("PABAK") << Text::tr("p (Holm)");
    return header;
}

// Flags for a table's columns: the leading textColumns are text, the rest numbers. With 2 and 12,
// columns 0 and 1 are false and 2 to 11 true. Callers complete the header first, since its size is
// the length passed in.
QVector<bool> numericAfter(int textColumns, int columns)
{
    QVector<bool> numeric(columns, true);
    // The second condition keeps the loop inside the vector when there are fewer columns than
    // textColumns.
    for (int i = 0; i < textColumns && i < columns; ++i)
        numeric[i] = false;
    return numeric;
}

// Adds three cells in Exact (value, low, high) but a single one in Shown, which is why
// quadrantAccuracy adds two extra headings per measure in Exact.
void appendProportion(QStringList *cells, const Proportion &p, Numbers numbers)
{
    if (numbers == Numbers::Exact) {
        *cells << number(p.value, numbers) << number(p.low, numbers) << number(p.high, numbers);
        return;
    }
    // Without a value the whole cell is one dash, not a sentence with dashes inside it. Exact
    // needs no such case: number() gives an empty cell for each NaN and the column count holds.
    if (std::isnan(p.value)) {
        *cells << kDash;
        return;
    }
    *cells << Text::tr("%1 (%2 of %3; %4)")
                  .arg(number(p.value, numbers, 2), count(p.count, numbers), count(p.total, numbers),
                       interval(p.low, p.high, 2));
}

} // namespace

// The position in the list is the combination's index: c / 3 picks the convergence measure and c %
// 3 the variability measure. For c = 5 that is 1 and 2, so "Lin. LS + IQR". Reordering either list
// would put wrong names on the results.
QStringList combinationNames()
{
    const QStringList convergence = {Text::tr("Med. diff."), Text::tr("Lin. LS"), Text::tr("Exp. k")};
    const QStringList variability = {Text::tr("SD"), Text::tr("Diff. SD"), Text::tr("IQR")};
    QStringList names;
    for (int c = 0; c < kCombinationCount; ++c)
        names.append(Text::tr("%1 + %2").arg(convergence.at(c / 3), variability.at(c % 3)));
    return names;
}

// The position is the measure's index, used by measureIdeal up to kProgramMeasures and by
// measurePairs up to kMeasures. Neither count may exceed the twelve names, as at() does not allow
// an index past the end.
QStringList measureNames()
{
    return {Text::tr("Med. diff."), Text::tr("Lin. LS"),     Text::tr("Exp. k"), Text::tr("SD"),
            Text::tr("Diff. SD"),   Text::tr("IQR"),         Text::tr("Mean"),   Text::tr("Sample SD"),
            Text::tr("CV %"),       Text::tr("Adjusted SD"), Text::tr("HVS %"),  Text::tr("ARV")};
}

// Quadrants count from 1 here, while the arrays in the results count from 0. A number outside 1 to
// 4 gives an empty name.
QString quadrantName(int quadrant)
{
    switch (quadrant) {
    case 1:
        return Text::tr("1 W/W");
    case 2:
        return Text::tr("2 B/W");
    case 3:
        return Text::tr("3 B/B");
    case 4:
        return Text::tr("4 W/B");
    default:
        return QString();
    }
}

QString abbreviations()
{
    return Text::tr("Med. diff.: median difference; Lin. LS: linear least squares; Exp. k: C*e^(k*x); "
                    "SD: standard deviation; Diff. SD: difference standard deviation offset; IQR: "
                    "interquartile range. Judged against the median of each measure.");
}

QString measureAbbreviations()
{
    return Text::tr("CV: coefficient of variation; HVS: HbA1c variability score; ARV: average real variability. "
                    "Each pair over the patients with a number for both.");
}

// NaN becomes an empty string in Exact and a dash in Shown. The decimals apply to Shown only.
QString number(double value, Numbers numbers, int decimals)
{
    if (numbers == Numbers::Exact) {
        if (std::isnan(value))
            return QString();
        // Exact keeps the locale's decimal sign but drops its group separators, and writes the
        // fewest digits that still read back as the same double: 0.1 stays "0.1", while 1234.5
        // becomes "1234,5" in a German locale.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value, 'g', QLocale::FloatingPointShortest);
    }
    if (std::isnan(value))
        return kDash;
    return QLocale().toString(value, 'f', decimals);
}

// NaN has to leave through number() first: it compares false with 0.001 and would otherwise reach
// the plain formatting at the end.
QString pValue(double p, Numbers numbers)
{
    if (numbers == Numbers::Exact || std::isnan(p))
        return number(p, numbers);
    // Three decimals would print 0.0004 as "0.000", so smaller values give the bound instead.
    // Exactly 0.001 is still printed as a number.
    if (p < 0.001)
        return Text::tr("< %1").arg(QLocale().toString(0.001, 'f', 3));
    return QLocale().toString(p, 'f', 3);
}

// Rounded text for Shown and the tooltips; Exact writes the two bounds as separate cells. One
// missing bound is enough to make the whole interval a dash.
QString interval(double low, double high, int decimals)
{
    if (std::isnan(low) || std::isnan(high))
        return kDash;
    return Text::tr("%1 to %2").arg(QLocale().toString(low, 'f', decimals), QLocale().toString(high, 'f', decimals));
}

QString bootstrapSetting(const MethodAgreement &agreement)
{
    // Zero or fewer resamples reads as "off", and the seed is then not mentioned.
    if (agreement.bootstrapReplicates <= 0)
        return Text::tr("off");
    // The number of resamples is grouped by the locale, while the seed goes in as plain digits.
    return Text::tr("%1 resamples, seed %2")
        .arg(QLocale().toString(agreement.bootstrapReplicates))
        .arg(agreement.bootstrapSeed);
}

QString bootstrapNote(const MethodAgreement &agreement)
{
    return Text::tr("Bootstrap: %1").arg(bootstrapSetting(agreement));
}

// Rows follow rankedByIdeal, not the combination's index, so a row's place in this table says
// nothing about which combination it is; rowItems does.
Table idealRanking(const MethodAgreement &agreement, Numbers numbers)
{
    Table table;
    const QStringList names = combinationNames();
    table.header = QStringList{Text::tr("Rank"), Text::tr("Combination")} + kappaHeader(true, numbers);
    table.numeric = numericAfter(2, table.header.size());
    // The rank is a number although it stands before the text column, so its flag is set back
    // after numericAfter cleared it.
    table.numeric[0] = true;
    const std::array<int, kCombinationCount> ranked = rankedByIdeal(agreement);
    for (int position = 0; position < kCombinationCount; ++position) {
        const int c = ranked[std::size_t(position)];
        const IdealAgreement &ideal = agreement.ideal[std::size_t(c)];
        // The rank is the position plus one, so combinations with equal kappa still get different
        // ranks.
        QStringList cells{QString::number(position + 1), names.at(c)};
        appendKappa(&cells, ideal.statistics, ideal.details, true, numbers);
        table.rows.append(cells);
        table.rowItems.append(c);
    }
    return table;
}

// A negative combination means all of them, with their names in an extra first column; otherwise
// only that one's four quadrants are listed. An index past the last combination gives a header
// without rows.
Table quadrantAccuracy(const MethodAgreement &agreement, int combination, Numbers numbers)
{
    Table table;
    const bool all = combination < 0;
    if (all)
        table.header << Text::tr("Combination");
    table.header << Text::tr("Quadrant");
    const QStringList measures = {Text::tr("Sensitivity"), Text::tr("Specificity"), Text::tr("PPV"), Text::tr("NPV")};
    for (const QString &measure : measures) {
        table.header << measure;
        // These two headings pair with the extra cells appendProportion writes in Exact.
        if (numbers == Numbers::Exact)
            table.header << Text::tr("%1 95% low").arg(measure) << Text::tr("%1 95% high").arg(measure);
    }
    table.header << Text::tr("Prevalence index") << Text::tr("Bias index");
    table.numeric = numericAfter(all ? 2 : 1, table.header.size());
    if (numbers == Numbers::Shown) {
        // "0.77 (10 of 13; 0.50 to 0.92)" reads from the left.
        for (int i = all ? 2 : 1; i < table.header.size() - 2; ++i)
            table.numeric[i] = false;
    }
    const QStringList names = combinationNames();
    for (int c = 0; c < kCombinationCount; ++c) {
        if (!all && c != combination)
            continue;
        const IdealAgreement &ideal = agreement.ideal[std::size_t(c)];
        // q is the quadrant's number from 1 to 4, hence q - 1 for the arrays. All four rows carry
        // the same combination in rowItems.
        for (int q = 1; q <= 4; ++q) {
            QStringList cells;
            if (all)
                cells << names.at(c);
            cells << quadrantName(q);
            const QuadrantAccuracy &a = ideal.quadrants[std::size_t(q - 1)];
            appendProportion(&cells, a.sensitivity, numbers);
            appendProportion(&cells, a.specificity, numbers);
            appendProportion(&cells, a.ppv, numbers);
            appendProportion(&cells, a.npv, numbers);
            cells << number(ideal.prevalence[std::size_t(q - 1)].prevalenceIndex, numbers)
                  << number(ideal.prevalence[std::size_t(q - 1)].biasIndex, numbers);
            table.rows.append(cells);
            table.rowItems.append(c);
        }
    }
    return table;
}

// Two rows per combination, one for each test. A negative combination lists all and adds the name
// column, as in quadrantAccuracy.
Table symmetryTests(const MethodAgreement &agreement, int combination, Numbers numbers)
{
    Table table;
    const bool all = combination < 0;
    if (all)
        table.header << Text::tr("Combination");
    table.header << Text::tr("Test") << Text::tr("Chi-square") << Text::tr("df") << Text::tr("p") << Text::tr("p (Holm)");
    table.numeric = numericAfter(all ? 2 : 1, table.header.size());
    const QStringList names = combinationNames();
    for (int c = 0; c < kCombinationCount; ++c) {
        if (!all && c != combination)
            continue;
        const IdealAgreement &ideal = agreement.ideal[std::size_t(c)];
        // Adds one row. The Holm-adjusted p is passed separately because it is kept beside the
        // test in the results, not within it.
        const auto row = [&](const QString &name, const ChiSquareTest &test, double pHolm) {
            QStringList cells;
            if (all)
                cells << names.at(c);
            // In Shown the statistic gets two decimals and the degrees of freedom none; in Exact
            // both decimals are ignored.
            cells << name << number(test.statistic, numbers, 2) << number(test.df, numbers, 0)
                  << pValue(test.p, numbers) << pValue(pHolm, numbers);
            table.rows.append(cells);
            table.rowItems.append(c);
        };
        row(Text::tr("Bowker (symmetry)"), ideal.bowker, ideal.bowkerPHolm);
        row(Text::tr("Stuart-Maxwell (marginal homogeneity)"), ideal.stuartMaxwell, ideal.stuartMaxwellPHolm);
    }
    return table;
}

// Each unordered pair once, as c2 starts above c1: nine combinations give 9 * 8 / 2 = 36 rows and
// none of a combination with itself.
Table combinationPairs(const MethodAgreement &agreement, Numbers numbers)
{
    Table table;
    const QStringList names = combinationNames();
    table.header = QStringList{Text::tr("First"), Text::tr("Second")} + kappaHeader(true, numbers)
        + QStringList{Text::tr("Shares an axis")};
    table.numeric = numericAfter(2, table.header.size());
    // The last column holds yes or no, so it is set back to text after numericAfter marked it as a
    // number.
    table.numeric.last() = false;
    for (int c1 = 0; c1 < kCombinationCount; ++c1) {
        for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2) {
            QStringList cells{names.at(c1), names.at(c2)};
            appendKappa(&cells, agreement.combinationPair(c1, c2), agreement.combinationPairDetails(c1, c2), true,
                        numbers);
            cells << yesNo(sharesAxis(c1, c2));
            table.rows.append(cells);
            // Here rowItems holds the index of the pair, not of a combination, so it must not be
            // used to look up a single combination.
            table.rowItems.append(pairIndex(c1, c2, kCombinationCount));
        }
    }
    return table;
}

// Only the first kProgramMeasures measures are listed. The false given to both the header and the
// cells leaves out the weighted columns; the two must change together.
Table measureIdeal(const MethodAgreement &agreement, Numbers numbers)
{
    Table table;
    const QStringList names = measureNames();
    table.header = QStringList{Text::tr("Measure")} + kappaHeader(false, numbers);
    table.numeric = numericAfter(1, table.header.size());
    for (int m = 0; m < kProgramMeasures; ++m) {
        QStringList cells{names.at(m)};
        appendKappa(&cells, agreement.measureIdeal[std::size_t(m)], agreement.measureIdealDetails[std::size_t(m)], false,
                    numbers);
        table.rows.append(cells);
        table.rowItems.append(m);
    }
    return table;
}

Table measurePairs(const MethodAgreement &agreement, Numbers numbers)
{
    Table table;
    const QStringList names = measureNames();
    table.header = QStringList{Text::tr("First"), Text::tr("Second"), Text::tr("n"), Text::tr("Rho")};
    // The same choice is made again for the cells below: two bounds in Exact, one interval in
    // Shown.
    if (numbers == Numbers::Exact)
        table.header << Text::tr("95% low") << Text::tr("95% high");
    else
        table.header << Text::tr("95% interval");
    table.header << Text::tr("p") << Text::tr("p (Holm)");
    table.numeric = numericAfter(2, table.header.size());
    for (int a = 0; a < kMeasures; ++a) {
        for (int b = a + 1; b < kMeasures; ++b) {
            // One index serves the correlation, its inference and its Holm-adjusted p, and goes
            // into rowItems, so those three arrays must share the order pairIndex gives.
            const int index = pairIndex(a, b, kMeasures);
            const RankCorrelation &r = agreement.measures[std::size_t(index)];
            const CorrelationInference &inference = agreement.measureInference[std::size_t(index)];
            QStringList cells{names.at(a), names.at(b), count(r.n, numbers), number(r.rho, numbers)};
            if (numbers == Numbers::Exact)
                cells << number(inference.low, numbers) << number(inference.high, numbers);
            else
                cells << interval(inference.low, inference.high);
            cells << pValue(inference.p, numbers) << pValue(agreement.measurePHolm[std::size_t(index)], numbers);
            table.rows.append(cells);
            table.rowItems.append(index);
        }
    }
    return table;
}

// The header and each row end in a newline, the last one too. Cells are joined as they are,
// without quoting, so a cell must contain no tab or newline.
QString tabSeparated(const Table &table)
{
    const QChar tab(QLatin1Char('\t'));
    QString text = table.header.join(tab) + QLatin1Char('\n');
    for (const QStringList &row : table.rows)
        text += row.join(tab) + QLatin1Char('\n');
    return text;
}

QString combinationToolTip(const MethodAgreement &agreement, int first, int second)
{
    const QStringList names = combinationNames();
    const KappaStatistics &k = agreement.combinationPair(first, second);
    QString text = Text::tr("%1 and %2\nn = %3\nAgreement p_o = %4\nKappa = %5, 95% interval %6")
                       .arg(names.value(first), names.value(second), QLocale().toString(k.n),
                            number(k.agreement, Numbers::Shown), number(k.kappa, Numbers::Shown),
                            interval(k.low, k.high));
    // On the diagonal the text ends here, so the details are asked for only with two different
    // combinations.
    if (first == second)
        return text;
    const KappaDetails &d = agreement.combinationPairDetails(first, second);
    text += Text::tr("\nBootstrap 95% interval %1").arg(interval(d.bootstrap.kappa.low, d.bootstrap.kappa.high));
    text += Text::tr("\nWeighted kappa = %1, 95% interval %2, bootstrap %3")
                .arg(number(d.weighted.kappa, Numbers::Shown), interval(d.weighted.low, d.weighted.high),
                     interval(d.bootstrap.weighted.low, d.bootstrap.weighted.high));
    text += Text::tr("\nPABAK = %1").arg(number(d.pabak, Numbers::Shown));
    text += Text::tr("\nz = %1, p = %2 (Holm %3)")
                .arg(number(d.test.z, Numbers::Shown, 2), pValue(d.test.p, Numbers::Shown),
                     pValue(d.pHolm, Numbers::Shown));
    // Tells the reader not to take a high kappa as a finding. By their names, combinations 0 and 1
    // both use "Med. diff.", whereas 0 and 4 have no measure in common.
    if (sharesAxis(first, second))
        text += Text::tr("\nShares an axis: both use the same measure on one axis, so they agree on that letter "
                         "for every patient and kappa is high by construction.");
    return text;
}

QString measureToolTip(const MethodAgreement &agreement, int first, int second)
{
    const QStringList names = measureNames();
    const RankCorrelation &r = agreement.measurePair(first, second);
    QString text = Text::tr("%1 and %2\nn = %3\nSpearman's rho = %4")
                       .arg(names.value(first), names.value(second), QLocale().toString(r.n),
                            number(r.rho, Numbers::Shown));
    // The arrays hold each pair once with the smaller index first, as measurePairs walks them.
    // Sorting lets the two mirrored cells of the heatmap give the same values: 5 and 2 are looked
    // up as 2 and 5.
    const int index = pairIndex(std::min(first, second), std::max(first, second), kMeasures);
    // A negative index means there is no such pair; the text then ends before the arrays are read
    // with it.
    if (index < 0)
        return text;
    const CorrelationInference &inference = agreement.measureInference[std::size_t(index)];
    text += Text::tr("\n95% interval %1\np = %2 (Holm %3)")
                .arg(interval(inference.low, inference.high), pValue(inference.p, Numbers::Shown),
                     pValue(agreement.measurePHolm[std::size_t(index)], Numbers::Shown));
    return text;
}

} // namespace AgreementTables
