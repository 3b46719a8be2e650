#include "agreementreport.h"

#include "agreementpictures.h"
#include "agreementtables.h"
#include "groupsgraph.h"
#include "quadrants.h"
#include "textsafety.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include <cmath>
#include <functional>

using namespace agreement;
using AgreementTables::Numbers;
using AgreementTables::Table;

namespace {

// Gives the free functions here a tr() with a fixed translation context, since they belong to no
// QObject class. The context name is part of the lookup key, so changing it detaches the existing
// translations.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(AgreementReport)
};

// The names of the settings, as the settings dialog gives them.
struct SettingsText
{
    // The source strings passed through this context must match the dialog's character for
    // character. A string without a match is shown untranslated.
    Q_DECLARE_TR_FUNCTIONS(SettingsDialog)
};

// Kept by hand: it has to equal the number of drawers in writeAgreementReport and the highest
// number passed to begin, because each foot prints it as the total.
constexpr int kPages = 8;
constexpr double kBodyPoints = 9.0;
// In painter units, which are points at the writer's 72 dpi. Tables and pictures are followed by
// the whole gap, headings and paragraphs by half of it, 4 points.
constexpr double kGap = 8.0;

// The index is the one sourcePage uses to pick the centre value, so the order of the cases must
// match the order of the convergence triple. An index outside 0 to 2 gives an empty name, and so
// an empty cell in the settings table.
QString convergenceName(int method)
{
    switch (method) {
    case 0:
        return SettingsText::tr("Median difference");
    case 1:
        return SettingsText::tr("Linear least squares");
    case 2:
        return SettingsText::tr("C*e^(k*x)");
    default:
        return QString();
    }
}

// Follows the order of the variability triple in the same way, with an empty name for an index
// outside 0 to 2.
QString variabilityName(int method)
{
    switch (method) {
    case 0:
        return SettingsText::tr("Standard deviation");
    case 1:
        return SettingsText::tr("Difference standard deviation offset");
    case 2:
        return SettingsText::tr("Interquartile range");
    default:
        return QString();
    }
}

// For text that goes into setHtml. Escaping comes last, on the finished plain text, so that a
// character such as the > in "Help > Methods" becomes an entity and is not read as markup. Apply
// it to text only, never to a string that already holds tags.
QString escaped(const QString &text) { return xmlSafeText(text).toHtmlEscaped(); }

// The columns of a table given by their positions.
Table columns(const Table &table, const QVector<int> &keep)
{
    // The result follows the order of keep, and a position may be used in several calls, as
    // idealPage does to repeat the leading columns. A position past the end gives an empty header
    // or cell instead of failing.
    Table result;
    for (int c : keep) {
        result.header << table.header.value(c);
        // The numeric flags may be fewer than the headers; a column without a flag counts as text.
        result.numeric << (c < table.numeric.size() && table.numeric.at(c));
    }
    for (const QStringList &row : table.rows) {
        QStringList cells;
        for (int c : keep)
            cells << row.value(c);
        result.rows << cells;
    }
    // Can be copied whole because rows are neither dropped nor reordered here, only their cells
    // are chosen.
    result.rowItems = table.rowItems;
    return result;
}

class Pages
{
public:
    Pages(QPainter *target, const QRectF &paintArea, const ReportInput &reportInput)
        : painter(target), page(paintArea), input(reportInput)
    {
        body = painter->font();
        body.setPointSizeF(kBodyPoints);
        painter->setFont(body);
    }

