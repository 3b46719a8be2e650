#include "agreementpictures.h"

#include "agreementgeometry.h"
#include "textsafety.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using namespace AgreementGeometry;
using namespace agreement;

namespace AgreementPictures {

namespace {

// The pictures' texts keep the translation context they were first written in.
struct Text
{
    // Translations are looked up under this context name, so changing it would leave the texts
    // untranslated.
    Q_DECLARE_TR_FUNCTIONS(AgreementIdealGraph)
};

constexpr double kLineGap = 4.0;

QString cellText(double value)
{
    // NaN gives no text, so a cell without a value shows only its grey fill.
    return std::isnan(value) ? QString() : QLocale().toString(value, 'f', 2);
}

// Room in pixels that the texts around the grid need. extentsOf fills it by position, so the order
// of the members matters.
struct Extents
{
    double rowLabels;
    double columnLabels;
    double title;
    double footer;
};

// Puts the explanation of the corner marks before the general footer. Measuring and drawing both
// call this, which keeps the reserved height in step with the text.
QString footerText(const Heatmap &heatmap)
{
    if (heatmap.markNote.isEmpty())
        return heatmap.footer;
    if (heatmap.footer.isEmpty())
        return heatmap.markNote;
    return heatmap.markNote + QLatin1Char(' ') + heatmap.footer;
}

Extents extentsOf(const Heatmap &heatmap, const QFontMetricsF &metrics, double width)
{
    // The widest label serves both sides: it is the width of the row labels and, since the column
    // labels are turned upright, the height above the grid.
    double widest = 0.0;
    for (const QString &label : heatmap.labels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const QString footer = footerText(heatmap);
    // The footer is wrapped at the same width it is later drawn with, in a box tall enough not to
    // limit it. The minimum of 1 keeps that box valid when the picture is narrower than its two
    // margins of 8.
    const double footerHeight = footer.isEmpty()
        ? 0.0
        : metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * kMargin), 1e6), Qt::TextWordWrap, footer).height()
            + kLineGap;
    return {widest, widest + kLineGap, metrics.height() + kLineGap, footerHeight};
}

// A small triangle in the cell's upper right corner.
void drawCornerMark(QPainter *painter, const QRectF &cell, const QColor &colour)
{
    // A 50-pixel cell gets a mark of 14 pixels; below about 11 pixels the minimum of 3 takes over.
    const double side = std::max(3.0, cell.width() * 0.28);
    QPainterPath path;
    path.moveTo(cell.topRight());
    path.lineTo(cell.topRight() + QPointF(-side, 0));
    path.lineTo(cell.topRight() + QPointF(0, side));
    path.closeSubpath();
    painter->fillPath(path, colour);
}

} // namespace

