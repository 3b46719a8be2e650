// The whole definition of how an export is read, as one value that the import dialog and the
// batch command share and that saves and loads.
#pragma once

#include "dates.h"
#include "encoding.h"
#include "values.h"

#include <QChar>
#include <QDate>
#include <QVariantMap>

namespace labexport {

// Two or more values of one patient on the same day: kept in the order of the file, or replaced
// by their mean.
enum class SameDay { Keep, Mean };

struct ImportOptions
{
    Encoding encoding = Encoding::Utf8;
    QChar separator = QLatin1Char(';');
    QChar decimal = QLatin1Char('.');
    // Lines before this one (from 1) are not read: a title or notes above the table.
    qint64 startLine = 1;
    // The line startLine holds the names of the columns.
    bool header = true;
    // Columns from 0; -1 for none. A patient ID and a value column are needed; without a date
    // column the values keep the order of the file and the patients have no dates.
    int idColumn = -1;
    int dateColumn = -1;
    int valueColumn = -1;
    int unitColumn = -1;
    DateForm dateForm = DateForm::Iso;
    // A workbook's serial day numbers count from 1904 (set from the workbook, not by the user).
    bool date1904 = false;
    Unit unit = Unit::MmolPerMol;
    SameDay sameDay = SameDay::Keep;
    // Dates after it are in the future, and left out; invalid means the system's date today.
    QDate today;

    QDate effectiveToday() const { return today.isValid() ? today : QDate::currentDate(); }
    bool operator==(const ImportOptions &other) const { return toMap() == other.toMap(); }
    bool operator!=(const ImportOptions &other) const { return !(*this == other); }

    // Keys with texts and numbers only, so that QSettings or JSON keep them as they are.
    QVariantMap toMap() const;
    // Keys missing or not understood keep the values of defaults.
    static ImportOptions fromMap(const QVariantMap &map, const ImportOptions &defaults);
    static ImportOptions fromMap(const QVariantMap &map);
};

} // namespace labexport
