#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <limits>

// Three results indexed by method number 0, 1, 2 of one kind (convergence or variability).
// An element is NaN when the series is too short for that method.
using MethodTriple = std::array<double, 3>;

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// One patient's input row: the ID, the HbA1c values in mmol/mol in measurement order, the
// ideal quadrant the user marked (1 to 4, or -1 for none) and the visit date of each value.
struct PatientRecord
{
    QString id;
    QVector<double> values;
    qint32 idealKvadrant = -1;
    // Empty when the data came without dates (a workbook of one row per patient); otherwise one
    // date per value, in the same order, ascending.
    QVector<QDate> dates{};
};

// One patient's method results; the population centres are values of this type with an empty ID.
struct PatientScores
{
    QString id;
    MethodTriple convergence{{kNotANumber, kNotANumber, kNotANumber}};
    MethodTriple variability{{kNotANumber, kNotANumber, kNotANumber}};
    // False for a patient with fewer visits than the setting "Minimum visits" asks for: its
    // measures are kept and shown, but it takes no part in the centres, has no verdict and no
    // quadrant, and is left out of the method agreement (see applyMinimumVisits).
    bool classified = true;
};