// Measures all texts first, because their sizes decide where the grid goes, then draws the title,
// labels, cells, legend and footer.
void drawHeatmap(QPainter *painter, const Heatmap &heatmap, double width, double height)
{
    painter->save();
    const QFontMetricsF metrics(painter->font());
    const Extents e = extentsOf(heatmap, metrics, width);
    const int count = heatmap.labels.size();
    const HeatmapLayout layout = heatmapLayout(width, height, count, e.rowLabels, e.columnLabels, e.title, e.footer);
    // Taken before the cells change the pen, for the legend's frame and texts.
    const QColor ink = painter->pen().color();

    painter->drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      xmlSafeText(heatmap.title));

    for (int i = 0; i < count; ++i) {
        const double y = layout.grid.top() + i * layout.cell;
        const QString label = xmlSafeText(heatmap.labels.at(i));
        painter->drawText(QRectF(kMargin, y, e.rowLabels, layout.cell), Qt::AlignRight | Qt::AlignVCenter, label);
        // Column labels read upward, their ends at the grid.
        painter->save();
        // After the turn x runs up the page and y runs to the right, so a box as long as the
        // widest label and one cell thick stands exactly over its column.
        painter->translate(layout.grid.left() + i * layout.cell, layout.grid.top() - kLineGap);
        painter->rotate(-90);
        painter->drawText(QRectF(0, 0, e.rowLabels, layout.cell), Qt::AlignLeft | Qt::AlignVCenter, label);
        painter->restore();
    }

    // The numbers shrink with small cells, and are left to the tooltip where even that does not fit.
    QFont cellFont = painter->font();
    // The widest number a cell can hold, with some air. A cell of 30 against 40 needed turns 10
    // points into 7.5; a cell of 20 stops at the factor 0.6 and gives 6. A font sized in pixels
    // reports a negative point size and is left as it is.
    const double widest = metrics.horizontalAdvance(QStringLiteral("-0.00")) + 4;
    if (layout.cell < widest && cellFont.pointSizeF() > 0)
        cellFont.setPointSizeF(std::max(4.0, cellFont.pointSizeF() * std::max(0.6, layout.cell / widest)));
    painter->setFont(cellFont);
    // Measured again in the reduced font, since the lower limits may have kept it too wide.
    const bool numbers = QFontMetricsF(cellFont).horizontalAdvance(QStringLiteral("-0.00")) + 2 <= layout.cell;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            const int index = row * count + column;
            // A value list shorter than the grid leaves its last cells as NaN, grey and without a
            // number.
            const double value =
                index < heatmap.values.size() ? heatmap.values.at(index) : std::numeric_limits<double>::quiet_NaN();
            const QRectF cell(layout.grid.left() + column * layout.cell, layout.grid.top() + row * layout.cell,
                              layout.cell, layout.cell);
            const QColor fill = divergingColour(value);
            painter->fillRect(cell, fill);
            painter->setPen(QPen(Qt::white, 1));
            painter->drawRect(cell);
            const QColor text = textColourOn(fill);
            // marked may be empty, as it is for the measures, and then no cell has a mark. The
            // inset of one pixel keeps the triangle off the white border, and the text colour
            // makes it stand out from the fill.
            if (index < heatmap.marked.size() && heatmap.marked.at(index))
                drawCornerMark(painter, cell.adjusted(1, 1, -1, -1), text);
            painter->setPen(text);
            if (numbers)
                painter->drawText(cell, Qt::AlignCenter, cellText(value));
        }
    }

    // The legend: the scale from 1 at the top to -1 at the bottom.
    painter->restore();
    // The restore just before drops the reduced number font, so legend and footer use the font the
    // layout was measured with. This save pairs with the restore at the end.
    painter->save();
    QLinearGradient gradient(layout.legend.topLeft(), layout.legend.bottomLeft());
    // Nine stops from value 1 down to -1. Step 4 falls exactly on 0, so the bar passes through
    // white where the cell colours do.
    for (int step = 0; step <= 8; ++step) {
        const double share = step / 8.0;
        gradient.setColorAt(share, divergingColour(1.0 - 2.0 * share));
    }
    painter->fillRect(layout.legend, gradient);
    painter->setPen(ink);
    painter->drawRect(layout.legend);
    // Ticks stand at 1, 0.5, 0, -0.5 and -1, each a quarter of the bar further down.
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = 1.0 - tick * 0.5;
        const double y = layout.legend.top() + tick * 0.25 * layout.legend.height();
        painter->drawLine(QPointF(layout.legend.right(), y), QPointF(layout.legend.right() + 3, y));
        painter->drawText(QRectF(layout.legend.right() + 5, y - metrics.height() / 2, kLegendLabelWidth, metrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QLocale().toString(value, 'f', 1));
    }
    // The title starts a gap to the left of the bar and runs over its number column, which gives
    // it 72 pixels instead of the bar's 14.
    painter->drawText(QRectF(layout.legend.left() - kLegendGap, layout.legend.top() - metrics.height() - kLineGap,
                             kLegendBarWidth + kLegendGap + kLegendLabelWidth, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, xmlSafeText(heatmap.legendTitle));

    const QString footer = footerText(heatmap);
    // The same width as in extentsOf, so the text wraps into the lines that were counted.
    if (!footer.isEmpty())
        painter->drawText(QRectF(kMargin, layout.grid.bottom() + kLineGap, width - 2 * kMargin, e.footer),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, xmlSafeText(footer));
    painter->restore();
}