    // The text of a page's foot, and the area above it.
    QRectF begin(int number)
    {
        // Painter state carries over from one page to the next, so font and pen are set afresh
        // here. This happens before save(), so that restore() brings back these values and they
        // hold for the rest of the page.
        painter->setFont(body);
        painter->setPen(Qt::black);
        QFont small = body;
        small.setPointSizeF(kBodyPoints - 1.5);
        painter->save();
        painter->setFont(small);
        painter->setPen(QColor(0x55, 0x55, 0x55));
        const double footHeight = QFontMetricsF(small).height();
        const QRectF foot(page.left(), page.bottom() - footHeight, page.width(), footHeight);
        // The two-argument form of arg fills both places in one pass. Chained calls would take a
        // "%2" inside a workbook name for the place of the sheet.
        painter->drawText(foot, Qt::AlignLeft | Qt::AlignVCenter,
                          xmlSafeText(Text::tr("%1, sheet %2: method agreement report")
                                          .arg(input.workbookFile, input.sheet)));
        painter->drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                          Text::tr("Page %1 of %2").arg(number).arg(kPages));
        painter->restore();
        // The body area ends one gap above the foot, so content that stays inside the returned
        // rectangle cannot touch it.
        return QRectF(page.left(), page.top(), page.width(), page.height() - footHeight - kGap);
    }

    // A heading at the top of area; returns what is left below it.
    QRectF heading(const QRectF &area, const QString &text, double points = 13.0)
    {
        // Works on a copy of the body font and restores the painter afterwards, because paragraph
        // draws with whatever font is current. The height is that of a single line; headings are
        // not wrapped.
        QFont font = body;
        font.setPointSizeF(points);
        font.setBold(true);
        painter->save();
        painter->setFont(font);
        const double height = QFontMetricsF(font).height();
        painter->drawText(QRectF(area.left(), area.top(), area.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                          xmlSafeText(text));
        painter->restore();
        return area.adjusted(0, height + kGap / 2, 0, 0);
    }

    // Wrapped text at the top of area; returns what is left below it.
    QRectF paragraph(const QRectF &area, const QString &text)
    {
        // The same cleaned string is measured and drawn, so the height taken off the area is the
        // height of what appears.
        const QString safe = xmlSafeText(text);
        // The very tall rectangle lets the width alone decide the wrapping, so the full height of
        // the text is measured even where the area is shorter.
        const QRectF bounds =
            painter->boundingRect(QRectF(area.left(), area.top(), area.width(), 1e6), Qt::TextWordWrap, safe);
        painter->drawText(QRectF(area.left(), area.top(), area.width(), bounds.height()),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, safe);
        return area.adjusted(0, bounds.height() + kGap / 2, 0, 0);
    }

    // Rich text over the whole of area.
    void html(const QRectF &area, const QString &text)
    {
        QTextDocument document;
        // Ties the layout to the resolution of the PDF device. Without it the text would be
        // measured for the screen, and its sizes and line breaks would not fit the page.
        document.documentLayout()->setPaintDevice(painter->device());
        document.setDefaultFont(body);
        document.setHtml(text);
        document.setTextWidth(area.width());
        painter->save();
        painter->translate(area.topLeft());
        // The document draws from its own origin, hence the translation. The rectangle also clips:
        // text beyond the area is not carried over to another page, so the methods text has to fit
        // on one.
        document.drawContents(painter, QRectF(0, 0, area.width(), area.height()));
        painter->restore();
    }

    // Draws a table at the top of area and returns what is left below it. The height is not known
    // beforehand; it is what drawTable reports as used, plus one gap.
    QRectF table(const QRectF &area, const Table &content, double points = kBodyPoints - 1)
    {
        painter->save();
        QFont font = body;
        font.setPointSizeF(points);
        painter->setFont(font);
        const double used = AgreementPictures::drawTable(painter, content, area);
        painter->restore();
        return area.adjusted(0, used + kGap, 0, 0);
    }

    // Not owned. The page functions use it directly for pictures, and each wraps its translation
    // in save() and restore() so that later helpers still work in page coordinates.
    QPainter *painter;
    // The printable area inside the margins, with its origin at (0, 0).
    QRectF page;
    // A reference, so the input must outlive this object.
    const ReportInput &input;
    QFont body;
};

