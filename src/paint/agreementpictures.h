#pragma once

#include "agreementtables.h"
#include "methodagreement.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QPainter;

// The method agreement's pictures, drawn into any painter (the window, its SVG page, the PDF
// report) with the painter's font and pen. Each draws into (0, 0, width, height) or the area given,
// and keeps the painter's state.
namespace AgreementPictures {

// A symmetric matrix of values from -1 to 1 (kappa or rho) as coloured cells with the value
// printed in each, the items named on both axes, the colour legend, a title above and a footer
// below. Cells whose entry of marked is true carry a corner mark, which markNote explains.
struct Heatmap
{
    QString title;
    QStringList labels;
    QVector<double> values; // labels.size() squared, row by row; NaN an empty grey cell
    QVector<bool> marked;   // empty, or one per value
    QString legendTitle;
    QString footer;
    QString markNote;
};
void drawHeatmap(QPainter *painter, const Heatmap &heatmap, double width, double height);
// The cell (row * count + column) under point for a drawing of that size in font, or -1.
int heatmapCellAt(const Heatmap &heatmap, const QFont &font, double width, double height, QPointF point);

// The combinations' heatmap of kappa between them, and the measures' heatmap of rho.
Heatmap combinationsHeatmap(const agreement::MethodAgreement &agreement);
Heatmap measuresHeatmap(const agreement::MethodAgreement &agreement);

// The nine combinations against the marks, best first: kappa, its interval and the bootstrap's,
// the weighted kappa, on a scale from -1 to 1; the row of selected is highlighted.
void drawRanking(QPainter *painter, const agreement::MethodAgreement &agreement, int selected, const QRectF &area);
// The confusion matrix of one combination: marks by row, the combination's quadrants by column.
void drawConfusion(QPainter *painter, const agreement::MethodAgreement &agreement, int combination,
                   const QRectF &area);
// The ranking beside the confusion matrix of selected; without marks, hint instead.
void drawIdealPicture(QPainter *painter, const agreement::MethodAgreement &agreement, int selected,
                      const QString &hint, double width, double height);

// A table of text with its header, in the painter's font made smaller where the columns would
// not fit; rows that do not fit below area are left out. Returns the height it took.
double drawTable(QPainter *painter, const AgreementTables::Table &table, const QRectF &area);
// The height drawTable takes for all of table at that width, in the painter's font and device.
double tableHeight(QPainter *painter, const AgreementTables::Table &table, double width);

} // namespace AgreementPictures
