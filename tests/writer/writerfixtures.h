#pragma once

#include "cconfig.h"
#include "patient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Patients whose judgements against analysisCentre() cover the cases the analysis sheets must get
// right; their quadrants per combination c = 3 * l + m are given beside them.
inline PatientScores analysisCentre()
{
    PatientScores centre;
    centre.convergence = {{0.0, 0.0, 0.0}};
    centre.variability = {{10.0, 10.0, 10.0}};
    return centre;
}

struct AnalysisPatient
{
    const char *id;
    MethodTriple convergence;
    MethodTriple variability;
    qint32 ideal;
};

inline const QVector<AnalysisPatient> &analysisPatients()
{
    static const QVector<AnalysisPatient> patients = {
        // Convergence method 2 not a number: quadrant 3 for c 0-5, none for 6-8.
        {"nan-conv2", {{-1.0, -1.0, kNotANumber}}, {{5.0, 5.0, 5.0}}, 3},
        // Better everywhere: quadrant 3 under all nine combinations; no ideal quadrant.
        {"all-three", {{-1.0, -2.0, -3.0}}, {{1.0, 2.0, 3.0}}, -1},
        // Quadrant 2 (B/W) for c 0-2 only, quadrant 1 elsewhere; ideal 2 matches three of nine.
        {"ideal-two", {{-1.0, 1.0, 1.0}}, {{20.0, 20.0, 20.0}}, 2},
        // Values equal to the centre count as worse: convergence flags 1, 0, 0, variability 1, 0, 1;
        // quadrants 1 4 1 / 2 3 2 / 2 3 2.
        {"flags-100", {{0.0, -1.0, -1.0}}, {{10.0, 5.0, 20.0}}, 4},
        // An ID that a spreadsheet would take for a formula; quadrant 4 everywhere.
        {"=1+1", {{1.0, 1.0, 1.0}}, {{1.0, 1.0, 1.0}}, 3},
    };
    return patients;
}

inline QVector<PatientRecord> analysisRecords()
{
    QVector<PatientRecord> records;
    for (const AnalysisPatient &p : analysisPatients()) {
        PatientRecord record;
        record.id = QString::fromUtf8(p.id);
        record.values = {50.0, 52.0, 54.0};
        record.idealKvadrant = p.ideal;
        records.append(record);
    }
    return records;
}

inline QVector<PatientScores> analysisScores()
{
    QVector<PatientScores> scores;
    for (const AnalysisPatient &p : analysisPatients()) {
        PatientScores s;
        s.id = QString::fromUtf8(p.id);
        s.convergence = p.convergence;
        s.variability = p.variability;
        scores.append(s);
    }
    return scores;
}

// Results workbook patients: series of 3 and 5 values, one without values, IDs that look like
// formulas, and method results that are not numbers.
inline QVector<PatientRecord> resultsRecords()
{
    QVector<PatientRecord> records(5);
    records[0].id = QStringLiteral("P-50");
    records[0].values = {50.0, 55.0, 60.0};
    records[1].id = QStringLiteral("=1+1");
    records[1].values = {48.5, 49.0, 51.25, 60.0, 61.0};
    records[2].id = QStringLiteral("empty");
    records[3].id = QStringLiteral("+420123456");
    records[3].values = {70.0};
    records[4].id = QStringLiteral("@x");
    records[4].values = {40.0, 41.0};
    return records;
}

inline QVector<PatientScores> resultsScores()
{
    const QVector<PatientRecord> records = resultsRecords();
    QVector<PatientScores> scores(records.size());
    for (int k = 0; k < records.size(); ++k) {
        scores[k].id = records[k].id;
        for (std::size_t m = 0; m < 3; ++m) {
            scores[k].convergence[m] = 1.5 * (k + 1) + 0.1 * double(m);
            scores[k].variability[m] = -0.25 * (k + 1) - 0.01 * double(m);
        }
    }
    // A one-value series: no convergence method and no spread can be computed.
    scores[3].convergence = {{kNotANumber, kNotANumber, kNotANumber}};
    scores[3].variability = {{kNotANumber, std::numeric_limits<double>::infinity(), kNotANumber}};
    scores[2].convergence = {{kNotANumber, kNotANumber, kNotANumber}};
    scores[2].variability = {{kNotANumber, kNotANumber, kNotANumber}};
    return scores;
}

// Makes dir the working folder with a config.ini whose offset count is offset, and reloads the
// settings store from it.
inline bool useOffsetCount(const QTemporaryDir &dir, quint64 offset)
{
    if (!QDir::setCurrent(dir.path()))
        return false;
    QFile ini(dir.filePath(QStringLiteral("config.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write("[Info]\nShow=1\n[Method]\nConvergence=0\nVariance=0\n[Result]\nMedian=1\n[Variable]\nSkip=");
    ini.write(QByteArray::number(offset));
    ini.write("\n");
    ini.close();
    CConfig::resetInstance();
    return CConfig::instance()->offsetCount() == offset;
}

// IDs that XML 1.0 cannot carry as they stand, or that look like the _xHHHH_ escapes of the file
// format; check_workbooks.py --escapes holds the same list. Each must come back exactly.
struct EscapeId
{
    const char *name;
    QString id;
};

inline QVector<EscapeId> escapeIds()
{
    auto units = [](std::initializer_list<char16_t> list) {
        QString s;
        for (char16_t c : list)
            s.append(QChar(c));
        return s;
    };
    return {
        {"U+FFFF", units({0xFFFF})},
        {"U+FFFE between letters", units({u'a', 0xFFFE, u'b'})},
        {"control characters", units({0x01, 0x08, 0x0B, 0x0C, 0x1F})},
        {"NUL", units({u'n', 0x00, u'l'})},
        {"carriage return", units({u'a', u'\r', u'\n', u'b'})},
        {"tab and line feed stay", units({u'a', u'\t', u'b', u'\n', u'c'})},
        {"lone high surrogate", units({u'x', 0xD800})},
        {"lone low surrogate", units({0xDC00, u'y'})},
        {"surrogates in the wrong order", units({0xDC00, 0xD800})},
        {"a pair stays", QString::fromUtf8("\xF0\x9F\x98\x80 P1")},
        {"literal escape", QStringLiteral("_x0041_")},
        {"literal escape of U+FFFF", QStringLiteral("ID_xFFFF_")},
        {"literal escaped underscore", QStringLiteral("_x005F_")},
        {"lower-case hex digits", QStringLiteral("_x00e9_")},
        {"near escapes", QStringLiteral("_x00G1_ _x12_ __x0041__ _X0041_")},
        {"blank at the ends and markup", QStringLiteral(" <&> ")},
    };
}