// Returns row * count + column, or -1 outside the grid. The font, width and height must be those
// given to drawHeatmap, because the label sizes move the grid and a different font would point to
// another cell.
int heatmapCellAt(const Heatmap &heatmap, const QFont &font, double width, double height, QPointF point)
{
    const QFontMetricsF metrics(font);
    const Extents e = extentsOf(heatmap, metrics, width);
    const HeatmapLayout layout =
        heatmapLayout(width, height, heatmap.labels.size(), e.rowLabels, e.columnLabels, e.title, e.footer);
    return cellAt(layout, heatmap.labels.size(), point);
}

Heatmap combinationsHeatmap(const MethodAgreement &agreement)
{
    Heatmap heatmap;
    heatmap.labels = AgreementTables::combinationNames();
    // Values are appended row by row, the order in which drawHeatmap reads them, and the number of
    // labels has to match the number of combinations.
    for (int row = 0; row < kCombinationCount; ++row) {
        for (int column = 0; column < kCombinationCount; ++column) {
            heatmap.values.append(agreement.combinationPair(row, column).kappa);
            // The diagonal compares a combination with itself, so it is left unmarked although
            // both measures are shared.
            heatmap.marked.append(row != column && sharesAxis(row, column));
        }
    }
    heatmap.title = Text::tr("Cohen's kappa between the combinations (patients: %1)")
                        .arg(QLocale().toString(agreement.patients));
    heatmap.legendTitle = Text::tr("Kappa");
    heatmap.markNote = Text::tr("A corner mark: the two share their convergence or their variability measure, so "
                                "they agree on that letter for every patient and their kappa is high by "
                                "construction.");
    heatmap.footer = AgreementTables::abbreviations();
    return heatmap;
}

// Leaves marked and markNote empty, so this heatmap has no corner marks and its footer holds only
// the abbreviations.
Heatmap measuresHeatmap(const MethodAgreement &agreement)
{
    Heatmap heatmap;
    heatmap.labels = AgreementTables::measureNames();
    for (int row = 0; row < kMeasures; ++row)
        for (int column = 0; column < kMeasures; ++column)
            heatmap.values.append(agreement.measurePair(row, column).rho);
    heatmap.title = Text::tr("Spearman's rank correlation between the measures");
    heatmap.legendTitle = Text::tr("Rho");
    heatmap.footer = AgreementTables::measureAbbreviations();
    return heatmap;
}

