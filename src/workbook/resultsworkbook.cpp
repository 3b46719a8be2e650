/*
 * Builds the results workbook sheet by sheet in one pass, then saves it. The size limits are
 * checked before the document is created, so input that cannot fit fails early. Records and scores
 * are matched by position: patient k has row k + 2 in "Data" and "Dates" and one column in a
 * method sheet. The chart holds references to the cells of "Data", so both must keep to the same
 * layout. Progress is counted in cells along the way, and a failed document or a cancelled run
 * ends the work before save.
 */
#include "resultsworkbook.h"

#include "cconfig.h"
#include "outputdocument.h"
#include "timeaxis.h"
#include "writersupport.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

using xlsx::OutputDocument;

namespace {

// Patients run across "Method result", one column each after the labels; beyond the columns of
// one sheet they go on in "Method result 2", "Method result 3", ... with the same labels.
constexpr int kPatientsPerMethodSheet = OutputDocument::kMaxColumns - 1;

// Returns false so that a caller can set the message and leave in one statement.
bool failWith(QString *error, const QString &message)
{
    // The error pointer defaults to null in the header, so callers that do not want the reason are
    // allowed.
    if (error)
        *error = message;
    return false;
}

} // namespace

bool writeResultsWorkbook(const QString &fileName, QVector<PatientRecord> records, QVector<PatientScores> scores,
                          QString *error, const ProgressCallback &progress)
{
    const int patients = records.size();
    if (scores.size() != patients)
        return failWith(error, xlsx::mismatchMessage(fileName, patients, scores.size()));
    // Row 1 of "Data" is the header, which leaves one row less than the sheet maximum for
    // patients.
    if (patients > OutputDocument::kMaxRows - 1)
        return failWith(error, xlsx::tooManyRowsMessage(fileName, patients, OutputDocument::kMaxRows - 1));
    int longest = 0;
    qint64 valueCount = 0;
    for (const PatientRecord &record : qAsConst(records)) {
        longest = std::max(longest, int(record.values.size()));
        valueCount += record.values.size();
    }
    // Column 1 holds the patient ID, so a series may fill the remaining columns only. The longest
    // series decides, since all patients share one sheet.
    if (longest > OutputDocument::kMaxColumns - 1)
        return failWith(error, QCoreApplication::translate("Workbook",
                                                           "Could not save \"%1\": a sheet holds at most %2 values "
                                                           "per patient, and the longest series has %3.")
                                   .arg(QDir::toNativeSeparators(fileName))
                                   .arg(OutputDocument::kMaxColumns - 1)
                                   .arg(longest));

    const QString offsetText = QString::number(CConfig::instance()->offsetCount());
    const bool withDates = hasVisitDates(records);
    // Written as the scores were computed: on years only for patients with visit dates.
    const bool perYear =
        timeAxisInForce(timeAxisFromSetting(CConfig::instance()->timeAxis()), records) == TimeAxis::Years;
    const QString perYearText = perYear ? QStringLiteral(" per year") : QString();

    // The total has to equal the sum of all advance calls below: values plus one ID per patient
    // for "Data", six scores per patient, the longest series for the chart, and "Data" once more
    // for the dates. Ten patients with 5 values each give 60 + 60 + 5 = 125, which is 50 + 5 + 7 *
    // 10 here; dates add another 60.
    xlsx::SaveProgress steps(progress, double(valueCount + longest) + 7.0 * patients + (withDates ? double(valueCount + patients) : 0.0),
                              50);
    OutputDocument document(fileName);
    // A cancelled run is reported as such even if the document has an error too.
    auto finishFailed = [&]() {
        return failWith(error, steps.cancelled() ? xlsx::cancelledMessage(fileName) : document.errorString());
    };
    if (document.hasFailed() || steps.cancelled())
        return finishFailed();

    document.addSheet(QStringLiteral("Data"));
    // The header numbers the values from 1, one column to the right of the IDs. If no patient has
    // values, the loop does not run and the row stays empty.
    for (int column = 2; column <= longest + 1; ++column)
        document.write(1, column, qint32(column - 1));
    const bool dataWritten = xlsx::writePatientRows(
        document, steps, 2, patients, 0, {}, [&](int row, int patient) {
            const PatientRecord &record = records.at(patient);
            document.write(row, 1, record.id);
            for (int i = 0; i < record.values.size(); ++i)
                document.write(row, i + 2, record.values.at(i));
            steps.advance(record.values.size() + 1);
        });
    if (!dataWritten || steps.cancelled())
        return finishFailed();

    const QString labels[6] = {
        QStringLiteral("Median difference") + perYearText,
        QStringLiteral("Linear least squares") + perYearText,
        QStringLiteral("C*e^(k*x)") + perYearText,
        QStringLiteral("Standard deviation"),
        QStringLiteral("Standard deviation difference offset") + offsetText,
        QStringLiteral("Interquartile range"),
    };
    // Rounds up, so a partly filled last sheet counts. If 10 patients fitted on a sheet, 25 would
    // need (25 + 9) / 10 = 3 sheets, starting at patients 0, 10 and 20. The minimum of 1 keeps the
    // sheet and its labels when there are no patients.
    const int methodSheets = std::max(1, (patients + kPatientsPerMethodSheet - 1) / kPatientsPerMethodSheet);
    for (int part = 0; part < methodSheets; ++part) {
        const int first = part * kPatientsPerMethodSheet;
        const int last = std::min(patients, first + kPatientsPerMethodSheet);
        document.addSheet(part == 0 ? QStringLiteral("Method result")
                                    : QStringLiteral("Method result %1").arg(part + 1));
        for (int k = first; k < last; ++k)
            document.write(1, k - first + 2, records.at(k).id);
        // The order of the labels is tied to the score arrays: methods 0 to 2 read convergence, 3
        // to 5 read variability from index 0. Method 4, for example, goes to row 6 and takes
        // variability[1]. Reordering one side alone would put scores under the wrong label.
        for (int method = 0; method < 6; ++method) {
            const int row = method + 2;
            document.write(row, 1, labels[method]);
            for (int k = first; k < last; ++k) {
                const PatientScores &score = scores.at(k);
                document.write(row, k - first + 2,
                               method < 3 ? score.convergence[std::size_t(method)]
                                          : score.variability[std::size_t(method - 3)]);
            }
            if (document.hasFailed() || !steps.advance(last - first))
                return finishFailed();
        }
    }

    document.addSheet(QStringLiteral("Graph"));
    const xlsx::Sheet *data = document.sheet(QStringLiteral("Data"));
    xlsx::Chart *chart = document.insertChart(2, 2, QSize(1400, 500));
    if (chart && chart->setChartType(xlsx::ChartType::Scatter)) {
        // A patient without values would give an inverted range, which Excel has to repair; past
        // the most series a chart may hold, "Data" still has everyone.
        for (int k = 0; k < patients && chart->seriesCount() < xlsx::Chart::kMaxSeries; ++k) {
            // Each series spans just its own values. Patient 0 with 3 values uses row 2, columns 2
            // to 4, with the numbers in row 1 of the same columns as x and cell (2, 1) as its
            // name.
            const int count = records.at(k).values.size();
            if (count == 0)
                continue;
            // Named after the patient's ID cell, so the legend tells the patients apart.
            if (!chart->addSeries({k + 2, 2, k + 2, count + 1}, data, {1, 2, 1, count + 1},
                                  {k + 2, 1, k + 2, 1}))
                break;
        }
    }
    if (document.hasFailed() || !steps.advance(longest))
        return finishFailed();

    // The visit date of every value, in the cell that holds the value in "Data"; only for patients
    // that came with dates, and after the sheets that data without dates have too.
    if (withDates) {
        document.addSheet(QStringLiteral("Dates"));
        // Wide enough for yyyy-mm-dd, which a spreadsheet program would otherwise show as ###.
        if (longest > 0)
            document.setColumnWidth(2, longest + 1, 11);
        for (int column = 2; column <= longest + 1; ++column)
            document.write(1, column, qint32(column - 1));
        const bool datesWritten = xlsx::writePatientRows(
            document, steps, 2, patients, 0, {}, [&](int row, int patient) {
                const PatientRecord &record = records.at(patient);
                document.write(row, 1, record.id);
                // Dates beyond the last value are dropped, and values without a date leave their
                // cells empty.
                const int count = std::min(record.dates.size(), record.values.size());
                for (int i = 0; i < count; ++i)
                    document.write(row, i + 2, record.dates.at(i));
                // Counts the values, not the dates written, because the total was worked out that
                // way.
                steps.advance(record.values.size() + 1);
            });
        if (!datesWritten || steps.cancelled())
            return finishFailed();
    }

    if (!document.save())
        return failWith(error, document.errorString());
    steps.finish();
    return true;
}