// Page 1: the settings table, then the groups graph in whatever height the table leaves. A row
// added to the table therefore makes the graph smaller.
void sourcePage(Pages &pages)
{
    const ReportInput &input = pages.input;
    QPainter *painter = pages.painter;
    QRectF area = pages.begin(1);
    area = pages.heading(area, Text::tr("Method agreement report"), 16.0);

    const QLocale locale;
    const MethodAgreement &a = input.agreement;
    // Applies to the groups graph and its counts only. The method agreement keeps to the median
    // centre whatever this setting says, which is why the table has a row of its own for it.
    const PatientScores &centre = input.medianCentre ? input.medianCenter : input.averageCenter;
    // Guards the index before at(): a method outside 0 to 2 gives not-a-number as the centre
    // value.
    const auto centreOf = [](const MethodTriple &triple, int method) {
        return method >= 0 && method <= 2 ? triple.at(std::size_t(method)) : kNotANumber;
    };
    // Takes the same scores, methods and centre as drawGroupsGraph below, so that the table and
    // the picture describe the same placement.
    const ResultGraph::QuadrantCounts counts =
        ResultGraph::quadrantCounts(input.scores, input.convergenceMethod, input.variabilityMethod,
                                    centreOf(centre.convergence, input.convergenceMethod),
                                    centreOf(centre.variability, input.variabilityMethod));

    Table facts;
    facts.header = QStringList{Text::tr("Source and settings"), QString()};
    facts.numeric = {false, false};
    // Each row has exactly two cells, to match the two-column header above.
    const auto fact = [&facts](const QString &name, const QString &value) { facts.rows.append({name, value}); };
    fact(Text::tr("Workbook"), input.workbookFile);
    fact(Text::tr("Sheet"), input.sheet);
    fact(Text::tr("Written"), locale.toString(input.created, QLocale::LongFormat));
    fact(Text::tr("Program"), Text::tr("Glycated Hemoglobin %1").arg(input.programVersion));
    fact(Text::tr("Convergence measure"), convergenceName(input.convergenceMethod));
    fact(Text::tr("Variability measure"), variabilityName(input.variabilityMethod));
    fact(Text::tr("Centre"), input.medianCentre ? SettingsText::tr("Median") : SettingsText::tr("Average"));
    fact(Text::tr("Offset count"), locale.toString(input.offset));
    fact(SettingsText::tr("Time axis"), input.yearsAxis ? SettingsText::tr("Years since the first visit")
                                                         : SettingsText::tr("Visit number (as defined)"));
    // Zero means that no minimum is in force, so it is put in words; otherwise the number of
    // patients it leaves unclassified is given with it.
    fact(SettingsText::tr("Minimum visits"),
         input.minimumVisits == 0
             ? SettingsText::tr("every patient")
             : Text::tr("%1 (not classified: %2)")
                   .arg(locale.toString(input.minimumVisits), locale.toString(counts.notClassified)));
    fact(Text::tr("Method agreement"), Text::tr("judged against the median centre"));
    fact(Text::tr("Bootstrap"), AgreementTables::bootstrapSetting(a));
    // The cast picks one overload of toString, whatever integer type the container's size has.
    fact(Text::tr("Patients"), locale.toString(qint64(input.scores.size())));
    fact(Text::tr("In a quadrant of the groups graph"),
         Text::tr("%1 (left out for want of a value: %2)")
             .arg(locale.toString(counts.placed()), locale.toString(counts.leftOut())));
    // The counts are indexed by the quadrant number itself, so the loop runs from 1 to 4. They are
    // set against the placed patients, not against all patients of the sheet.
    for (int q = 1; q <= 4; ++q)
        fact(Text::tr("Quadrant %1").arg(AgreementTables::quadrantName(q)),
             ResultGraph::countText(counts.counts[std::size_t(q)], counts.placed(), locale, Text::tr("%1 · %2 %")));
    fact(Text::tr("With an ideal mark"), locale.toString(a.markedPatients));
    area = pages.table(area, facts, kBodyPoints);

    area = pages.heading(area, Text::tr("Groups graph"), 11.0);
    area = pages.paragraph(area, Text::tr("Every patient placed against the %1 centre of the settings' measures, with "
                                          "the count and share of each quadrant.")
                                     .arg(input.medianCentre ? SettingsText::tr("Median").toLower()
                                                             : SettingsText::tr("Average").toLower()));
    // The graph has the full width but is never taller than wide: with a width of 510, 300 points
    // of free height give 510 by 300, and 600 give 510 by 510.
    const double side = std::min(area.width(), area.height());
    painter->save();
    painter->translate(area.left(), area.top());
    drawGroupsGraph(painter, QSizeF(area.width(), side), input.scores, centre, input.convergenceMethod,
                    input.variabilityMethod, locale);
    painter->restore();
}