void drawRanking(QPainter *painter, const MethodAgreement &agreement, int selected, const QRectF &area)
{
    painter->save();
    const QStringList names = AgreementTables::combinationNames();
    const std::array<int, kCombinationCount> ranked = rankedByIdeal(agreement);
    const QFontMetricsF metrics(painter->font());
    const QColor ink = painter->pen().color();
    double labelWidth = 0.0;
    for (const QString &name : names)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(name));
    labelWidth = std::min(labelWidth, area.width() * 0.5);
    const double top = area.top() + kMargin + metrics.height() + kLineGap;
    // Below the scale: its numbers, then the key.
    const double bottom = area.bottom() - kMargin - 2 * (metrics.height() + kLineGap);
    const double left = area.left() + kMargin + labelWidth + 8;
    const double right = area.right() - kMargin - 8;
    const double rowHeight = std::max(1.0, (bottom - top) / kCombinationCount);

    painter->drawText(QRectF(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, Text::tr("Kappa against the ideal marks, 95% interval"));

    // The selected row under everything else.
    for (int position = 0; position < kCombinationCount; ++position) {
        if (ranked[std::size_t(position)] == selected)
            painter->fillRect(QRectF(area.left(), top + position * rowHeight, area.width(), rowHeight),
                              QColor(0xE8, 0xEE, 0xF6));
    }

    // The scale: a line at every half, the zero line darker.
    for (int tick = 0; tick <= 4; ++tick) {
        const double value = -1.0 + tick * 0.5;
        const double x = axisX(value, left, right);
        painter->save();
        painter->setPen(QPen(tick == 2 ? ink : QColor(0xC8, 0xC8, 0xC8), 1));
        painter->drawLine(QPointF(x, top), QPointF(x, bottom));
        painter->restore();
        painter->drawText(QRectF(x - 20, bottom + kLineGap, 40, metrics.height()), Qt::AlignCenter,
                          QLocale().toString(value, 'f', 1));
    }

    const QColor bootstrapColour(0x9E, 0xB9, 0xD4);
    const double radius = std::max(2.0, std::min(6.0, rowHeight * 0.25));
    for (int position = 0; position < kCombinationCount; ++position) {
        const int c = ranked[std::size_t(position)];
        const IdealAgreement &ideal = agreement.ideal[std::size_t(c)];
        const KappaStatistics &k = ideal.statistics;
        const double y = top + (position + 0.5) * rowHeight;
        const QRectF row(area.left(), top + position * rowHeight, area.width(), rowHeight);
        painter->setPen(ink);
        painter->drawText(QRectF(area.left() + kMargin, row.top(), labelWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                          metrics.elidedText(names.value(c), Qt::ElideRight, labelWidth));
        if (std::isnan(k.kappa)) {
            painter->drawText(QRectF(left, row.top(), right - left, rowHeight), Qt::AlignCenter,
                              Text::tr("no kappa (n = %1)").arg(k.n));
            continue;
        }
        // The bootstrap interval as a band behind the large-sample one, which may pass the scale.
        const BootstrapInterval &boot = ideal.details.bootstrap.kappa;
        if (!std::isnan(boot.low)) {
            const double band = std::max(2.0, rowHeight * 0.35);
            painter->fillRect(QRectF(QPointF(axisX(boot.low, left, right), y - band / 2),
                                     QPointF(axisX(boot.high, left, right), y + band / 2)),
                              bootstrapColour);
        }
        painter->setPen(QPen(ink, 1.5));
        painter->drawLine(QPointF(axisX(k.low, left, right), y), QPointF(axisX(k.high, left, right), y));
        painter->setBrush(divergingColour(k.kappa));
        painter->drawEllipse(QPointF(axisX(k.kappa, left, right), y), radius, radius);
        const double weighted = ideal.details.weighted.kappa;
        if (!std::isnan(weighted)) {
            const QPointF w(axisX(weighted, left, right), y);
            QPainterPath diamond;
            diamond.moveTo(w + QPointF(0, -radius));
            diamond.lineTo(w + QPointF(radius, 0));
            diamond.lineTo(w + QPointF(0, radius));
            diamond.lineTo(w + QPointF(-radius, 0));
            diamond.closeSubpath();
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(ink, 1));
            painter->drawPath(diamond);
        }
        painter->setBrush(Qt::NoBrush);
    }

    // The key, in a smaller font where it would not fit its line.
    const QString kappaKey = Text::tr("kappa, 95% interval");
    const QString bootstrapKey = Text::tr("bootstrap 95%");
    const QString weightedKey = Text::tr("weighted kappa");
    const double keyWidth = 20 + metrics.horizontalAdvance(kappaKey) + 12 + 20 + metrics.horizontalAdvance(bootstrapKey)
        + 12 + 12 + metrics.horizontalAdvance(weightedKey) + 4;
    const double keyRoom = area.right() - kMargin - left;
    if (keyWidth > keyRoom && keyRoom > 0) {
        QFont keyFont = painter->font();
        if (keyFont.pointSizeF() > 0)
            keyFont.setPointSizeF(std::max(4.0, keyFont.pointSizeF() * keyRoom / keyWidth));
        painter->setFont(keyFont);
    }
    const QFontMetricsF keyMetrics(painter->font());
    const double keyY = bottom + metrics.height() + 2 * kLineGap;
    double x = left;
    const double mid = keyY + metrics.height() / 2;
    painter->setPen(QPen(ink, 1.5));
    painter->drawLine(QPointF(x, mid), QPointF(x + 16, mid));
    painter->setBrush(divergingColour(0.6));
    painter->drawEllipse(QPointF(x + 8, mid), 3.5, 3.5);
    painter->setBrush(Qt::NoBrush);
    x += 20;
    painter->drawText(QRectF(x, keyY, keyMetrics.horizontalAdvance(kappaKey) + 2, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, kappaKey);
    x += keyMetrics.horizontalAdvance(kappaKey) + 12;
    painter->fillRect(QRectF(x, mid - 3, 16, 6), bootstrapColour);
    x += 20;
    painter->drawText(QRectF(x, keyY, keyMetrics.horizontalAdvance(bootstrapKey) + 2, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, bootstrapKey);
    x += keyMetrics.horizontalAdvance(bootstrapKey) + 12;
    QPainterPath diamond;
    diamond.moveTo(x + 4, mid - 4);
    diamond.lineTo(x + 8, mid);
    diamond.lineTo(x + 4, mid + 4);
    diamond.lineTo(x, mid);
    diamond.closeSubpath();
    painter->setPen(QPen(ink, 1));
    painter->drawPath(diamond);
    x += 12;
    painter->drawText(QRectF(x, keyY, std::max(1.0, area.right() - x), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      weightedKey);
    painter->restore();
}

// Draws the 4 by 4 table of one combination, with the ideal quadrants as rows and the assigned
// ones as columns. A combination out of range draws nothing.
void drawConfusion(QPainter *painter, const MethodAgreement &agreement, int combination, const QRectF &area)
{
    if (combination < 0 || combination >= kCombinationCount)
        return;
    painter->save();
    const QFontMetricsF metrics(painter->font());
    const QColor ink = painter->pen().color();
    const IdealAgreement &ideal = agreement.ideal[std::size_t(combination)];
    const QStringList quadrants = {Text::tr("1 W/W"), Text::tr("2 B/W"), Text::tr("3 B/B"), Text::tr("4 W/B")};
    double labelWidth = 0.0;
    for (const QString &q : quadrants)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(q));

    // Two lines are reserved whether or not the title wraps, so the matrix stays in place when
    // another combination is chosen.
    const QRectF titleRect(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin, 2 * metrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      Text::tr("Confusion matrix: %1").arg(AgreementTables::combinationNames().value(combination)));
    // Leaves two lines above the cells, one for the axis caption and one for the column heads.
    const double top = titleRect.bottom() + 2 * metrics.height() + kLineGap;
    const double left = area.left() + kMargin + metrics.height() + labelWidth + kLineGap;
    // The smaller direction sets the square cells: 200 by 160 pixels of room gives 40. The minimum
    // of 4 keeps them drawable in a tiny area.
    const double side = std::max(
        4.0, std::min(area.right() - kMargin - left, area.bottom() - kMargin - top - metrics.height()) / 4.0);

    painter->drawText(QRectF(left, top - 2 * metrics.height() - kLineGap, 4 * side, metrics.height()), Qt::AlignCenter,
                      Text::tr("Assigned quadrant"));
    painter->save();
    // With the origin at the matrix's lower left corner and the turn to the left, the caption
    // reads upward along all four rows.
    painter->translate(area.left() + kMargin, top + 4 * side);
    painter->rotate(-90);
    painter->drawText(QRectF(0, 0, 4 * side, metrics.height()), Qt::AlignCenter, Text::tr("Ideal quadrant"));
    painter->restore();

    // Starting at 1 avoids a division by zero when every count is 0.
    qint64 largest = 1;
    for (qint64 count : ideal.confusion)
        largest = std::max(largest, count);
    // Column heads shrink to the quadrant's number where its letters do not fit.
    const bool fullHeads = labelWidth + 4 <= side;
    // One pass draws column head i, row label i and the cells of row i. The pen is set again
    // because the last cell left its own text colour in it.
    for (int i = 0; i < 4; ++i) {
        painter->setPen(ink);
        painter->drawText(QRectF(left + i * side, top - metrics.height() - kLineGap, side, metrics.height()),
                          Qt::AlignCenter, fullHeads ? quadrants.at(i) : QString::number(i + 1));
        painter->drawText(QRectF(left - labelWidth - kLineGap, top + i * side, labelWidth, side),
                          Qt::AlignRight | Qt::AlignVCenter, quadrants.at(i));
        for (int j = 0; j < 4; ++j) {
            // Counts are stored row by row: ideal quadrant 2 assigned to 3 is entry 1 * 4 + 2 = 6.
            // With a largest count of 20, a count of 5 is coloured as 0.25.
            const qint64 count = ideal.confusion[std::size_t(i * 4 + j)];
            const QRectF cell(left + j * side, top + i * side, side, side);
            // Counts on the blue side of the scale: the more patients, the deeper.
            const QColor fill = divergingColour(double(count) / double(largest));
            painter->fillRect(cell, fill);
            // The diagonal, where the assigned quadrant equals the ideal one, gets a heavier
            // frame.
            painter->setPen(i == j ? QPen(ink, 2) : QPen(Qt::white, 1));
            painter->drawRect(cell);
            painter->setPen(textColourOn(fill));
            painter->drawText(cell, Qt::AlignCenter, QLocale().toString(count));
        }
    }
    painter->restore();
}

void drawIdealPicture(QPainter *painter, const MethodAgreement &agreement, int selected, const QString &hint,
                      double width, double height)
{
    painter->save();
    // Without ideal marks there is nothing to compare with, so the hint fills the whole picture.
    if (agreement.markedPatients == 0) {
        painter->drawText(QRectF(kMargin, kMargin, width - 2 * kMargin, height - 2 * kMargin),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, hint);
        painter->restore();
        return;
    }
    // The ranking gets 60 percent of the width. The same selection highlights its row there and
    // chooses the matrix on the right.
    const double split = width * 0.6;
    drawRanking(painter, agreement, selected, QRectF(0, 0, split, height));
    drawConfusion(painter, agreement, selected, QRectF(split, 0, width - split, height));
    painter->restore();
}

namespace {

// Part of each column width; half of it is left free on either side of the text.
constexpr double kCellPadding = 6.0;

// The font and sizes that both measuring and drawing a table depend on. The widths include the
// cell padding.
struct TableLayout
{
    QFont font;
    std::vector<double> widths;
    double headerHeight = 0.0;
    double line = 0.0;
};

// The widest cell of each column sets its width; the font shrinks until the columns fit, and a
// header wraps onto two lines rather than widen its column. Measured on device, whose resolution
// the text is drawn in.
TableLayout layoutTable(const QFont &startFont, QPaintDevice *device, const AgreementTables::Table &table,
                        double width)
{
    TableLayout layout;
    const int columns = table.header.size();
    layout.font = startFont;
    layout.widths.assign(std::size_t(columns), 0.0);
    // Text does not shrink exactly with the font size and the padding not at all, so each pass
    // measures anew. A table of 800 in a width of 400 goes from 10 to 7 points first, as one step
    // never cuts below 0.7. The number of passes is limited.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const QFontMetricsF metrics(layout.font, device);
        QFont boldFont = layout.font;
        boldFont.setBold(true);
        const QFontMetricsF bold(boldFont, device);
        double total = 0.0;
        for (int c = 0; c < columns; ++c) {
            double widest = 0.0;
            // value gives an empty text for a row with fewer cells than the header.
            for (const QStringList &row : table.rows)
                widest = std::max(widest, metrics.horizontalAdvance(row.value(c)));
            const QStringList words = table.header.at(c).split(QLatin1Char(' '));
            double longestWord = 0.0;
            for (const QString &word : words)
                longestWord = std::max(longestWord, bold.horizontalAdvance(word));
            // Half the header's length allows for two lines, but no word may be split: a header of
            // 100 whose longest word is 60 asks for 60, one whose longest word is 45 asks for 50.
            widest = std::max(widest, std::max(longestWord, bold.horizontalAdvance(table.header.at(c)) / 2.0));
            layout.widths[std::size_t(c)] = widest + kCellPadding;
            total += layout.widths[std::size_t(c)];
        }
        // A font sized in pixels reports a negative point size and also stops here, so it is never
        // scaled.
        if (total <= width || layout.font.pointSizeF() <= 4.0)
            break;
        layout.font.setPointSizeF(std::max(4.0, layout.font.pointSizeF() * std::max(0.7, width / total)));
    }
    double total = 0.0;
    for (double w : layout.widths)
        total += w;
    // Columns share what is left over.
    if (total < width && columns > 0) {
        // With 60 pixels left over and 4 columns, each grows by 15, so the table fills the full
        // width.
        const double extra = (width - total) / columns;
        for (double &w : layout.widths)
            w += extra;
    }
    const QFontMetricsF metrics(layout.font, device);
    layout.line = metrics.height() + 3;
    layout.headerHeight = layout.line;
    QFont bold = layout.font;
    bold.setBold(true);
    const QFontMetricsF boldMetrics(bold, device);
    for (int c = 0; c < columns; ++c) {
        // Header heights depend on the final widths, so they are measured last, in bold and
        // without the padding. The tallest header sets the height for all.
        const QRectF bounds = boldMetrics.boundingRect(
            QRectF(0, 0, std::max(1.0, layout.widths[std::size_t(c)] - kCellPadding), 1e6), Qt::TextWordWrap,
            table.header.at(c));
        layout.headerHeight = std::max(layout.headerHeight, bounds.height() + 3);
    }
    return layout;
}

} // namespace

// The height the whole table needs at this width, 0 without a header or a positive width. The
// painter must already have the font and device used for drawing, since both change the result.
double tableHeight(QPainter *painter, const AgreementTables::Table &table, double width)
{
    if (table.header.isEmpty() || width <= 0)
        return 0.0;
    const TableLayout layout = layoutTable(painter->font(), painter->device(), table, width);
    return layout.headerHeight + table.rows.size() * layout.line;
}

double drawTable(QPainter *painter, const AgreementTables::Table &table, const QRectF &area)
{
    const int columns = table.header.size();
    if (columns == 0 || area.width() <= 0 || area.height() <= 0)
        return 0.0;
    painter->save();
    const QColor ink = painter->pen().color();
    const TableLayout layout = layoutTable(painter->font(), painter->device(), table, area.width());
    const QFontMetricsF metrics(layout.font, painter->device());
    QFont bold = layout.font;
    bold.setBold(true);
    const auto alignment = [&](int c) {
        return (c < table.numeric.size() && table.numeric.at(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    double y = area.top();
    double x = area.left();
    painter->setFont(bold);
    for (int c = 0; c < columns; ++c) {
        painter->drawText(QRectF(x + kCellPadding / 2, y, layout.widths[std::size_t(c)] - kCellPadding, layout.headerHeight),
                          alignment(c) | Qt::TextWordWrap, xmlSafeText(table.header.at(c)));
        x += layout.widths[std::size_t(c)];
    }
    painter->setFont(layout.font);
    y += layout.headerHeight;
    painter->save();
    painter->setPen(QPen(ink, 0.8));
    painter->drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    painter->restore();
    for (int r = 0; r < table.rows.size(); ++r) {
        if (y + layout.line > area.bottom() + 0.5)
            break;
        if (r % 2 == 1)
            painter->fillRect(QRectF(area.left(), y, area.width(), layout.line), QColor(0xF2, 0xF4, 0xF7));
        x = area.left();
        for (int c = 0; c < columns; ++c) {
            const double w = layout.widths[std::size_t(c)] - kCellPadding;
            painter->drawText(QRectF(x + kCellPadding / 2, y, w, layout.line), alignment(c),
                              metrics.elidedText(xmlSafeText(table.rows.at(r).value(c)), Qt::ElideRight, w));
            x += layout.widths[std::size_t(c)];
        }
        y += layout.line;
    }
    painter->restore();
    return y - area.top();
}

} // namespace AgreementPictures
