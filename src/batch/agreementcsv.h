#pragma once

#include "methodagreement.h"
#include "scorescsv.h"

inline constexpr char kAgreementCsvHeader[] = "table,first,second,statistic,value\n";

// The method agreement as one tidy CSV (LF line ends): the header, then the combination pairs, the
// combinations against the ideal marks, their confusion matrices, the Spearman pairs of the
// measures and the program measures against the marks, one number per line. Counts are integers,
// the other numbers written as formatCsvDouble writes them. Returns false as soon as the sink fails.
bool writeAgreementCsv(const agreement::MethodAgreement &result, const CsvSink &sink);
