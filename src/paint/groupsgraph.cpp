/*
 * Draws the graph in one call, from data and a view built for that call alone.
 */
#include "groupsgraph.h"

#include "resultgraph.h"

namespace {

double centreOf(const MethodTriple &triple, int method)
{
    // A method outside 0 to 2 gives no number instead of an index past the triple.
    return method >= 0 && method <= 2 ? triple.at(static_cast<size_t>(method)) : kNotANumber;
}

} // namespace

void drawGroupsGraph(QPainter *painter, const QSizeF &size, const QVector<PatientScores> &scores,
                     const PatientScores &centre, int convergenceMethod, int variabilityMethod,
                     const QLocale &locale)
{
    // Variability comes before convergence here, unlike in this function's own parameters; a swap
    // would still compile.
    const ResultGraphData data(scores, variabilityMethod, convergenceMethod,
                               centreOf(centre.variability, variabilityMethod),
                               centreOf(centre.convergence, convergenceMethod));
    ResultGraphView view;
    view.plane = data.fullView();
    drawResultGraph(painter, data, view, size.width(), size.height(), locale);
}