// Page 2: the nine combinations against the marks, then the best one in detail.
void idealPage(Pages &pages)
{
    QPainter *painter = pages.painter;
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(2);
    area = pages.heading(area, Text::tr("Agreement with the ideal marks"));
    // The page is begun before this test, so a report without marks still has all its pages and
    // the printed total holds. Returning here also keeps the ranking from being asked for without
    // marked patients.
    if (a.markedPatients == 0) {
        pages.paragraph(area, Text::tr("No patient has an ideal quadrant, so nothing is compared with the marks. Mark "
                                       "patients in the program (right-click a patient) or give the batch command "
                                       "a marks file with --ideal."));
        return;
    }
    area = pages.paragraph(area, Text::tr("The nine combinations against the %1 marked patients, best kappa first. "
                                          "The weighted kappa gives half credit to quadrants that share a letter; "
                                          "PABAK adjusts kappa for prevalence and bias; p is the test of kappa = 0, "
                                          "Holm-adjusted over the nine.")
                                     .arg(QLocale().toString(a.markedPatients)));
    // An index from 0 to 8 in the order c = 3 l + m. For example, 5 is convergence measure 1 with
    // variability measure 2: least squares with the interquartile range.
    const int best = rankedByIdeal(a)[0];
    // A quarter of the free height, at most 170 points: 600 free points give 150, while 700 would
    // give 175 and are held to 170.
    const double pictureHeight = std::min(170.0, area.height() * 0.25);
    painter->save();
    painter->translate(area.topLeft());
    AgreementPictures::drawRanking(painter, a, best, QRectF(0, 0, area.width(), pictureHeight));
    painter->restore();
    area.adjust(0, pictureHeight + kGap, 0, 0);

    // Printed as two tables, since twelve columns are a lot for the page width. Columns 0 and 1
    // appear in both, so that each row can still be told apart. The positions depend on the column
    // order of idealRanking.
    const Table ranking = AgreementTables::idealRanking(a, Numbers::Shown);
    area = pages.table(area, columns(ranking, {0, 1, 2, 3, 4, 5, 6}));
    area = pages.table(area, columns(ranking, {0, 1, 7, 8, 9, 10, 11}));

    area = pages.heading(area, Text::tr("Best combination: %1").arg(AgreementTables::combinationNames().value(best)),
                         11.0);
    // The largest square within 190 points, 40% of the width and the free height. On a width of
    // 510 the 40% are 204, so 190 decides unless less height is left.
    const double matrixSide = std::min(190.0, std::min(area.width() * 0.4, area.height()));
    painter->save();
    painter->translate(area.topLeft());
    AgreementPictures::drawConfusion(painter, a, best, QRectF(0, 0, matrixSide, matrixSide));
    painter->restore();
    // The strip beside the matrix: with a width of 510 and a matrix of 190 it is 510 - 190 - 8 =
    // 312 points wide. The text and the table below are stacked inside it, independent of area.
    QRectF right(area.left() + matrixSide + kGap, area.top() + kGap, area.width() - matrixSide - kGap, matrixSide);
    right = pages.paragraph(right, Text::tr("Tests of its confusion matrix (Holm over the 9 x 2 tests):"));
    right = pages.table(right, AgreementTables::symmetryTests(a, best, Numbers::Shown));
    pages.paragraph(right, Text::tr("Its quadrants against the marks follow on the next page."));
}

void quadrantsPage(Pages &pages)
{
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(3);
    area = pages.heading(area, Text::tr("Per quadrant against the marks"));
    if (a.markedPatients == 0) {
        pages.paragraph(area, Text::tr("Without ideal marks there is nothing to show here."));
        return;
    }
    // The same call as on page 2, so both pages speak of the same best combination.
    const int best = rankedByIdeal(a)[0];
    area = pages.paragraph(area, Text::tr("Sensitivity, specificity and predictive values of each quadrant against "
                                          "the patients marked in it: the share, its count and its Wilson 95% "
                                          "interval; the prevalence and bias index of the quadrant against the "
                                          "rest. First the best combination, %1, then all nine.")
                                     .arg(AgreementTables::combinationNames().value(best)));
    area = pages.table(area, AgreementTables::quadrantAccuracy(a, best, Numbers::Shown), kBodyPoints - 1);
    // The index -1 asks for all nine combinations instead of one; the smaller type makes room for
    // the many rows.
    pages.table(area, AgreementTables::quadrantAccuracy(a, -1, Numbers::Shown), kBodyPoints - 2.5);
}

