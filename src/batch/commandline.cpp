/*
 * Turns the command's arguments into a checked Options value and builds the help text, both driven
 * by one table of option rows. parseArguments looks for a request for help, lets
 * QCommandLineParser split the line, has syntaxFault walk the same arguments for badly written
 * options, and then passes the options found to takeValue, which checks each value by its kind and
 * stores it through the row's member pointer. Checks that span several options come last, because
 * they need the stored values: distinct files, a single user of standard output, and options that
 * need or exclude one another. The caller's Options is assigned only when the parse succeeds.
 */
#include "commandline.h"

#include "quoted.h"

#include "dates.h"
#include "encoding.h"
#include "values.h"
#include "cconfig.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <map>
#include <variant>
#include <vector>

namespace batch {

namespace {

// Also put in front of the arguments for the parser, which expects the program's own name there
// and skips it. The usage text spells the name out by itself, so a change here has to be repeated
// there.
constexpr char kProgram[] = "hba1c-batch";

// What an option's value is, and so which check it passes and where it is kept.
enum class ValueKind {
    // Goes with a bool field. Every other kind takes a value, and takesNextAsValue relies on that
    // split.
    None,           // a switch
    OutputFile,     // a file to write; "-" is refused
    // The one kind for which "-" is stored as it is. parseArguments and checkDistinctFiles later
    // recognise that text as standard output.
    OutputOrStdout, // a file to write, or "-" for standard output
    InputFile,      // a file to read; "-" is refused
    Method,         // 0, 1 or 2
    Centre,         // median or average, in any letter case
    Count,          // a whole number from 0 to what a signed 32-bit number holds
    // Whether the text is a header name or a number is not decided here; takeValue refuses just a
    // blank one.
    Column,         // a column of an export: its header name or its number from 1
    Separator,      // , ; | or tab
    Decimal,        // . or ,
    Encoding,       // a text encoding the import knows
    DateFormat,     // iso, d.M.yyyy, M/d/yyyy, d/M/yyyy or excel
    Units,          // mmol or percent
    SameDay,        // keep or mean
    // Apart from Count because its upper limit is lower; the digits are read by the same
    // parseCount.
    Replicates,     // a whole number from 0 to CConfig::kMaxBootstrap
    Axis,           // visit or years, in any letter case
};

// The heading of usageText under which a row is printed. It has no part in parsing or checking.
enum class HelpSection { Outputs, Ideal, Settings, Export };

using Field = std::variant<bool Options::*, QString Options::*, std::optional<qint32> Options::*>;

// One row of the option table. The kind and the field must agree: takeValue picks the alternative
// of the variant by the kind, and std::get throws std::bad_variant_access when the row holds
// another one.
struct OptionSpec
{
    // Any of the names may be typed and they count as one option. The first is also the one used
    // to fetch the value from the parser and to name the option in messages about clashing files.
    QStringList names; // without the dashes; the help shows the first
    ValueKind kind;
    // None goes with a bool member; Method, Centre, Count, Replicates and Axis with an optional
    // number, where unset means not given; the other kinds with a QString, where empty means not
    // given.
    Field field;
    // For display only. Whether the option takes a value is decided by kind, not by this text.
    QString valueName; // shown in the help after the name; empty for a switch
    HelpSection section;
    // Line breaks go in without any indentation; helpLines adds the blanks that line up the later
    // lines.
    QString help; // may run over several lines
};

// Every option of the command but --help and --version. An option is added here, with its field in
// Options; the parser, the checks of its value and the help all follow from its row.
const std::vector<OptionSpec> &commandOptions()
{
    // Built once, at the first call, and constant from then on, so the addresses of the rows stay
    // valid: findOption hands them out and parseArguments uses them as map keys. The order of the
    // rows is the order of the help within a section, and also the order in which clashing files
    // are compared and named.
    static const std::vector<OptionSpec> options{
        {{"csv"}, ValueKind::OutputOrStdout, &Options::csv, "FILE", HelpSection::Outputs,
         "the scores as CSV; FILE - is standard output"},
        {{"results"}, ValueKind::OutputFile, &Options::results, "FILE", HelpSection::Outputs,
         "the results workbook (sheets \"Data\", \"Method result\", \"Graph\")"},
        {{"analysis"}, ValueKind::OutputFile, &Options::analysis, "FILE", HelpSection::Outputs,
         "the data analysis workbook (sheets \"Median\" to \"IdealCompare\")"},
        {{"agreement"}, ValueKind::OutputOrStdout, &Options::agreement, "FILE", HelpSection::Outputs,
         "the method agreement as one CSV (see below); FILE - is\n"
         "standard output; uses the marks of --ideal"},
        {{"report"}, ValueKind::OutputFile, &Options::report, "FILE.pdf", HelpSection::Outputs,
         "the PDF report (A4): source and settings, the groups graph, the\n"
         "method agreement against the --ideal marks and between the\n"
         "combinations, and the methods with their references"},
        {{"extended"}, ValueKind::None, &Options::extended, QString(), HelpSection::Outputs,
         "the scores CSV goes on with seven columns: count, mean,\n"
         "sample_sd, cv_percent, adjusted_sd, hvs_percent, arv"},
        {{"quadrants"}, ValueKind::OutputOrStdout, &Options::quadrants, "FILE", HelpSection::Outputs,
         "every patient's quadrant under each of the nine combinations\n"
         "as CSV (see below); FILE - is standard output"},
        {{"summary"}, ValueKind::OutputOrStdout, &Options::summary, "FILE", HelpSection::Outputs,
         "the run as one JSON object (see below); FILE - is standard\n"
         "output"},
        {{"ideal"}, ValueKind::InputFile, &Options::ideal, "FILE", HelpSection::Ideal,
         "the marks file that the program exports: after the first line\n"
         "\"id,quadrant\", lines \"ID,quadrant\" naming each patient by its\n"
         "ID exactly (in CSV double quotes when it holds a comma, a quote,\n"
         "a line break or blanks at its ends); or lines \"row,quadrant\",\n"
         "row being the patient's row in INPUT.xlsx (2 for the first\n"
         "patient). Quadrant 1 to 4, or -1 for none; patients not named\n"
         "have none. Allowed: blank lines, a first line \"row,quadrant\",\n"
         "CR LF line ends, blanks or tabs around the quadrant and a row,\n"
         "a UTF-8 byte order mark. Each patient may be named once."},
        {{"convergence"}, ValueKind::Method, &Options::convergence, "0|1|2", HelpSection::Settings,
         "convergence measure of the verdict: 0 median difference,\n"
         "1 linear least squares, 2 C*e^(k*x)"},
        {{"variability"}, ValueKind::Method, &Options::variability, "0|1|2", HelpSection::Settings,
         "variability measure of the verdict: 0 standard deviation,\n"
         "1 difference standard deviation offset, 2 interquartile range"},
        {{"centre", "center"}, ValueKind::Centre, &Options::median, "median|average", HelpSection::Settings,
         "population centre of the verdict (also --center)"},
        {{"offset"}, ValueKind::Count, &Options::offset, "N", HelpSection::Settings,
         "leading values the offset measure leaves out, 0 to 2147483647"},
        {{"bootstrap"}, ValueKind::Replicates, &Options::bootstrap, "B", HelpSection::Settings,
         "resamples of the bootstrap intervals of kappa in --agreement,\n"
         "0 to 100000, 0 for none; config.ini: [Agreement] Bootstrap,\n"
         "else 2000"},
        {{"time-axis"}, ValueKind::Axis, &Options::timeAxis, "visit|years", HelpSection::Settings,
         "time of the convergence measures: visit, the visit number;\n"
         "years, years since the first visit (per year; needs an input\n"
         "with visit dates, else the visit number with a note)"},
        {{"min-visits"}, ValueKind::Count, &Options::minVisits, "N", HelpSection::Settings,
         "patients with fewer than N values are not classified: an empty\n"
         "verdict, no quadrant, no part in the centres or the agreement;\n"
         "0 to 2147483647, 0 (the default) classifies every patient"},
        {{"long"}, ValueKind::None, &Options::longForm, QString(), HelpSection::Export,
         "read INPUT as a laboratory export, one measurement per line (a\n"
         ".csv, .tsv or .txt input, and a workbook of that form, always are)"},
        {{"id-column"}, ValueKind::Column, &Options::idColumn, "COLUMN", HelpSection::Export,
         "the column of the patient IDs: its header name, or its number\n"
         "from 1"},
        {{"date-column"}, ValueKind::Column, &Options::dateColumn, "COLUMN", HelpSection::Export,
         "the column of the visit dates"},
        {{"value-column"}, ValueKind::Column, &Options::valueColumn, "COLUMN", HelpSection::Export,
         "the column of the HbA1c values"},
        {{"unit-column"}, ValueKind::Column, &Options::unitColumn, "COLUMN", HelpSection::Export,
         "the column of each value's unit (mmol/mol or %)"},
        {{"separator"}, ValueKind::Separator, &Options::separator, "SEP", HelpSection::Export,
         "the field separator: , ; | or tab"},
        {{"decimal"}, ValueKind::Decimal, &Options::decimal, "SEP", HelpSection::Export,
         "the decimal separator: . or ,"},
        {{"encoding"}, ValueKind::Encoding, &Options::encoding, "NAME", HelpSection::Export,
         "UTF-8 (with or without a byte order mark), UTF-16 (with one),\n"
         "Windows-1250, ISO-8859-2 or Windows-1252"},
        {{"date-format"}, ValueKind::DateFormat, &Options::dateFormat, "FORM", HelpSection::Export,
         "iso (2026-12-18), d.M.yyyy, M/d/yyyy, d/M/yyyy, or excel (a\n"
         "spreadsheet's serial day numbers); a time after the date is\n"
         "allowed, and ISO dates are read whatever the form"},
        {{"units"}, ValueKind::Units, &Options::units, "mmol|percent", HelpSection::Export,
         "the unit of all values: mmol/mol (IFCC) or percent (NGSP,\n"
         "converted: mmol/mol = 10.929 x (percent - 2.15))"},
        {{"same-day"}, ValueKind::SameDay, &Options::sameDay, "keep|mean", HelpSection::Export,
         "values of one patient on the same day: all kept in the order of\n"
         "the file (keep, the default), or their mean"},
        {{"rejected"}, ValueKind::OutputFile, &Options::rejected, "FILE", HelpSection::Export,
         "the report as CSV: line,text,reason for every line left out and\n"
         "every same-day duplicate"},
    };
    return options;
}

// The switches that every command has; they are not in the table because they are not settings of
// the run: either may be given more than once, and --help is looked for by hand (see parseArguments).
const QString kHelpName = QStringLiteral("help");
const QString kVersionName = QStringLiteral("version");

// Looks up an exact name with its two dashes, so neither an abbreviation such as --conv nor a
// single dash as in -csv matches. An argument written with "=" must be cut at the sign first. The
// result is null for --help and --version too, which callers have to treat separately.
const OptionSpec *findOption(const QString &typedName)
{
    if (!typedName.startsWith(QLatin1String("--")))
        return nullptr;
    const QString name = typedName.mid(2);
    for (const OptionSpec &spec : commandOptions()) {
        if (spec.names.contains(name))
            return &spec;
    }
    return nullptr;
}

// True for an argument such as "--csv": an option that takes a value, given without "=", so that the
// parser takes the next argument as its value.
bool takesNextAsValue(const QString &argument)
{
    // In "--csv=a.csv" the value is part of the argument itself, so the next argument stands on
    // its own.
    if (argument.contains(QLatin1Char('=')))
        return false;
    const OptionSpec *spec = findOption(argument);
    return spec && spec->kind != ValueKind::None;
}

// The settings store takes the offset as a signed 32-bit number, so that is the range accepted.
bool parseCount(const QString &value, qint32 *count)
{
    // The largest value accepted, 2147483647, has ten digits, so a longer text is refused at once,
    // even one that is long only through leading zeros. Ten digits come to at most 9999999999,
    // which the 64-bit sum below holds without overflow.
    if (value.isEmpty() || value.size() > 10)
        return false;
    qint64 result = 0;
    for (QChar c : value) {
        // Only the ASCII digits pass: a sign, a blank, a decimal point or a digit of another
        // script makes the whole value invalid.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        // For "25" the result goes from 0 to 2 and then to 2 * 10 + 5 = 25.
        result = result * 10 + (c.unicode() - '0');
    }
    // Catches what the length test lets through: 2147483648 also has ten digits but is one too
    // many. The caller's count is left untouched on this and every other failure.
    if (result > std::numeric_limits<qint32>::max())
        return false;
    *count = static_cast<qint32>(result);
    return true;
}

// The values of the export's options, checked as the import reads them; why lists those taken.
bool exportValueValid(ValueKind kind, const QString &value, QString *why)
{
    // Each case sets why before it checks, so the text is there for a valid value as well;
    // takeValue uses it only after a false. The kinds handled here are the ones takeValue sends on
    // in its shared export case.
    switch (kind) {
    case ValueKind::Separator:
        *why = QStringLiteral(", ; | or tab");
        // Asks the same function that turns the text into a character, so the check and the
        // conversion cannot drift apart. It also takes words such as comma, semicolon and pipe.
        return exportSeparator(value).has_value();
    case ValueKind::Decimal:
        *why = QStringLiteral(". or ,");
        return exportDecimal(value).has_value();
    case ValueKind::Encoding: {
        // Needed only as a place for the function to write to. The converted encoding is dropped
        // and takeValue stores the text; the date form and the unit below are handled the same
        // way.
        labexport::Encoding encoding;
        *why = QStringLiteral("UTF-8, UTF-16, Windows-1250, ISO-8859-2 or Windows-1252");
        return labexport::encodingFromName(value, &encoding);
    }
    case ValueKind::DateFormat: {
        labexport::DateForm form;
        *why = QStringLiteral("iso, d.M.yyyy, M/d/yyyy, d/M/yyyy or excel");
        return labexport::dateFormFromName(value, &form);
    }
    case ValueKind::Units: {
        labexport::Unit unit;
        *why = QStringLiteral("mmol or percent");
        return labexport::unitFromName(value, &unit);
    }
    case ValueKind::SameDay:
        *why = QStringLiteral("keep or mean");
        // Compared with regard to letter case, so "Keep" is refused, unlike the values of --centre
        // and --time-axis.
        return value == QLatin1String("keep") || value == QLatin1String("mean");
    default:
        // The other kinds have checks of their own in takeValue. A new export kind that is sent
        // here without a case would pass with any value.
        return true;
    }
}

// Checks one option's value and keeps it in options; on a bad value returns false with the reason.
// name is the option as it was typed (--centre or --center).
bool takeValue(const OptionSpec &spec, const QString &name, const QString &value, Options *options,
               QString *reason)
{
    // Returns false, so that a case can set the reason and leave in one statement. The option's
    // field keeps its old value, since each case stores only after its checks.
    const auto fail = [reason](const QString &text) {
        *reason = text;
        return false;
    };
    // The advice works because just the exact text "-" is refused: "./-" leads to the same file
    // name and passes as an ordinary path.
    const QString noStandardStream = QStringLiteral("; give a file name (./- for a file named \"-\")");
    switch (spec.kind) {
    case ValueKind::None:
        // The value is ignored here; syntaxFault has already refused a switch written with "=".
        options->*std::get<bool Options::*>(spec.field) = true;
        return true;
    case ValueKind::OutputFile:
    case ValueKind::OutputOrStdout:
    case ValueKind::InputFile:
        // With OutputOrStdout neither of these two tests applies, so "-" goes on and is stored
        // like a file name.
        if (value == QLatin1String("-") && spec.kind == ValueKind::OutputFile)
            return fail(QStringLiteral("option %1 cannot use standard output (\"-\")").arg(name) + noStandardStream);
        if (value == QLatin1String("-") && spec.kind == ValueKind::InputFile)
            return fail(QStringLiteral("option %1 cannot read standard input (\"-\")").arg(name) + noStandardStream);
        // Reached by "--csv=" or by an empty quoted argument. An empty field means that the option
        // was not given, so storing it would silently drop an output the user asked for.
        if (value.isEmpty())
            return fail(QStringLiteral("option %1 needs a file name").arg(name));
        options->*std::get<QString Options::*>(spec.field) = value;
        return true;
    case ValueKind::Method:
        // Compared as text rather than as a number, so "01" or "+1" is refused.
        if (value != QLatin1String("0") && value != QLatin1String("1") && value != QLatin1String("2"))
            return fail(QStringLiteral("option %1 takes 0, 1 or 2, not %2").arg(name, quoted(value)));
        // The test above leaves a single digit, so the difference of the character codes is its
        // value: for "2", 50 - 48 = 2.
        options->*std::get<std::optional<qint32> Options::*>(spec.field) = value.at(0).unicode() - '0';
        return true;
    case ValueKind::Centre: {
        // A reference into options, so the assignments below store the value directly. A word that
        // is neither of the two leaves the field unset. The number is the useMedian setting: 1 for
        // the median, 0 for the average.
        std::optional<qint32> &median = options->*std::get<std::optional<qint32> Options::*>(spec.field);
        if (value.compare(QLatin1String("median"), Qt::CaseInsensitive) == 0)
            median = 1;
        else if (value.compare(QLatin1String("average"), Qt::CaseInsensitive) == 0)
            median = 0;
        else
            return fail(QStringLiteral("option %1 takes median or average, not %2").arg(name, quoted(value)));
        return true;
    }
    case ValueKind::Column:
        // Trimmed for this test alone; the name is stored with any blanks it was typed with.
        if (value.trimmed().isEmpty())
            return fail(QStringLiteral("option %1 needs a header name or a column number").arg(name));
        options->*std::get<QString Options::*>(spec.field) = value;
        return true;
    case ValueKind::Separator:
    case ValueKind::Decimal:
    case ValueKind::Encoding:
    case ValueKind::DateFormat:
    case ValueKind::Units:
    case ValueKind::SameDay: {
        // Filled by exportValueValid with the list of accepted values, which becomes the middle
        // part of the message.
        QString why;
        if (!exportValueValid(spec.kind, value, &why))
            return fail(QStringLiteral("option %1 takes %2, not %3").arg(name, why, quoted(value)));
        // Keeps the text as typed, not the character or enum value it stands for. readsExport
        // takes a field that is not empty as a sign that the input is an export.
        options->*std::get<QString Options::*>(spec.field) = value;
        return true;
    }
    case ValueKind::Axis: {
        // 0 stands for visit and 1 for years. An unset field leaves the configured axis in force,
        // which is why the default is not stored here.
        std::optional<qint32> &axis = options->*std::get<std::optional<qint32> Options::*>(spec.field);
        if (value.compare(QLatin1String("visit"), Qt::CaseInsensitive) == 0)
            axis = 0;
        else if (value.compare(QLatin1String("years"), Qt::CaseInsensitive) == 0)
            axis = 1;
        else
            return fail(QStringLiteral("option %1 takes visit or years, not %2").arg(name, quoted(value)));
        return true;
    }
    case ValueKind::Count: {
        qint32 count = 0;
        // Shared by --offset and --min-visits. A negative number fails on its minus sign.
        if (!parseCount(value, &count)) {
            return fail(QStringLiteral("option %1 takes a whole number from 0 to %2, not %3")
                            .arg(name)
                            .arg(std::numeric_limits<qint32>::max())
                            .arg(quoted(value)));
        }
        options->*std::get<std::optional<qint32> Options::*>(spec.field) = count;
        return true;
    }
    case ValueKind::Replicates: {
        qint32 count = 0;
        // The limit is compared only once parseCount has succeeded and count holds the number. The
        // help text of --bootstrap states the limit in words of its own, so both need changing
        // together.
        if (!parseCount(value, &count) || count > CConfig::kMaxBootstrap) {
            return fail(QStringLiteral("option %1 takes a whole number from 0 to %2, not %3")
                            .arg(name)
                            .arg(CConfig::kMaxBootstrap)
                            .arg(quoted(value)));
        }
        options->*std::get<std::optional<qint32> Options::*>(spec.field) = count;
        return true;
    }
    }
    // Each kind above returns from within the switch. A new kind without a case would end here and
    // be accepted without its value being stored, so it needs a case of its own; the switch has no
    // default, which lets compilers warn of one left out.
    return true;
}

// The first badly written option and how far the line was good before it. parseArguments uses both
// to name whichever fault comes first on the line, be it one of writing or a bad value.
struct SyntaxFault
{
    QString reason; // empty when every option is well written
    // Counts options, not arguments: in "--offset 2 --csv a.csv --foo" it is 2 when --foo is met.
    // --version counts as well, because the parser lists it among its names too.
    int optionsBefore = 0; // the options the parser found before the fault, which it lists first
};

// The faults in how the options are written, found by hand: the parser's messages are not ours,
// name an option without its dashes (and -xy as x and y), and it takes whatever follows an option as
// its value, where "--csv --results r.xlsx" is a forgotten value rather than a file named
// "--results" (--csv=--x still names the file "--x"). Finds the first fault on the line and names
// the argument as it was typed.
SyntaxFault syntaxFault(const QStringList &arguments)
{
    SyntaxFault fault;
    // Arguments after "--" are input names even when they begin with a dash, so the walk ends
    // there.
    for (int i = 0; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" is no option but a positional argument; parseArguments refuses it later with
        // a message of its own.
        if (argument == QLatin1String("-") || !argument.startsWith(QLatin1Char('-')))
            continue;
        // Cuts at the first equals sign, so "--csv=a=b" gives "--csv" and the rest belongs to the
        // value. Without a sign the name is the whole argument.
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const OptionSpec *spec = findOption(name);
        // --help and --version have no row in the table and would otherwise be reported as
        // unknown. A plain --help has been dealt with before this runs, but "--help=x" arrives
        // here and is refused as a switch with a value.
        const bool isSwitch = (spec && spec->kind == ValueKind::None) || name == QLatin1String("--") + kHelpName ||
                              name == QLatin1String("--") + kVersionName;
        // Every argument with a single dash ends here as well, since findOption asks for two: -o
        // is named as typed.
        if (!spec && !isSwitch) {
            fault.reason = QStringLiteral("unknown option %1").arg(quoted(name));
            return fault;
        }
        // The argument is longer than its name only when an equals sign follows, so "--extended="
        // is refused even with nothing after the sign.
        if (isSwitch && argument.size() > name.size()) {
            fault.reason = QStringLiteral("option %1 takes no value").arg(name);
            return fault;
        }
        if (takesNextAsValue(argument)) {
            // Only two dashes make the next argument an option. In "--csv -" the dash is the
            // value, and in "--offset -3" the -3 is taken as the value too, so that takeValue can
            // name it as a bad count instead of calling it an unknown option.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                fault.reason = QStringLiteral("option %1 needs a value").arg(argument);
                return fault;
            }
            // Steps over the value, which would otherwise be examined as an argument of its own.
            ++i;
        }
        // Reached only by an option without a fault, so the count stops just before the faulty
        // one.
        ++fault.optionsBefore;
    }
    return fault;
}

// The same file given twice, as two outputs or as an output and an input, would have one of them
// overwritten by the other: the user's workbook or ideal file would be lost. Compare what the paths
// lead to, following symbolic links where the file exists.
QString pathKey(const QString &path)
{
    const QFileInfo info(path);
    // Qt returns an empty string when the file does not exist, which is the usual case for an
    // output that is about to be created.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // The file is not there yet, but its folder may be: resolving the folder and adding the name
    // makes "out.csv" and "./out.csv" equal, and likewise a path through a linked folder. When the
    // folder does not exist either, the absolute path is used, and cleanPath removes "." and ".."
    // from it.
    const QFileInfo folder(info.absolutePath());
    const QString canonicalFolder = folder.canonicalFilePath();
    return QDir::cleanPath((canonicalFolder.isEmpty() ? info.absolutePath() : canonicalFolder) +
                           QLatin1Char('/') + info.fileName());
}

// Needs the input and all file options already stored in options. Stops at the first clash, and
// the message shows the path as the user wrote it, not the resolved key.
bool checkDistinctFiles(const Options &options, QString *error)
{
    struct NamedFile
    {
        QString what;
        QString path;
        bool output;
    };
    // The input comes first, so a clash with it is found before a clash between two outputs.
    std::vector<NamedFile> files{{QStringLiteral("the input workbook"), options.input, false}};
    // Two passes over the table, first the files that are read and then those that are written.
    // With that order, whenever the earlier file of a pair is an output the later one is too, and
    // the choice of message below depends on it.
    for (const bool outputs : {false, true}) {
        for (const OptionSpec &spec : commandOptions()) {
            const bool output = spec.kind == ValueKind::OutputFile || spec.kind == ValueKind::OutputOrStdout;
            // Skips the rows that name no file and those of the other pass. It also guards the
            // std::get that follows, which needs a QString field.
            if ((spec.kind != ValueKind::InputFile && !output) || output != outputs)
                continue;
            const QString &path = options.*std::get<QString Options::*>(spec.field);
            const bool standardOutput = spec.kind == ValueKind::OutputOrStdout && path == QLatin1String("-");
            // An empty path stands for an option that was not given, and for standard output as
            // well: without this "-" would be compared as a file of that name. Two options that
            // both ask for standard output are refused later, in parseArguments.
            files.push_back({QLatin1String("--") + spec.names.first(), standardOutput ? QString() : path, output});
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path.isEmpty())
            continue;
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            // Two files that are only read may be the same one, since nothing is overwritten; a
            // pair matters when at least one of them is written.
            if (files[j].path.isEmpty() || !(files[i].output || files[j].output))
                continue;
            if (pathKey(files[i].path) != pathKey(files[j].path))
                continue;
            *error = QStringLiteral("%1 and %2 name the same file %3; %4")
                         .arg(files[i].what, files[j].what, quoted(files[j].path),
                              files[i].output ? QStringLiteral("give each output a file of its own")
                                              : QStringLiteral("it would be overwritten"));
            return false;
        }
    }
    return true;
}

