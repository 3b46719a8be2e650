/*
 * Writes import options into a flat map and reads them back, so that a definition of an import can
 * be saved and loaded. Reading starts from a full set of defaults and replaces the settings one by
 * one, so a partial map still gives complete options. The equality operators compare the maps, so
 * a setting left out of the map would neither be saved nor make two options differ.
 */
#include "importoptions.h"

#include <limits>

namespace labexport {

namespace {

// fromMap matches "column" itself before it asks unitFromName, so the text for PerLine has to
// change in both places.
QString unitKey(Unit unit)
{
    switch (unit) {
    case Unit::MmolPerMol:
        return QStringLiteral("mmol/mol");
    case Unit::Percent:
        return QStringLiteral("percent");
    case Unit::PerLine:
        return QStringLiteral("column");
    }
    return QString();
}

} // namespace

QVariantMap ImportOptions::toMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("encoding"), encodingName(encoding));
    map.insert(QStringLiteral("separator"), QString(separator));
    map.insert(QStringLiteral("decimal"), QString(decimal));
    map.insert(QStringLiteral("startLine"), startLine);
    map.insert(QStringLiteral("header"), header);
    map.insert(QStringLiteral("idColumn"), idColumn);
    map.insert(QStringLiteral("dateColumn"), dateColumn);
    map.insert(QStringLiteral("valueColumn"), valueColumn);
    map.insert(QStringLiteral("unitColumn"), unitColumn);
    map.insert(QStringLiteral("dateForm"), dateFormName(dateForm));
    map.insert(QStringLiteral("date1904"), date1904);
    map.insert(QStringLiteral("unit"), unitKey(unit));
    map.insert(QStringLiteral("sameDay"), sameDay == SameDay::Mean ? QStringLiteral("mean") : QStringLiteral("keep"));
    map.insert(QStringLiteral("today"), today.isValid() ? today.toString(Qt::ISODate) : QString());
    return map;
}

ImportOptions ImportOptions::fromMap(const QVariantMap &map) { return fromMap(map, ImportOptions()); }

ImportOptions ImportOptions::fromMap(const QVariantMap &map, const ImportOptions &defaults)
{
    ImportOptions options = defaults;
    const auto text = [&map](const char *key) { return map.value(QLatin1String(key)).toString(); };
    // Writes to *value only when the text converts and lies from low to high, both included: a
    // startLine of 0 is below 1 and leaves the default.
    const auto number = [&map](const char *key, qint64 *value, qint64 low, qint64 high) {
        bool ok = false;
        const qint64 read = map.value(QLatin1String(key)).toLongLong(&ok);
        if (ok && read >= low && read <= high)
            *value = read;
    };
    Encoding encoding;
    if (encodingFromName(text("encoding"), &encoding))
        options.encoding = encoding;
    const QString separator = text("separator");
    if (separator.size() == 1)
        options.separator = separator.at(0);
    const QString decimal = text("decimal");
    if (decimal == QLatin1String(".") || decimal == QLatin1String(","))
        options.decimal = decimal.at(0);
    number("startLine", &options.startLine, 1, std::numeric_limits<qint64>::max());
    // Without this check a missing key would read as false and override a default of true.
    if (map.contains(QStringLiteral("header")))
        options.header = map.value(QStringLiteral("header")).toBool();
    // Goes through a qint64 because number writes one; the upper bound keeps the conversion back
    // to int exact.
    const auto column = [&](const char *key, int *value) {
        qint64 read = *value;
        number(key, &read, -1, 16383);
        *value = int(read);
    };
    column("idColumn", &options.idColumn);
    column("dateColumn", &options.dateColumn);
    column("valueColumn", &options.valueColumn);
    column("unitColumn", &options.unitColumn);
    DateForm form;
    if (dateFormFromName(text("dateForm"), &form))
        options.dateForm = form;
    if (map.contains(QStringLiteral("date1904")))
        options.date1904 = map.value(QStringLiteral("date1904")).toBool();
    const QString unit = text("unit");
    if (unit == QLatin1String("column"))
        options.unit = Unit::PerLine;
    else
        unitFromName(unit, &options.unit);
    const QString sameDay = text("sameDay");
    if (sameDay == QLatin1String("mean"))
        options.sameDay = SameDay::Mean;
    else if (sameDay == QLatin1String("keep"))
        options.sameDay = SameDay::Keep;
    // An empty text counts as an answer here: it gives an invalid date, which replaces the default
    // and makes effectiveToday use the system's date.
    if (map.contains(QStringLiteral("today")))
        options.today = QDate::fromString(text("today"), Qt::ISODate);
    return options;
}

} // namespace labexport
