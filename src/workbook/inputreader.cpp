#include "inputreader.h"

#include "longworkbook.h"

#include "valuetext.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <vector>

namespace {

QString layoutHint()
{
    return QCoreApplication::translate("Workbook", "An input workbook is an .xlsx file with a header in row 1, the patient IDs in column A from row 2 "
              "and each patient's HbA1c values (mmol/mol) from column B onward.");
}

// Percent of the whole open spent loading the sheet; the rest goes to reading the patients.
constexpr int kLoadShare = 90;

// 2^53: below it every whole number has a double of its own.
constexpr double kExactWholeLimit = 9007199254740992.0;

} // namespace

qint32 countPatients(const xlsx::Document &document)
{
    qint32 row = 2;
    while (!document.read(row, 1).toString().trimmed().isEmpty())
        ++row;
    return row - 2;
}

QVector<double> readPatientValues(const xlsx::Document &document, qint32 index)
{
    const int row = index + 2;
    std::vector<double> buffer;
    buffer.reserve(1000);
    for (int column = 2;; ++column) {
        // Qt also turns the texts "nan" and "inf" (and numbers too large for a double) into
        // non-finite values; such a cell is text that is not a number, and so ends the series.
        bool ok = false;
        double x = document.read(row, column).toDouble(&ok);
        if (!ok || !std::isfinite(x))
            x = 0;
        if (x == 0)
            break;
        if (buffer.size() == buffer.capacity())
            buffer.reserve(buffer.size() + 100);
        buffer.push_back(x);
    }
    return QVector<double>(buffer.cbegin(), buffer.cend());
}

QString readPatientId(const xlsx::Document &document, qint32 row)
{
    const QVariant cell = document.read(row, 1);
    // A number's shortest text turns hospital numbers such as 20000000 into "2e+07". A whole
    // number that a double holds exactly reads as its digits, as the sheet shows it.
    if (cell.userType() == QMetaType::Double) {
        const double value = cell.toDouble();
        if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExactWholeLimit)
            return QString::number(qint64(value));
    }
    return xlsx::cellText(cell);
}

bool readPatients(const QString &fileName, QVector<PatientRecord> *records, QString *message,
                  const ProgressCallback &progress, InputSheet *sheet)
{
    const QString shownName = QFileInfo(fileName).fileName();
    auto fail = [&](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    auto cancelled = [&] { return fail(QCoreApplication::translate("Workbook", "Opening “%1” was cancelled.").arg(shownName)); };

    xlsx::Document document(fileName, [&](int percent) {
        return !progress || progress(percent * kLoadShare / 100);
    });
    if (!document.isLoaded()) {
        if (document.wasCancelled())
            return cancelled();
        return fail(QCoreApplication::translate("Workbook", "Cannot open “%1”. %2 %3").arg(shownName, document.errorString(), layoutHint()));
    }

    if (isLongForm(document)) {
        if (sheet) {
            sheet->name = document.sheetName();
            sheet->activeTab = document.activeTabName();
            sheet->isActiveTab = document.readsActiveTab();
            sheet->longForm = true;
        }
        return fail(QCoreApplication::translate("Workbook", "The sheet “%1” of “%2” holds one HbA1c measurement per row, as a "
                                                            "laboratory exports it, not one patient per row. Import it with "
                                                            "File > Import laboratory export.")
                        .arg(document.sheetName(), shownName));
    }

    const qint32 count = countPatients(document);
    if (count == 0) {
        return fail(QCoreApplication::translate("Workbook", "“%1” holds no patients: cell A2 of its sheet “%2” holds no patient ID. %3")
                        .arg(shownName, document.sheetName(), layoutHint()));
    }

    QVector<PatientRecord> read(count);
    for (qint32 i = 0; i < count; ++i) {
        if (i % 4096 == 0) {
            if (progress && !progress(kLoadShare + int(qint64(i) * (100 - kLoadShare) / count)))
                return cancelled();
            // The records now hold what the rows above held: let the cells go as the records grow.
            document.discardRowsBefore(i + 2);
        }
        PatientRecord &record = read[i];
        record.values = readPatientValues(document, i);
        record.id = readPatientId(document, i + 2);
        record.idealKvadrant = -1;
    }
    if (progress && !progress(100))
        return cancelled();
    if (records)
        *records = std::move(read);
    if (sheet) {
        sheet->name = document.sheetName();
        sheet->activeTab = document.activeTabName();
        sheet->isActiveTab = document.readsActiveTab();
    }
    return true;
}
