/*
 * Turns the fields of one line into a measurement in mmol/mol, or into a verdict that names the
 * first fault found and its column. The checks run in a fixed order (blank line, options, number
 * of fields, ID, value and unit, date), so their order decides which reason a line with several
 * faults gets. describeFault later makes a sentence of the verdict and needs the same fields and
 * options that led to it. Nothing is kept between lines.
 */
#include "measurement.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace labexport {

namespace {

// A field as the report quotes it: whole unless very long.
QString quotedField(QStringView field)
{
    field = field.trimmed();
    constexpr qsizetype kShown = 60;
    QString shown = field.left(kShown).toString();
    if (field.size() > kShown)
        shown += QStringLiteral("…");
    return QCoreApplication::translate("LabExport", "“%1”").arg(shown);
}

// True for an empty field as well, so a line of separators alone counts as empty.
bool isBlank(QStringView field)
{
    for (QChar c : field) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// PerLine has no unit of its own and gives None; readMeasurement calls this only for the two fixed
// units.
ReadUnit unitOf(Unit unit)
{
    switch (unit) {
    case Unit::MmolPerMol:
        return ReadUnit::MmolPerMol;
    case Unit::Percent:
        return ReadUnit::Percent;
    case Unit::PerLine:
        break;
    }
    return ReadUnit::None;
}

} // namespace

// Writes *measurement only when the verdict is None; after a fault it still holds what it held
// before. The id is a view into the memory behind fields, so it has to be copied before the next
// line is read.
LineVerdict readMeasurement(const QVector<QStringView> &fields, const QVector<CellValue> &cells,
                            const ImportOptions &options, const QDate &today, Measurement *measurement)
{
    bool empty = true;
    for (QStringView field : fields) {
        if (!isBlank(field)) {
            empty = false;
            break;
        }
    }
    if (empty)
        return {LineFault::EmptyLine, -1};
    // Options that choose no column for what every line needs read no line.
    if (options.idColumn < 0)
        return {LineFault::NoId, -1};
    if (options.valueColumn < 0)
        return {LineFault::NoValue, -1};
    if (options.unit == Unit::PerLine && options.unitColumn < 0)
        return {LineFault::NoUnit, -1};
    // Checked once here so that the at() calls below stay in range; a date column of -1 does not
    // raise the maximum. With the ID in column 0, the value in 3 and the date in 5, a line of 5
    // fields fails with column 5, which the user reads as column 6.
    const int needed = std::max({options.idColumn, options.dateColumn, options.valueColumn,
                                 options.unit == Unit::PerLine ? options.unitColumn : -1});
    if (needed >= fields.size())
        return {LineFault::TooFewFields, needed};
    // Lines from a text file have no cells, so they get the default kind Text and take the parsing
    // branches below.
    const auto cell = [&cells](int column) {
        return column < cells.size() ? cells.at(column) : CellValue();
    };

    const QStringView id = fields.at(options.idColumn).trimmed();
    if (id.isEmpty())
        return {LineFault::NoId, options.idColumn};

    // The value first: a line without a measurement says so whatever its date holds.
    const CellValue valueCell = cell(options.valueColumn);
    double value = 0;
    ReadUnit unit = ReadUnit::None;
    // A numeric cell is taken as it is, without its text or the decimal separator, and brings no
    // unit with it.
    if (valueCell.kind == CellValue::Number) {
        value = valueCell.number;
    } else {
        switch (parseValue(fields.at(options.valueColumn), options.decimal, &value, &unit)) {
        case ValueStatus::Valid:
            break;
        case ValueStatus::Empty:
            return {LineFault::NoValue, options.valueColumn};
        case ValueStatus::Censored:
            return {LineFault::Censored, options.valueColumn};
        case ValueStatus::NotANumber:
            return {LineFault::NotANumber, options.valueColumn};
        case ValueStatus::UnknownUnit:
            return {LineFault::UnknownUnit, options.valueColumn};
        }
    }
    if (!std::isfinite(value))
        return {LineFault::NotANumber, options.valueColumn};
    // The unit may stand in its own column, beside the value, or in both places if they agree. A
    // value marked as percent next to a column saying mmol/mol is a conflict, not a case where one
    // wins.
    if (options.unit == Unit::PerLine) {
        const ReadUnit lineUnit = parseUnit(fields.at(options.unitColumn));
        if (lineUnit == ReadUnit::Unknown)
            return {LineFault::UnknownUnit, options.unitColumn};
        if (lineUnit == ReadUnit::None && unit == ReadUnit::None)
            return {LineFault::NoUnit, options.unitColumn};
        if (lineUnit != ReadUnit::None && unit != ReadUnit::None && lineUnit != unit)
            return {LineFault::UnitConflict, options.valueColumn};
        if (unit == ReadUnit::None)
            unit = lineUnit;
    } else if (unit == ReadUnit::None) {
        // The unit of the options is only a fallback: a unit written with the value has already
        // been set and wins.
        unit = unitOf(options.unit);
    }
    if (unit == ReadUnit::Percent)
        value = percentToMmolPerMol(value);
    // Tested after the conversion because the limit is 0 in mmol/mol, whatever unit the line used.
    // Written as a negation so that NaN fails too.
    if (!(value > 0))
        return {LineFault::NotPositive, options.valueColumn};

    QDate date;
    // Without a date column the date stays invalid and the line is still a measurement.
    if (options.dateColumn >= 0) {
        const CellValue dateCell = cell(options.dateColumn);
        if (dateCell.kind == CellValue::Date) {
            date = dateCell.date;
        } else if (dateCell.kind == CellValue::Number && options.dateForm == DateForm::ExcelSerial) {
            date = dateFromSerial(dateCell.number, options.date1904);
            if (!date.isValid())
                return {LineFault::ImpossibleDate, options.dateColumn};
        } else if (dateCell.kind == CellValue::Number) {
            return {LineFault::NotADate, options.dateColumn};
        } else {
            switch (parseDate(fields.at(options.dateColumn), options.dateForm, &date, options.date1904)) {
            case DateStatus::Valid:
                break;
            case DateStatus::Empty:
                return {LineFault::NoDate, options.dateColumn};
            case DateStatus::NotADate:
                return {LineFault::NotADate, options.dateColumn};
            case DateStatus::Impossible:
                return {LineFault::ImpossibleDate, options.dateColumn};
            }
        }
        // A date equal to today is accepted.
        if (date > today)
            return {LineFault::FutureDate, options.dateColumn};
    }
    measurement->id = id;
    measurement->date = date;
    measurement->value = value;
    return {LineFault::None, -1};
}

// The roles are tried in order, so a column chosen twice goes by the first. Other columns are
// numbered from 1: column 6 is shown as "column 7".
QString columnRoleName(const ImportOptions &options, int column)
{
    if (column == options.idColumn)
        return QCoreApplication::translate("LabExport", "the patient ID");
    if (column == options.dateColumn)
        return QCoreApplication::translate("LabExport", "the date");
    if (column == options.valueColumn)
        return QCoreApplication::translate("LabExport", "the HbA1c value");
    if (column == options.unitColumn)
        return QCoreApplication::translate("LabExport", "the unit");
    return QCoreApplication::translate("LabExport", "column %1").arg(column + 1);
}

QString describeFault(const LineVerdict &verdict, const QVector<QStringView> &fields, const ImportOptions &options,
                      const QDate &today)
{
    // Stays empty when the verdict has no column or, as with TooFewFields, one beyond the end of
    // the line.
    const QStringView field = verdict.column >= 0 && verdict.column < fields.size() ? fields.at(verdict.column)
                                                                                    : QStringView();
    const QLocale locale;
    switch (verdict.fault) {
    case LineFault::None:
        return QString();
    case LineFault::EmptyLine:
        return QCoreApplication::translate("LabExport", "The line is empty.");
    case LineFault::TooFewFields:
        return QCoreApplication::translate("LabExport", "Too few fields: %1 is in column %2, but the line has only %3.")
            .arg(columnRoleName(options, verdict.column))
            .arg(verdict.column + 1)
            .arg(fields.size());
    case LineFault::NoId:
        return QCoreApplication::translate("LabExport", "The patient ID is empty.");
    case LineFault::NoValue:
        return QCoreApplication::translate("LabExport", "The HbA1c value is empty.");
    case LineFault::Censored:
        return QCoreApplication::translate("LabExport", "%1 is a limit of the measuring range, not a measured value.").arg(quotedField(field));
    case LineFault::NotANumber:
        // Both texts go into one arg call: with two calls in a row, a field that itself contains
        // %2 would have the separator put into it.
        return QCoreApplication::translate("LabExport", "The HbA1c value %1 is not a number with the decimal separator “%2”.")
            .arg(quotedField(field), QString(options.decimal));
    case LineFault::NotPositive:
        return QCoreApplication::translate("LabExport", "The HbA1c value %1 is not above 0 mmol/mol.").arg(quotedField(field));
    case LineFault::UnknownUnit:
        // This fault comes from either of two places, and the column tells whether the unit column
        // or a unit beside the value is to blame.
        return verdict.column == options.unitColumn
            ? QCoreApplication::translate("LabExport", "The unit %1 is not a unit of HbA1c (mmol/mol or %).").arg(quotedField(field))
            : QCoreApplication::translate("LabExport", "The HbA1c value %1 carries a unit that is not one of HbA1c (mmol/mol or %).").arg(quotedField(field));
    case LineFault::NoUnit:
        return QCoreApplication::translate("LabExport", "The unit is empty.");
    case LineFault::UnitConflict:
        // The verdict names only the value's column, so the unit's field is looked up through the
        // options.
        return QCoreApplication::translate("LabExport", "The HbA1c value %1 and the unit column %2 name different units.")
            .arg(quotedField(field),
                 quotedField(options.unitColumn >= 0 && options.unitColumn < fields.size() ? fields.at(options.unitColumn)
                                                                                           : QStringView()));
    case LineFault::NoDate:
        return QCoreApplication::translate("LabExport", "The date is empty.");
    case LineFault::NotADate:
        if (options.dateForm == DateForm::ExcelSerial)
            return QCoreApplication::translate("LabExport", "%1 is not a spreadsheet's serial day number (46374 for 18 December 2026).")
                .arg(quotedField(field));
        return QCoreApplication::translate("LabExport", "%1 is not a date in the form %2.").arg(quotedField(field), dateFormPattern(options.dateForm));
    case LineFault::ImpossibleDate:
        return QCoreApplication::translate("LabExport", "%1 names no day of the calendar after 1899.").arg(quotedField(field));
    case LineFault::FutureDate:
        return QCoreApplication::translate("LabExport", "The date %1 lies in the future (today is %2).")
            .arg(quotedField(field), locale.toString(today, QLocale::ShortFormat));
    // readMeasurement does not return this fault; the reason for a line that cannot be split comes
    // from LineSource::next.
    case LineFault::Unreadable:
        break;
    }
    return QString();
}

} // namespace labexport