// Formats the rows of one section in table order. A new option shows up in the help without any
// change here.
QString helpLines(HelpSection section)
{
    QString text;
    for (const OptionSpec &spec : commandOptions()) {
        if (spec.section != section)
            continue;
        // Only the first name is shown; a second spelling, such as --center, has to be mentioned
        // in the help text of the row.
        QString shown = QLatin1String("--") + spec.names.first();
        if (!spec.valueName.isEmpty())
            shown += QLatin1Char(' ') + spec.valueName;
        // Two blanks, a field of 23 and two more put the description at column 27, the width of
        // the indentation below. "--centre median|average" fills the 23 exactly. leftJustified
        // does not cut a longer text, so a wider one would push its first line out of the column.
        text += QLatin1String("  ") + shown.leftJustified(23) + QLatin1String("  ");
        // Works on a copy, because replace changes the string in place and the table is constant.
        text += QString(spec.help).replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(27, QLatin1Char(' ')));
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace

// Takes the character itself or its English name in any letter case, and gives no value for
// anything else, the empty text included.
std::optional<QChar> exportSeparator(const QString &value)
{
    const QString key = value.toLower();
    // Three ways to write a tab: the word, the character, and a backslash followed by the letter
    // t, which is what arrives when a shell does not turn the escape into a tab.
    if (key == QLatin1String("tab") || key == QLatin1String("\t") || key == QLatin1String("\\t"))
        return QLatin1Char('\t');
    if (value == QLatin1String(",") || key == QLatin1String("comma"))
        return QLatin1Char(',');
    if (value == QLatin1String(";") || key == QLatin1String("semicolon"))
        return QLatin1Char(';');
    if (value == QLatin1String("|") || key == QLatin1String("pipe"))
        return QLatin1Char('|');
    return std::nullopt;
}

// Works like exportSeparator. A comma is valid for both options, and nothing in this file compares
// the two, so the same character can be given for each.
std::optional<QChar> exportDecimal(const QString &value)
{
    const QString key = value.toLower();
    if (value == QLatin1String(".") || key == QLatin1String("point"))
        return QLatin1Char('.');
    if (value == QLatin1String(",") || key == QLatin1String("comma"))
        return QLatin1Char(',');
    return std::nullopt;
}

bool readsExport(const Options &options)
{
    // The part after the last dot in lower case, so "DATA.CSV" counts and "cohort.csv.xlsx" does
    // not.
    const QString suffix = QFileInfo(options.input).suffix().toLower();
    return options.longForm || suffix == QLatin1String("csv") || suffix == QLatin1String("tsv")
        || suffix == QLatin1String("txt") || !options.idColumn.isEmpty() || !options.dateColumn.isEmpty()
        || !options.valueColumn.isEmpty() || !options.unitColumn.isEmpty() || !options.separator.isEmpty()
        || !options.decimal.isEmpty() || !options.encoding.isEmpty() || !options.dateFormat.isEmpty()
        || !options.units.isEmpty() || !options.sameDay.isEmpty();
}

// Returns true with help or version set, or with a complete and checked set of options. With help
// or version the input may be empty, so the caller must look at those two before it uses anything
// else.
bool parseArguments(const QStringList &arguments, Options *options, QString *error)
{
    // Everything is gathered here and copied out at a successful end, so a failed call leaves the
    // caller's options as they were.
    Options result;
    // error may be null when the caller does not want the text.
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };

    // By hand, because the parser would take it for a value (--csv --help) or stop at an earlier
    // fault: --help or -h anywhere before "--" shows the help, whatever else the line holds.
    const int endOfOptions = arguments.indexOf(QStringLiteral("--"));
    // endOfOptions is -1 when the line has no "--", and then the whole line is searched.
    for (int i = 0; i < arguments.size() && (endOfOptions < 0 || i < endOfOptions); ++i) {
        if (arguments.at(i) == QLatin1String("--help") || arguments.at(i) == QLatin1String("-h")) {
            // The one field set, as nothing has been parsed yet; the rest of the line goes
            // unchecked.
            result.help = true;
            *options = result;
            return true;
        }
    }

    QCommandLineParser parser;
    for (const OptionSpec &spec : commandOptions()) {
        // A value name that is not empty is how Qt is told that an option takes a value. The word
        // itself would show only in the parser's own help, which is not used.
        const QString valueName = spec.kind == ValueKind::None ? QString() : QStringLiteral("value");
        parser.addOption(QCommandLineOption(spec.names, QString(), valueName));
    }
    // Only the long form: -h alone was found above, and -hx or --h are unknown options.
    parser.addOption(QCommandLineOption(kHelpName));
    parser.addOption(QCommandLineOption(kVersionName));
    // parse, unlike process, neither prints a message nor ends the program on a fault, so the exit
    // status stays with the caller. The result is not acted on until the more exact checks below
    // have had their turn.
    const bool parsed = parser.parse(QStringList(QLatin1String(kProgram)) + arguments);
    const SyntaxFault fault = syntaxFault(arguments);

    // optionNames() lists the options in the order given, each under the name typed; those before a
    // fault in the writing are checked first, so that the first fault on the line is the one named.
    // The parser accepts an option given twice; the command does not.
    const QStringList found = parser.optionNames();
    // In "--offset x --foo" the fault comes after one option, so --offset is checked and its bad
    // value is reported. In "--foo --offset x" the number is 0 and --foo is reported. std::min
    // keeps the count within the list should the parser have found fewer options.
    const int checked = fault.reason.isEmpty() ? found.size() : std::min(fault.optionsBefore, int(found.size()));
    // Keyed by the row and not by the name, so --centre and --center count as the same option.
    std::map<const OptionSpec *, int> given;
    for (const QString &name : found.mid(0, checked)) {
        // Handled ahead of the count of repeats, so it may stand on the line more than once.
        if (name == kVersionName) {
            result.version = true;
            continue;
        }
        const OptionSpec *spec = findOption(QLatin1String("--") + name);
        // A name without a row has no field to store to, and takeValue needs a row.
        if (!spec)
            continue;
        const QString typed = QLatin1String("--") + name;
        // A new entry starts at 0, so the first use passes and the second fails. The message gives
        // the name typed that second time.
        if (given[spec]++ > 0)
            return fail(QStringLiteral("option %1 is given more than once").arg(typed));
        // The parser returns the values of an option under any of its names. first() needs a list
        // that is not empty, and syntaxFault ensures it: an option without its value is never
        // among those checked here.
        const QString value = spec->kind == ValueKind::None ? QString() : parser.values(spec->names.first()).first();
        QString reason;
        if (!takeValue(*spec, typed, value, &result, &reason))
            return fail(reason);
    }
    // Comes after the loop because the options checked there stand earlier on the line than this
    // fault.
    if (!fault.reason.isEmpty())
        return fail(fault.reason);
    // A fallback for a line the parser refuses although syntaxFault found nothing wrong with it.
    if (!parsed)
        return fail(parser.errorText());

    // Stands after the option checks but before those on the input, so "--version" needs no
    // workbook, while a bad option beside it is still an error.
    if (result.version) {
        *options = result;
        return true;
    }
    // What is left after the options and their values, together with everything after "--".
    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return fail(QStringLiteral("no input workbook given"));
    if (inputs.size() > 1)
        return fail(QStringLiteral("more than one input workbook given (%1 and %2); give one")
                        .arg(quoted(inputs.at(0)), quoted(inputs.at(1))));
    if (inputs.first() == QLatin1String("-"))
        return fail(QStringLiteral("the input workbook cannot be read from standard input; give its "
                                   "file name (./- for a file named \"-\")"));
    // An empty quoted argument counts as one input, so the test for a missing input does not catch
    // it.
    if (inputs.first().isEmpty())
        return fail(QStringLiteral("the input workbook's file name is empty"));
    result.input = inputs.first();
    QString reason;
    // Has to wait until result.input is set, because the input is the first file compared.
    if (!checkDistinctFiles(result, &reason))
        return fail(reason);
    QStringList toStandardOutput;
    for (const OptionSpec &spec : commandOptions()) {
        // The kind is tested first because std::get would throw on a row whose field is not a
        // QString.
        if (spec.kind == ValueKind::OutputOrStdout && result.*std::get<QString Options::*>(spec.field) == QLatin1String("-"))
            toStandardOutput << QLatin1String("--") + spec.names.first();
    }
    // Names the first two in table order, even when more of them ask for standard output.
    if (toStandardOutput.size() > 1)
        return fail(QStringLiteral("%1 and %2 cannot both write to standard output; give one a file")
                        .arg(toStandardOutput.at(0), toStandardOutput.at(1)));
    // --extended with no output at all is allowed, because runCommand then writes the CSV to
    // standard output and the columns have a place to go. The outputs listed here are the ones
    // tested there, so a new output option belongs in both conditions.
    if (result.extended && result.csv.isEmpty() && (!result.results.isEmpty() || !result.analysis.isEmpty() ||
                                                    !result.agreement.isEmpty() || !result.report.isEmpty() ||
                                                    !result.quadrants.isEmpty() || !result.summary.isEmpty()))
        return fail(QStringLiteral("option --extended adds columns to the --csv output; give --csv too"));
    // Both would say what unit a value has, and they could contradict each other.
    if (!result.units.isEmpty() && !result.unitColumn.isEmpty())
        return fail(QStringLiteral("options --units and --unit-column exclude each other: give the unit of all values "
                                   "or the column of each value's unit"));
    *options = result;
    return true;
}

