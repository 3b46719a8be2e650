// One line of an export read into a measurement, or the reason it cannot be.
#pragma once

#include "importoptions.h"
#include "linesource.h"

#include <QDate>
#include <QStringView>

namespace labexport {

enum class LineFault {
    None,
    EmptyLine,
    TooFewFields,
    NoId,
    NoValue,
    Censored,
    NotANumber,
    NotPositive,
    UnknownUnit,
    NoUnit,
    UnitConflict,
    NoDate,
    NotADate,
    ImpossibleDate,
    FutureDate,
    Unreadable, // the line could not be split into fields
};

struct Measurement
{
    QStringView id;
    QDate date;      // invalid without a date column
    double value = 0; // mmol/mol
};

struct LineVerdict
{
    LineFault fault = LineFault::None;
    int column = -1; // the field at fault
};

// fields and cells of the line; today: dates after it are in the future.
LineVerdict readMeasurement(const QVector<QStringView> &fields, const QVector<CellValue> &cells,
                            const ImportOptions &options, const QDate &today, Measurement *measurement);
inline LineVerdict readMeasurement(const SourceLine &line, const ImportOptions &options, const QDate &today,
                                   Measurement *measurement)
{
    return readMeasurement(line.record.fields, line.cells, options, today, measurement);
}

// The reason for the report and the dialog's status line: says what is wrong, quoting the field.
QString describeFault(const LineVerdict &verdict, const QVector<QStringView> &fields, const ImportOptions &options,
                      const QDate &today);

// What a user calls the columns: "the patient ID", "the date", ...
QString columnRoleName(const ImportOptions &options, int column);

} // namespace labexport