// Page 4: the tests shown on page 2 for the best combination, here for all nine through the index
// -1.
void testsPage(Pages &pages)
{
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(4);
    area = pages.heading(area, Text::tr("Is the disagreement systematic?"));
    if (a.markedPatients == 0) {
        pages.paragraph(area, Text::tr("Without ideal marks there is nothing to show here."));
        return;
    }
    area = pages.paragraph(area, Text::tr("For each combination against the marks: Bowker's test of symmetry "
                                          "(the combination confuses quadrant i with j as often as j with i) and "
                                          "the Stuart-Maxwell test of marginal homogeneity (it gives each quadrant "
                                          "as often as the marks do). A small p says that the disagreement leans "
                                          "one way. Holm-adjusted over the 9 x 2 tests."));
    pages.table(area, AgreementTables::symmetryTests(a, -1, Numbers::Shown));
}

// Page 5 needs no test for marks, because the combinations are compared with each other and not
// with the marks.
void combinationsPage(Pages &pages)
{
    QPainter *painter = pages.painter;
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(5);
    area = pages.heading(area, Text::tr("The combinations with each other"));
    area = pages.paragraph(area, Text::tr("Cohen's kappa of every pair of combinations over the patients with a "
                                          "quadrant under both; the figures of each pair follow on the next "
                                          "page."));
    const double side = std::min(area.width(), area.height());
    painter->save();
    painter->translate(area.topLeft());
    AgreementPictures::drawHeatmap(painter, AgreementPictures::combinationsHeatmap(a), area.width(), side);
    painter->restore();
}

void pairsPage(Pages &pages)
{
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(6);
    area = pages.heading(area, Text::tr("Every pair of combinations"));
    area = pages.paragraph(area, Text::tr("Kappa with its large-sample and bootstrap 95% intervals, the weighted "
                                          "kappa, PABAK and the test of kappa = 0 (Holm-adjusted over the 36 "
                                          "pairs). Pairs that share an axis agree on one letter for every patient."));
    const Table pairs = AgreementTables::combinationPairs(a, Numbers::Shown);
    // Column 3 is left out here. The positions refer to the columns of combinationPairs, so a
    // change of their order there has to be followed in this list.
    pages.table(area, columns(pairs, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}), kBodyPoints - 1.5);
}

void measuresPage(Pages &pages)
{
    QPainter *painter = pages.painter;
    const MethodAgreement &a = pages.input.agreement;
    QRectF area = pages.begin(7);
    area = pages.heading(area, Text::tr("The single measures"));
    // At most 60% of the free height, so that the paragraph and the table below keep the rest: 700
    // free points limit the heat map to 420.
    const double side = std::min(area.width(), area.height() * 0.6);
    painter->save();
    painter->translate(area.topLeft());
    AgreementPictures::drawHeatmap(painter, AgreementPictures::measuresHeatmap(a), area.width(), side);
    painter->restore();
    area.adjust(0, side + kGap, 0, 0);
    area = pages.paragraph(area, Text::tr("Each program measure against the ideal marks on its own axis (B below the "
                                          "median, W at or above it):"));
    pages.table(area, AgreementTables::measureIdeal(a, Numbers::Shown));
}

