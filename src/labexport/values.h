// HbA1c values and their units as laboratory exports write them.
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

namespace labexport {

// The unit of the values: the same for all, or read on each line from the unit column.
enum class Unit { MmolPerMol, Percent, PerLine };

// A unit as a line or a cell writes it.
enum class ReadUnit { None, MmolPerMol, Percent, Unknown };

// "mmol/mol", "%", and for the batch command's --units "mmol" and "percent".
bool unitFromName(const QString &name, Unit *unit);

// Reads "mmol/mol", "mmol/mol Hb", "IFCC", "%", "% Hb", "NGSP", "DCCT", "percent" (and
// "procenta"), in any letter case and with or without blanks and brackets; anything else is
// Unknown (mmol/l is glucose, not HbA1c), an empty text None.
ReadUnit parseUnit(QStringView text);

enum class ValueStatus { Valid, Empty, Censored, NotANumber, UnknownUnit };

// Reads a value with the decimal separator given, and a unit written after it ("54 mmol/mol",
// "7,1 %"), which *unit receives (None when the cell gives none). A value written as a limit
// ("<4.0", ">14", "≤ 20") is Censored: the laboratory did not measure it.
ValueStatus parseValue(QStringView text, QChar decimal, double *value, ReadUnit *unit);

// The IFCC-NGSP master equation (Hoelzel et al., Clin Chem 2004): mmol/mol from percent.
inline double percentToMmolPerMol(double percent) { return 10.929 * (percent - 2.15); }

} // namespace labexport
