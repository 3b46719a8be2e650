// The batch command's command line: its options, the checks of their values, and the help text.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

namespace batch {

// What the command line asks for. Empty paths mean "not asked for"; csv "-" is standard output.
struct Options
{
    QString input;
    QString csv;
    QString results;
    QString analysis;
    QString ideal;
    QString agreement;     // "-" is standard output
    QString report;        // the PDF report
    bool extended = false; // the --csv lines go on with the literature's measures
    QString quadrants;     // "-" is standard output
    QString summary;       // "-" is standard output
    std::optional<qint32> convergence;
    std::optional<qint32> variability;
    std::optional<qint32> median; // 1 median, 0 average
    std::optional<qint32> offset;
    std::optional<qint32> bootstrap; // resamples of the agreement's bootstrap; 0 none
    std::optional<qint32> timeAxis; // 0 visit number, 1 years since the first visit
    std::optional<qint32> minVisits; // patients with fewer values are not classified
    bool help = false;
    bool version = false;
    // A laboratory export (one measurement per line): --long, a .csv, .tsv or .txt input, or any
    // of the options below. Empty texts leave the choice to detection.
    bool longForm = false;
    QString idColumn;    // header name or 1-based number
    QString dateColumn;
    QString valueColumn;
    QString unitColumn;
    QString separator;   // one of , ; | or tab
    QString decimal;     // . or ,
    QString encoding;
    QString dateFormat;
    QString units;       // mmol or percent
    QString sameDay;     // keep or mean
    QString rejected;    // the report of the lines left out
};

// Whether the command line reads its input as a laboratory export.
bool readsExport(const Options &options);
// The field separator that --separator names (, ; | tab, or comma, semicolon, pipe).
std::optional<QChar> exportSeparator(const QString &value);
// The decimal separator that --decimal names (. or , or point, comma).
std::optional<QChar> exportDecimal(const QString &value);

// Parses the arguments that follow the program name. On bad usage returns false and sets error to
// a one-line reason. Besides the values themselves it checks that no output names the input, the
// ideal file or another output.
bool parseArguments(const QStringList &arguments, Options *options, QString *error);

QString usageText();

} // namespace batch