// Puts the methods text together as HTML. Tags are added as literals around text that has been
// escaped separately; escaping the finished string would print the tags.
QString methodsHtml(const ReportInput &input)
{
    const MethodAgreement &a = input.agreement;
    QString html = QStringLiteral("<p>") +
        escaped(Text::tr("Every patient is scored on three convergence measures (the median of the differences "
                         "between consecutive values, the slope of a least-squares line, the exponent k of a fit "
                         "C*e^(k*x)) and three variability measures (the standard deviation, the standard "
                         "deviation of the differences after an offset, the interquartile range). A value below "
                         "the population's median of its measure is better (B), at or above it worse (W); the "
                         "letters of one convergence and one variability measure place the patient in quadrant "
                         "1 W/W, 2 B/W, 3 B/B or 4 W/B. The method agreement compares the nine combinations c = "
                         "3 l + m of convergence measure l and variability measure m, always against the median "
                         "centre.")) +
        QStringLiteral("</p><ul>");
    // These texts state formulas and constants that are computed elsewhere, so both have to change
    // together. The family sizes follow from the counts: nine combinations give 9 * 8 / 2 = 36
    // pairs. PABAK for four quadrants is 0 at p_o = 0.25 and 1 at p_o = 1.
    const QStringList items = {
        Text::tr("Cohen's kappa (Cohen, 1960) with the large-sample standard error of Fleiss, Cohen and Everitt "
                 "(1969) and the interval kappa ± 1.959964 SE; the z test of kappa = 0 with the standard error "
                 "under the null hypothesis of the same source, two-sided."),
        Text::tr("The weighted kappa (Cohen, 1968) with the axis weights 1 for the same quadrant, 0.5 for two "
                 "quadrants that share the letter of one axis, 0 for opposite quadrants; its standard error after "
                 "Fleiss, Cohen and Everitt (1969)."),
        Text::tr("The prevalence-adjusted bias-adjusted kappa, PABAK = (4 p_o - 1) / 3, and for each quadrant "
                 "against the rest the prevalence index (a - d) / n and the bias index (b - c) / n (Byrt, Bishop "
                 "and Carlin, 1993)."),
        Text::tr("Per quadrant against the marks: sensitivity, specificity, positive and negative predictive "
                 "value, each with the score interval of Wilson (1927)."),
        Text::tr("Bowker's (1948) test of symmetry and the Stuart-Maxwell test of marginal homogeneity (Stuart, "
                 "1955; Maxwell, 1970) of each confusion matrix, over the quadrants either rating uses."),
        Text::tr("Spearman's rank correlation (Spearman, 1904) with its t test (n - 2 degrees of freedom) and the "
                 "Fisher-z interval with the standard error of Bonett and Wright (2000)."),
        Text::tr("Holm's (1979) adjustment within each family of tests: the 36 pairs of combinations, the 9 "
                 "combinations against the marks, the 66 pairs of measures, the 6 measures against the marks, "
                 "and the 9 x 2 tests of symmetry and homogeneity."),
        a.bootstrapReplicates > 0
            ? Text::tr("Percentile bootstrap intervals of every kappa and weighted kappa (Efron and Tibshirani, "
                       "1993): %1; the patients of each table are resampled as a multinomial draw of its cells "
                       "(binomial draws after Hörmann, 1993; xoshiro256** random numbers), so the intervals are "
                       "the same on every run.")
                  .arg(AgreementTables::bootstrapSetting(a))
            : Text::tr("The bootstrap was turned off for this report: its intervals are left empty."),
        Text::tr("A dash stands for a figure that is undefined: no patients, all in one category, or no marks."),
    };
    for (const QString &item : items)
        html += QStringLiteral("<li>") + escaped(item) + QStringLiteral("</li>");
    html += QStringLiteral("</ul><p><b>") + escaped(Text::tr("References")) + QStringLiteral("</b></p><p>");
    // Ordered by first author, then year, and left untranslated. A source cited in the items above
    // needs its entry here.
    const QStringList references = {
        QStringLiteral("Bonett DG, Wright TA. Sample size requirements for estimating Pearson, Kendall and Spearman "
                       "correlations. Psychometrika 2000;65(1):23-28."),
        QStringLiteral("Bowker AH. A test for symmetry in contingency tables. J Am Stat Assoc 1948;43(244):572-574."),
        QStringLiteral("Byrt T, Bishop J, Carlin JB. Bias, prevalence and kappa. J Clin Epidemiol "
                       "1993;46(5):423-429."),
        QStringLiteral("Cohen J. A coefficient of agreement for nominal scales. Educ Psychol Meas 1960;20(1):37-46."),
        QStringLiteral("Cohen J. Weighted kappa: nominal scale agreement with provision for scaled disagreement or "
                       "partial credit. Psychol Bull 1968;70(4):213-220."),
        QStringLiteral("Efron B, Tibshirani RJ. An Introduction to the Bootstrap. Chapman & Hall, 1993."),
        QStringLiteral("Fleiss JL, Cohen J, Everitt BS. Large sample standard errors of kappa and weighted kappa. "
                       "Psychol Bull 1969;72(5):323-327."),
        QStringLiteral("Holm S. A simple sequentially rejective multiple test procedure. Scand J Stat "
                       "1979;6(2):65-70."),
        QStringLiteral("Hörmann W. The generation of binomial random variates. J Stat Comput Simul "
                       "1993;46(1-2):101-110."),
        QStringLiteral("Maxwell AE. Comparing the classification of subjects by two independent judges. Br J "
                       "Psychiatry 1970;116(535):651-655."),
        QStringLiteral("Spearman C. The proof and measurement of association between two things. Am J Psychol "
                       "1904;15(1):72-101."),
        QStringLiteral("Stuart A. A test for homogeneity of the marginal distributions in a two-way classification. "
                       "Biometrika 1955;42(3/4):412-416."),
        QStringLiteral("Wilson EB. Probable inference, the law of succession, and statistical inference. J Am Stat "
                       "Assoc 1927;22(158):209-212."),
    };
    // Each entry is escaped before joining, since one holds an ampersand and the line breaks
    // between them must remain markup.
    QStringList escapedReferences;
    for (const QString &reference : references)
        escapedReferences << reference.toHtmlEscaped();
    html += escapedReferences.join(QStringLiteral("<br/>"));
    html += QStringLiteral("</p><p>") +
        escaped(Text::tr("Every formula, with a worked example, is in the methods document that comes with the "
                         "program (Help > Methods).")) +
        QStringLiteral("</p>");
    return html;
}

