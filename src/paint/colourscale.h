#pragma once

#include <QColor>
#include <QVector>
#include <QtGlobal>

#include <array>

// The colour scale of the result graph's density image: viridis (van der Walt and Smith,
// matplotlib 2.0), whose lightness rises evenly from dark violet to yellow and which reads the
// same to the most common colour-vision deficiencies and in grey print. How many patients lie on
// one spot runs along it on a logarithmic scale from one to the most in the picture.
namespace ColourScale {

// The colour at position t, from 0 (one patient) to 1 (the most); t is clamped into [0, 1].
QColor colourAt(double t);

// The scale as 256 opaque colours, entry k at position k / 255.
const std::array<QRgb, 256> &table();

// Position on the scale of count patients on one spot when the most is largest: 0 for one (or
// fewer), 1 for largest, logarithmic between; 0 when largest is one or less.
double position(double count, double largest);

// The counts a legend of the scale names: 1, the powers of ten between, and largest itself,
// each written once; only 1 when largest is 1 or less. Powers of ten too close to largest to
// be told apart from it on the legend (within a third of a decade) are left out.
QVector<double> legendCounts(double largest);

} // namespace ColourScale
