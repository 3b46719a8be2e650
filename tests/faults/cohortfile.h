#pragma once

// Input workbooks of any size for the fault and load tests, generated while libzip compresses
// them: row 1 a header, then one patient per row with an inline-string ID and `values` HbA1c
// values between 30 and 120 mmol/mol that follow a seeded walk.

#include "../hostile/zipwriter.h"

#include <QByteArray>
#include <QString>

namespace faults {

inline QByteArray patientRow(quint64 patient, int values)
{
    const QByteArray row = QByteArray::number(patient + 2);
    QByteArray xml = "<row r=\"" + row + "\"><c r=\"A" + row + "\" t=\"inlineStr\"><is><t>P-"
        + QByteArray::number(patient + 1) + "</t></is></c>";
    quint64 state = patient * 0x9E3779B97F4A7C15ULL + 1;
    double value = 40 + double(patient % 60);
    for (int v = 0; v < values; ++v) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        value += double(int(state % 11) - 5);
        value = value < 30 ? 30 : value > 120 ? 120 : value;
        xml += "<c><v>" + QByteArray::number(value) + "</v></c>";
    }
    return xml + "</row>";
}

inline bool writeCohort(const QString &path, quint64 patients, int values)
{
    const QByteArray start = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"") + hostile::kMain
        + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ID</t></is></c></row>";
    const QByteArray end = "</sheetData></worksheet>";
    QByteArray body;
    body.reserve(int(patients * quint64(values) * 16));
    for (quint64 p = 0; p < patients; ++p)
        body += patientRow(p, values);
    QVector<hostile::Entry> entries = hostile::packageFrame(false);
    entries.append({QStringLiteral("xl/worksheets/sheet1.xml"), start + body + end, {}, 0, ZIP_CM_DEFLATE, 1});
    return hostile::writeZip(path, entries);
}

} // namespace faults