void methodsPage(Pages &pages)
{
    QRectF area = pages.begin(8);
    area = pages.heading(area, Text::tr("Methods"));
    pages.html(area, methodsHtml(pages.input));
}

} // namespace

// Answers from the constant, so the count is available without writing a report.
int agreementReportPages() { return kPages; }

bool writeAgreementReport(const QString &fileName, const ReportInput &input, QString *error)
{
    // Lets every failing step report and leave in one statement. The caller may pass no error
    // string, and on success the string is left untouched.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    // Stays false when the painter cannot begin. The block below ends the lives of the painter and
    // then the writer before the file is committed or cancelled, so nothing can write to it
    // afterwards.
    bool drawn = false;
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        // Points: the pictures are laid out in the units of the SVG page.
        writer.setResolution(72);
        writer.setTitle(xmlSafeText(Text::tr("Method agreement report: %1").arg(input.workbookFile)));
        writer.setCreator(Text::tr("Glycated Hemoglobin %1").arg(input.programVersion));
        QPainter painter;
        if (painter.begin(&writer)) {
            painter.setRenderHint(QPainter::Antialiasing);
            // At 72 dpi a pixel is a point. A4 less 15 mm on each side gives about 510 by 757. The
            // painter's origin already lies inside the margins, so the page rectangle starts at
            // (0, 0).
            const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
            Pages pages(&painter, QRectF(0, 0, paint.width(), paint.height()), input);
            // The position in this list must agree with the number each function passes to begin.
            const std::function<void(Pages &)> drawers[] = {sourcePage, idealPage,    quadrantsPage, testsPage,
                                                            combinationsPage, pairsPage, measuresPage, methodsPage};
            bool first = true;
            for (const auto &draw : drawers) {
                // Beginning the painter already opens the first page, so a new one is requested
                // before each drawer but the first. Asking after each drawer would leave an empty
                // page at the end.
                if (!first)
                    writer.newPage();
                first = false;
                draw(pages);
            }
            // Ended explicitly, not by the destructor, because the result decides whether the file
            // is kept.
            drawn = painter.end();
        }
    }
    if (!drawn) {
        // Discards the temporary file, so that a half-drawn PDF cannot take the place of an
        // existing report.
        file.cancelWriting();
        return fail(Text::tr("The PDF file could not be drawn."));
    }
    // Write errors met while drawing, such as a full disk, also surface here: commit then fails
    // and the target stays as it was.
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