// Fixed paragraphs alternate with the rows helpLines takes from the table, one call for each
// HelpSection; a new section needs a call here or its options stay out of the help. The paragraphs
// are plain text: the default settings, the column names and the exit statuses, which mirror
// ExitStatus in batch.h, do not follow the code and must be changed along with it.
QString usageText()
{
    return QStringLiteral("Usage: hba1c-batch [options] INPUT.xlsx\n"
                          "\n"
                          "Scores every patient of an HbA1c workbook as the program does and writes the results.\n"
                          "The workbook's active sheet: row 1 a header, patient IDs in column A from row 2 (the list\n"
                          "ends at the first blank ID), HbA1c values in mmol/mol from column B (a series ends at the\n"
                          "first cell that is empty, 0 or not a number).\n"
                          "\n"
                          "Outputs (several may be asked for in one run; with none, the CSV goes to standard output):\n") +
           helpLines(HelpSection::Outputs) +
           QStringLiteral("\n"
                          "Ideal quadrants (used by the data analysis workbook):\n") +
           helpLines(HelpSection::Ideal) +
           QStringLiteral("\n"
                          "Settings: read from config.ini in the working directory as the program reads it, but never\n"
                          "written; without the file, the defaults (convergence 0, variability 0, median, offset 3,\n"
                          "time axis visit).\n"
                          "These options override them for this run:\n") +
           helpLines(HelpSection::Settings) +
           QStringLiteral("\n"
                          "Laboratory exports: a long table of one HbA1c measurement per line (patient ID, date,\n"
                          "value, maybe a unit), as CSV in any of the encodings below or as a workbook. The lines are\n"
                          "grouped by patient ID (trimmed), each patient's values put in date order (the same date\n"
                          "keeps the order of the file) and percent converted to mmol/mol. Censored values (<4.0),\n"
                          "text, empty values, bad dates and dates after today are left out. Everything these options\n"
                          "do not say is detected as the program's import dialog detects it:\n") +
           helpLines(HelpSection::Export) +
           QStringLiteral(
               "\n"
               "  -h, --help               show this help and exit\n"
               "     --version            show the version and exit\n"
               "\n"
               "A value may also follow an equals sign (--csv=scores.csv). \"--\" ends the options. Each\n"
               "option may be given once; no output may name the input, the ideal file or another output.\n"
               "\n"
               "CSV: UTF-8 with LF line ends. The header line is\n"
               "  id,verdict,median_difference,linear_least_squares,exponential_k,\n"
               "  standard_deviation,difference_sd_offset,interquartile_range\n"
               "(one line), then one line per patient in workbook order. An ID holding a comma, a quote or\n"
               "a line break is quoted, its quotes doubled (RFC 4180). The verdict, such as B/W, is the\n"
               "one the patients table shows: convergence, then variability, B when below the centre.\n"
               "It is empty for a patient with fewer values than --min-visits asks for.\n"
               "Values are the shortest text that reads back to the same double; nan where a measure has\n"
               "no result (too short a series), inf or -inf for an infinity. IDs are written exactly as\n"
               "they are: a spreadsheet may take an ID beginning with = + - or @ for a formula, so look at\n"
               "the results in the --results workbook, whose IDs are always text.\n"
               "\n"
               "With --extended the CSV goes on with count,mean,sample_sd,cv_percent,adjusted_sd,\n"
               "hvs_percent,arv: the literature's visit-to-visit measures of each series (docs/methods.md).\n"
               "When the input carries visit dates, it goes on further with first_visit,last_visit (as\n"
               "yyyy-mm-dd), tw_arv,mean_interval_days,sd_interval_days,visits_per_year.\n"
               "\n"
               "Time axis: with years (--time-axis years, or Axis = 1 in config.ini's [Time]) and an input\n"
               "with visit dates, the three convergence columns are per year: the median of the rates\n"
               "between successive visits, and the slope and exponent on years since the first visit. The\n"
               "column names stay. An input without dates is scored per visit whatever the setting.\n"
               "\n"
               "Agreement CSV: the header table,first,second,statistic,value, then one number per line:\n"
               "  combinations,C1,C2,S,value     every pair of combinations C1 < C2 (0 to 8, c = 3 l + m)\n"
               "  ideal,C,ideal,S,value          each combination against the --ideal marks\n"
               "     S is n, agreement, kappa, kappa_se, kappa_low, kappa_high (Cohen's kappa, its\n"
               "     standard error and 95% interval), judged against the median centre\n"
               "  confusion,C,ideal,qI_J,count   patients marked I that combination C puts in J\n"
               "  measures,A,B,S,value           Spearman's rho of the measures A before B, S n or spearman\n"
               "  measure_ideal,A,ideal,S,value  each of the six measures against the marks on its axis\n"
               "Then, after all of those, rows added later (scripts reading by position keep working):\n"
               "  bootstrap,,,replicates|seed,N  the bootstrap's resamples (--bootstrap) and its fixed seed\n"
               "  combinations,C1,C2,S and ideal,C,ideal,S with S kappa_w, kappa_w_se, kappa_w_low,\n"
               "     kappa_w_high (weighted kappa, axis weights), pabak, boot_low, boot_high,\n"
               "     kappa_w_boot_low, kappa_w_boot_high (bootstrap percentile 95% intervals), z, p,\n"
               "     p_holm (kappa = 0; Holm within the 36 pairs, the 9 against the marks), and for\n"
               "     the pairs shares_axis (1 when both use the same convergence or variability measure)\n"
               "  quadrant,C,Q,S                 sensitivity, specificity, ppv, npv of quadrant Q (1 to 4)\n"
               "     against the marks, each with _low and _high (Wilson 95% interval)\n"
               "  prevalence,C,Q,S               prevalence_index, bias_index of quadrant Q against the rest\n"
               "  tests,C,ideal,S                bowker_stat, bowker_df, bowker_p, bowker_p_holm and the same\n"
               "     for stuart_maxwell (Holm over the 9 x 2 tests)\n"
               "  measures,A,B,S                 spearman_low, spearman_high (Fisher z, Bonett-Wright), p,\n"
               "     p_holm (Holm within the 66 pairs)\n"
               "  measure_ideal,A,ideal,S        pabak, boot_low, boot_high, z, p, p_holm\n"
               "Counts are integers; nan where a statistic is undefined (no --ideal: the ideal rows).\n"
               "\n"
               "Quadrants CSV: the header id,combination,convergence,variability,quadrant, then nine lines\n"
               "per patient in workbook order, one per combination c = 3 l + m from 0 to 8 with its\n"
               "convergence method l and variability method m, and the patient's quadrant 1 to 4 against\n"
               "the median centre, as in the data analysis workbook; empty when it has none.\n"
               "\n"
               "Summary: one JSON object with the version, the input file and sheet, the settings in force,\n"
               "the patient counts, both centres and every combination's quadrant counts (docs/methods.md).\n"
               "\n"
               "Every file is written to a temporary file beside it first and replaces the old file only\n"
               "when complete, so a failure leaves an existing file as it was.\n"
               "\n"
               "A laboratory export with lines left out or same-day duplicates says how many in one note\n"
               "line on standard error and exits 0; --rejected lists them. An export of which no line reads\n"
               "is an error (exit status 1) that names the first lines and why they do not read.\n"
               "\n"
               "Exit status:\n"
               "  0  done\n"
               "  1  the input workbook cannot be read or has no patients\n"
               "  2  bad usage: an unknown option, a missing or bad value, no input or more than one, an\n"
               "     output naming another file of the run, or a bad --ideal file (its line is named)\n"
               "  3  an output cannot be written (the others are still written)\n"
               "\n"
               "Examples:\n"
               "  $ hba1c-batch cohort.xlsx\n"
               "  $ hba1c-batch --centre average --offset 2 --csv scores.csv cohort.xlsx\n"
               "  $ hba1c-batch --ideal ideal.csv --results results.xlsx --analysis analysis.xlsx cohort.xlsx\n"
               "  $ hba1c-batch --rejected left-out.csv --csv scores.csv export.csv\n"
               "  $ hba1c-batch --long --id-column PID --date-column 2 --units percent --csv - export.xlsx\n");
}

} // namespace batch
