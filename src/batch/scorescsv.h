#pragma once

#include "patient.h"
#include "visitmeasures.h"

#include <QVector>

#include <array>
#include <cstddef>
#include <functional>

// Receives the CSV in large blocks; returns false when the bytes could not be written.
using CsvSink = std::function<bool(const char *data, std::size_t size)>;

inline constexpr char kScoresCsvHeader[] =
    "id,verdict,median_difference,linear_least_squares,exponential_k,standard_deviation,"
    "difference_sd_offset,interquartile_range\n";

// What --extended appends to the header, before its line end.
inline constexpr char kScoresCsvExtendedColumns[] = ",count,mean,sample_sd,cv_percent,adjusted_sd,hvs_percent,arv";
// What --extended appends after those for an input with visit dates.
inline constexpr char kScoresCsvDateColumns[] =
    ",first_visit,last_visit,tw_arv,mean_interval_days,sd_interval_days,visits_per_year";

// The verdict that the patients table shows, for example "B/W": convergence first, "B" when the
// patient's value is below the centre's; variability second, "W" when it is at or above the centre's.
// A comparison with NaN gives "W" for convergence and "B" for variability. Method numbers past 2
// are judged by method 0.
std::array<char, 3> verdictOf(const PatientScores &patient, const PatientScores &centre,
                              quint64 convergenceMethod, quint64 varianceMethod);

inline constexpr char kQuadrantsCsvHeader[] = "id,combination,convergence,variability,quadrant\n";

// Writes value so that it reads back to the same double: the shortest such decimal text, "nan" for
// any NaN, "inf" and "-inf" for the infinities. Needs 32 bytes of room; returns the end of the text.
char *formatCsvDouble(char *out, double value);

// Writes the header and one line per patient (LF line ends, UTF-8), passing blocks to sink as they
// fill; a patient that is not classified gets an empty verdict. With extended (one entry per
// patient) each line goes on with the literature's measures of the patient, count to arv, and with
// dateColumns further with the first and last visit (yyyy-mm-dd, empty without) and the measures on
// the dates, tw_arv to visits_per_year. Returns false as soon as the sink fails.
bool writeScoresCsv(const QVector<PatientScores> &scores, const PatientScores &centre,
                    quint64 convergenceMethod, quint64 varianceMethod, const CsvSink &sink,
                    const QVector<VisitMeasures> *extended = nullptr, bool dateColumns = false);

// Writes the header and, for every patient in order, one line per combination c = 3 l + m from 0
// to 8: the ID, c, the convergence method l, the variability method m and the patient's quadrant
// 1 to 4 under c against centre, empty when it has none (combinationQuadrant). Returns false as
// soon as the sink fails.
bool writeQuadrantsCsv(const QVector<PatientScores> &scores, const PatientScores &centre, const CsvSink &sink);
