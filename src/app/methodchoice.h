// The methods and centre the settings choose: their names, and the centre a result graph uses.
#pragma once

#include "patient.h"

#include <QString>

#include <cstddef>

// The store keeps the method numbers within 0 to 2; anything else is taken as the last method,
// as the labels name it.
std::size_t methodIndex(quint64 method);

QString convergenceMethodName(quint64 method);
// With perYear the name as the measures on years since the first visit are shown: "... per year".
QString convergenceMethodName(quint64 method, bool perYear);
QString variabilityMethodName(quint64 method);
QString centerMethodName(quint64 useMedian);

// What a new result graph is drawn against: the method numbers that the settings choose and the
// centre in force for those methods.
struct GraphCentres
{
    double convergenceMethod;
    double variabilityMethod;
    double convergenceCentre;
    double variabilityCentre;
};

GraphCentres graphCentres(const PatientScores &medianCenter, const PatientScores &averageCenter);
