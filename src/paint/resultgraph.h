#pragma once

#include "patient.h"
#include "quadrants.h"
#include "resultview.h"

#include <QLocale>
#include <QPointF>
#include <QString>
#include <QVector>

#include <vector>

class QPainter;

// The patients placed in the convergence/variability plane, as data ready to draw: the shown
// method numbers and centres, the patients who have a place (a finite value of both methods),
// the extremes, the counts per quadrant and the full extent of the plane. Fixed once built, so a
// graph keeps showing the methods and centres it was made with.
class ResultGraphData
{
public:
    ResultGraphData() = default;
    ResultGraphData(QVector<PatientScores> scores, double yMethod, double xMethod, double yCenter,
                    double xCenter);

    const QVector<PatientScores> &scores() const { return patients; }
    double convergenceMethod() const { return shownXMethod; }
    double variabilityMethod() const { return shownYMethod; }
    double convergenceCentre() const { return shownXCentre; }
    double variabilityCentre() const { return shownYCentre; }

    // The convergence results are per year (on years since the first visit): the caption names
    // the method so. Only the name changes; set it before the graph is first drawn.
    void setConvergencePerYear(bool perYear) { perYearName = perYear; }
    bool convergencePerYear() const { return perYearName; }

    double convergenceOf(const PatientScores &patient) const;
    double variabilityOf(const PatientScores &patient) const;

    // True when there is a plane to place anybody in: a patient with both values and a finite
    // centre.
    bool placeable() const;
    int placedCount() const { return static_cast<int>(placedPatients.size()); }
    // Indices into scores() of the patients with a place, and their two values.
    const std::vector<int> &placed() const { return placedPatients; }
    const std::vector<QPointF> &placedValues() const { return values; }

    double convergenceMinimum() const { return xMin; }
    double convergenceMaximum() const { return xMax; }
    double variabilityMinimum() const { return yMin; }
    double variabilityMaximum() const { return yMax; }

    const ResultGraph::QuadrantCounts &quadrantCounts() const { return counts; }
    const ResultGraph::PlaneView &fullView() const { return fullExtent; }

private:
    QVector<PatientScores> patients;
    double shownYMethod = 0;
    double shownXMethod = 0;
    double shownYCentre = 0;
    double shownXCentre = 0;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
    double yMax = 0;
    std::vector<int> placedPatients;
    std::vector<QPointF> values;
    ResultGraph::QuadrantCounts counts;
    ResultGraph::PlaneView fullExtent;
    bool perYearName = false;
};

// What the user chose to see of a result graph: the part of the plane, and whether the IDs are
// written beside the points.
struct ResultGraphView
{
    ResultGraph::PlaneView plane;
    bool showIds = true;
};

// Working storage a result graph keeps between drawings, so that a repaint after a zoom step
// measures only the IDs it has not measured before. Optional: a drawing without it measures
// everything afresh.
struct ResultGraphCache
{
    QString labelWidthsKey;
    std::vector<float> labelWidths;
};

namespace ResultGraph {

// Up to this many points in sight the points are black dots; above it they become an image of
// their density in a colour scale, with a legend.
inline constexpr int kDotsLimit = 200;

} // namespace ResultGraph

// Draws the whole result graph of data as view shows it into (0, 0, width, height) of the
// painter's coordinate system, with the painter's pen and font. Texts are sized for a device of
// dotsPerInch (0: the painter's device); the quadrant names are 30-point Arial. Counts are
// written in locale. The IDs go where they overlap no other ID, no
// point and none of the graph's own texts (a greedy placement around each point); the quadrant
// names and counts stand over the points on a translucent ground. The painter's state is kept.
void drawResultGraph(QPainter *painter, const ResultGraphData &data, const ResultGraphView &view,
                     double width, double height, const QLocale &locale = QLocale(),
                     ResultGraphCache *cache = nullptr, double dotsPerInch = 0);
