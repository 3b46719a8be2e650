/*
 * Proposes import options for a laboratory export from a sample of its lines. For text, detectText
 * settles the encoding first, then the field separator, and hands the lines split that way to
 * detectLayout, which finds the first line of the table, decides whether it is a header and gives
 * columns their roles. Names come first, scored by headerRole; columnStats then supplies counts of
 * what the cells hold for the roles that names left open. The order of steps matters: a column
 * once taken is not offered again, and the date form may depend on the unit chosen before it.
 * looksLikeLongForm stands apart and answers only whether rows read as one visit per line.
 */
#include "detection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace labexport {

namespace {

// A name in lower case without diacritics, split into words at blanks, punctuation and
// camelCase ("DatumOdběru" gives "datum", "odberu").
QStringList nameWords(const QString &name, QString *compact)
{
    // A blank goes in wherever a capital follows a small letter, so "HbA1c" becomes "Hb A1c" and
    // later the words "hb" and "a1c". This must come before the lowering of case below, which
    // would erase the boundary.
    QString spaced;
    spaced.reserve(name.size() * 2);
    for (int i = 0; i < name.size(); ++i) {
        if (i > 0 && name.at(i - 1).isLower() && name.at(i).isUpper())
            spaced.append(QLatin1Char(' '));
        spaced.append(name.at(i));
    }
    // Form D splits an accented letter into its base and a combining mark, so "ů" turns into "u"
    // plus a ring; the loop below drops the mark and keeps the letter.
    const QString decomposed = spaced.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            plain.append(c.toLower());
    }
    QStringList words;
    QString word;
    for (QChar c : plain) {
        if (c.isLetterOrNumber()) {
            word.append(c);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    // A name that ends in a letter or digit has no separator after its last word, so that word is
    // added here.
    if (!word.isEmpty())
        words.append(word);
    // The words joined without blanks, for callers that look for a term the camelCase split has
    // cut in two: "hb" and "a1c" give "hba1c" again.
    if (compact)
        *compact = words.join(QString());
    return words;
}

// The words that speak for or against one role. headerRole adds 3 for a strong word and 2 for a
// weak one, and takes off 3 for a word in against.
struct RoleWords
{
    Role role;
    QStringList strong;
    QStringList weak;
    QStringList against;
};

// Entries are compared as whole words with the output of nameWords, so they must be in lower case
// and without diacritics: "odberu", not "Odběru". The order of the roles decides ties in
// headerRole, so moving an entry changes results.
const std::array<RoleWords, 4> &roleWords()
{
    static const std::array<RoleWords, 4> words = {{
        {Role::Unit,
         {QStringLiteral("unit"), QStringLiteral("units"), QStringLiteral("uom"), QStringLiteral("jednotka"),
          QStringLiteral("jednotky"), QStringLiteral("jednotek"), QStringLiteral("jedn"), QStringLiteral("jednotce")},
         {},
         {}},
        {Role::Date,
         {QStringLiteral("date"), QStringLiteral("datum"), QStringLiteral("datetime"), QStringLiteral("timestamp"),
          QStringLiteral("odber"), QStringLiteral("odberu"), QStringLiteral("collected"), QStringLiteral("collection"),
          QStringLiteral("drawn"), QStringLiteral("sampled")},
         {QStringLiteral("time"), QStringLiteral("cas"), QStringLiteral("day"), QStringLiteral("den"),
          QStringLiteral("dat"), QStringLiteral("when"), QStringLiteral("kdy")},
         {QStringLiteral("birth"), QStringLiteral("narozeni"), QStringLiteral("narozen"), QStringLiteral("dob"),
          QStringLiteral("born")}},
        {Role::Id,
         {QStringLiteral("patient"), QStringLiteral("patientid"), QStringLiteral("pacient"), QStringLiteral("pacienta"),
          QStringLiteral("pacientu"), QStringLiteral("mrn"), QStringLiteral("pid"), QStringLiteral("rc"),
          QStringLiteral("rodne"), QStringLiteral("subject"), QStringLiteral("subjectid"), QStringLiteral("osoba"),
          QStringLiteral("person"), QStringLiteral("pojistenec"), QStringLiteral("pojistence")},
         {QStringLiteral("id"), QStringLiteral("ident"), QStringLiteral("identifier"), QStringLiteral("identifikator"),
          QStringLiteral("identifikace"), QStringLiteral("kod"), QStringLiteral("code"), QStringLiteral("cislo"),
          QStringLiteral("number"), QStringLiteral("no"), QStringLiteral("nr"), QStringLiteral("key")},
         {QStringLiteral("sample"), QStringLiteral("vzorek"), QStringLiteral("vzorku"), QStringLiteral("order"),
          QStringLiteral("zadanka"), QStringLiteral("zadanky"), QStringLiteral("request"), QStringLiteral("lab"),
          QStringLiteral("test"), QStringLiteral("analyte"), QStringLiteral("specimen"), QStringLiteral("accession"),
          QStringLiteral("metoda"), QStringLiteral("method"), QStringLiteral("device"), QStringLiteral("row"),
          QStringLiteral("radek"), QStringLiteral("birth"), QStringLiteral("narozeni")}},
        {Role::Value,
         {QStringLiteral("hba1c"), QStringLiteral("a1c"), QStringLiteral("hb1c"), QStringLiteral("glykovany"),
          QStringLiteral("glykovaneho"), QStringLiteral("glycated"), QStringLiteral("glycohemoglobin"),
          QStringLiteral("glykohemoglobin"), QStringLiteral("glykohemoglobinu")},
         {QStringLiteral("value"), QStringLiteral("result"), QStringLiteral("hodnota"), QStringLiteral("vysledek"),
          QStringLiteral("vysledku"), QStringLiteral("measurement"), QStringLiteral("mereni"), QStringLiteral("level"),
          QStringLiteral("concentration"), QStringLiteral("koncentrace"), QStringLiteral("ifcc"),
          QStringLiteral("ngsp")},
         {QStringLiteral("reference"), QStringLiteral("ref"), QStringLiteral("range"), QStringLiteral("norma"),
          QStringLiteral("normal"), QStringLiteral("limit"), QStringLiteral("rozmezi"), QStringLiteral("mez"),
          QStringLiteral("meze"), QStringLiteral("flag"), QStringLiteral("priznak"), QStringLiteral("komentar"),
          QStringLiteral("comment"), QStringLiteral("note"), QStringLiteral("poznamka"), QStringLiteral("status")}},
    }};
    return words;
}

// Number of fields up to the last one that is not blank. Blank fields at the end do not count but
// those in between do: "a;;c;;" gives 3, and a line of blanks gives 0.
int effectiveCount(const QStringList &fields)
{
    for (int i = int(fields.size()) - 1; i >= 0; --i) {
        if (!fields.at(i).trimmed().isEmpty())
            return i + 1;
    }
    return 0;
}

// True only where parseValue says Valid, so a censored result is not a number here. On false the
// outputs keep what the caller put in them; either pointer may be null.
bool isNumberText(const QString &text, QChar decimal, double *value = nullptr, ReadUnit *unit = nullptr)
{
    double v = 0;
    ReadUnit u = ReadUnit::None;
    if (parseValue(text, decimal, &v, &u) != ValueStatus::Valid)
        return false;
    if (value)
        *value = v;
    if (unit)
        *unit = u;
    return true;
}

// ExcelSerial is left out because such a date is a bare number like 46374, and a column of numbers
// must not pass for text dates.
bool fitsAnyTextDate(const QString &text)
{
    for (DateForm form : {DateForm::Iso, DateForm::DayMonthYear, DateForm::MonthDayYear, DateForm::DayMonthSlash}) {
        if (fitsDateForm(text, form))
            return true;
    }
    return false;
}

// What the cells of one column hold, counted by columnStats. Blank cells are left out, so shares
// are of the filled cells; a cell may add to several counts, as 6.5 does to numbers, plausible and
// fractions.
struct ColumnStats
{
    int nonEmpty = 0;
    int numbers = 0;     // numbers with either decimal separator, or number cells
    int commaDecimals = 0;
    int pointDecimals = 0;
    int censored = 0;
    int units = 0;       // texts that name a unit of HbA1c
    int dateCells = 0;
    int numberCells = 0;
    // Indexed by the value of DateForm, so the size must follow that enum. ExcelSerial must stay
    // its last entry, because bestTextDateFits leaves out the last element.
    std::array<int, 5> fits{}; // per DateForm, texts only
    int plausible = 0;   // numbers that could be HbA1c in either unit
    int fractions = 0;   // numbers with a fraction
    int cellUnitsPercent = 0;
    int cellUnitsMmol = 0;
    int repeats = 0;
    std::vector<double> values;

    // A column without filled cells has a share of 0, which keeps it below the thresholds and
    // avoids a division by zero.
    double share(int count) const { return nonEmpty > 0 ? double(count) / nonEmpty : 0; }
    int bestTextDateFits() const { return *std::max_element(fits.begin(), fits.end() - 1); }
    // Takes the best single text form rather than the sum, since 3/4/2026 fits both slash forms
    // and would count twice. Serial numbers are not included.
    double dateShare() const { return share(dateCells + bestTextDateFits()); }
};

// Goes through the lines once and fills one ColumnStats per column. Lines may be shorter than
// columns; their absent cells count as blank.
std::vector<ColumnStats> columnStats(const QVector<const SampleLine *> &data, int columns)
{
    std::vector<ColumnStats> stats(static_cast<size_t>(columns));
    std::vector<QSet<QString>> seen(static_cast<size_t>(columns));
    for (const SampleLine *line : data) {
        for (int c = 0; c < columns && c < line->fields.size(); ++c) {
            const QString text = line->fields.at(c).trimmed();
            if (text.isEmpty())
                continue;
            ColumnStats &s = stats[size_t(c)];
            ++s.nonEmpty;
            // Repeats hint at an ID column, as a patient returns for more visits. Only the first
            // 5000 different texts are remembered, which bounds the memory; a text first met after
            // that never counts as repeated.
            if (seen[size_t(c)].contains(text))
                ++s.repeats;
            else if (seen[size_t(c)].size() < 5000)
                seen[size_t(c)].insert(text);
            const CellValue cell = line->cell(c);
            if (cell.kind == CellValue::Date) {
                ++s.dateCells;
                // A date cell ends here, so it adds nothing to the numbers or the text forms, and
                // dateShare cannot count it twice.
                continue;
            }
            double value = 0;
            ReadUnit unit = ReadUnit::None;
            bool number = false;
            if (cell.kind == CellValue::Number) {
                ++s.numberCells;
                value = cell.number;
                // The point is tried first, and the comma only for texts that fail with it. A
                // whole number such as 48 reads with a point but contains none, so it speaks for
                // neither separator.
                number = true;
            } else if (isNumberText(text, QLatin1Char('.'), &value, &unit)) {
                number = true;
                if (text.contains(QLatin1Char('.')))
                    ++s.pointDecimals;
            } else if (isNumberText(text, QLatin1Char(','), &value, &unit)) {
                number = true;
                ++s.commaDecimals;
            }
            if (number) {
                ++s.numbers;
                if (unit == ReadUnit::Percent)
                    ++s.cellUnitsPercent;
                else if (unit == ReadUnit::MmolPerMol)
                    ++s.cellUnitsMmol;
                // The range is wide enough for both scales: 6.5 percent and 48 mmol/mol lie
                // inside, while an ID such as 46374 does not.
                if (value >= 2.5 && value <= 250)
                    ++s.plausible;
                if (value != std::floor(value))
                    ++s.fractions;
                if (s.values.size() < 5000)
                    s.values.push_back(value);
            } else {
                // Reached only by cells that are not numbers, so numbers and censored never
                // overlap and their sum can be used as a share. The parsed value itself is not
                // needed.
                double ignored = 0;
                ReadUnit ignoredUnit;
                if (parseValue(text, QLatin1Char('.'), &ignored, &ignoredUnit) == ValueStatus::Censored)
                    ++s.censored;
                const ReadUnit unitText = parseUnit(text);
                if (unitText == ReadUnit::MmolPerMol || unitText == ReadUnit::Percent)
                    ++s.units;
            }
            if (cell.kind == CellValue::Text) {
                // A text may fit several forms and then adds to each: 3/4/2026 counts for both
                // slash forms, 18/12/2026 only for day first. That difference lets detectLayout
                // tell them apart.
                for (DateForm form : allDateForms()) {
                    if (form != DateForm::ExcelSerial && fitsDateForm(text, form))
                        ++s.fits[size_t(form)];
                }
                if (fitsDateForm(text, DateForm::ExcelSerial))
                    ++s.fits[size_t(DateForm::ExcelSerial)];
            } else if (cell.kind == CellValue::Number && fitsDateForm(QString::number(cell.number, 'f', 0), DateForm::ExcelSerial)) {
                // The number was written without decimals for the test, so a serial with a time of
                // day, 46374.35, is tried as 46374. The 'f' format also keeps large numbers out of
                // exponent notation.
                ++s.fits[size_t(DateForm::ExcelSerial)];
            }
        }
    }
    return stats;
}

// Takes a copy because nth_element reorders its input. For an even count it returns the upper of
// the two middle values, 50 for 40 and 50; for no values it returns NaN.
double median(std::vector<double> values)
{
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(middle), values.end());
    return values[middle];
}

} // namespace

// Scores the name against each role and keeps the highest score of at least 2, so one weak word is
// enough. "Patient ID" gets 3 + 2 = 5 for Id, while "Sample ID" gets 2 - 3 = -1 and no role.
HeaderRole headerRole(const QString &name)
{
    QString compact;
    const QStringList words = nameWords(name, &compact);
    if (words.isEmpty())
        return {};
    HeaderRole best;
    for (const RoleWords &role : roleWords()) {
        int score = 0;
        for (const QString &word : words) {
            if (role.strong.contains(word))
                score += 3;
            else if (role.weak.contains(word))
                score += 2;
            if (role.against.contains(word))
                score -= 3;
        }
        // Finds terms that are not words of their own. "GlykHb" splits into "glyk" and "hb", which
        // are in no list and score 0, but the joined "glykhb" contains "glyk" and brings 3.
        if (role.role == Role::Value && score < 3
            && (compact.contains(QLatin1String("hba1c")) || compact.contains(QLatin1String("glyk"))))
            score += 3;
        // Ties go to the role listed first: "HbA1c date" is a date.
        if (score >= 2 && score > best.strength)
            best = {role.role, score};
    }
    return best;
}

// The unit that a column name states, or None. The percent sign is looked for in the raw name,
// since nameWords drops punctuation; after that the first word that tells a unit decides, so
// "HbA1c (mmol/mol)" gives MmolPerMol.
ReadUnit headerUnit(const QString &name)
{
    if (name.contains(QLatin1Char('%')))
        return ReadUnit::Percent;
    QString compact;
    const QStringList words = nameWords(name, &compact);
    for (const QString &word : words) {
        if (word == QLatin1String("mmol") || word == QLatin1String("ifcc"))
            return ReadUnit::MmolPerMol;
        if (word == QLatin1String("percent") || word == QLatin1String("procenta") || word == QLatin1String("procent")
            || word == QLatin1String("ngsp") || word == QLatin1String("dcct"))
            return ReadUnit::Percent;
    }
    return ReadUnit::None;
}

QVector<SampleLine> sampleText(const QByteArray &head, bool complete, Encoding encoding, QChar separator, int maxLines)
{
    // QBuffer needs a pointer to an array that is not const, hence the copy. Both bytes and buffer
    // must live until readSample is done, because the source reads through them.
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TextLineSource source(&buffer, encoding, separator);
    QVector<SampleLine> lines = readSample(source, maxLines);
    // Where head is only the beginning of the file, its last line may be cut off in the middle and
    // would distort the counts. It stays if it is the only line, or if maxLines ended the reading.
    if (!complete && lines.size() >= 2 && lines.size() < maxLines)
        lines.removeLast();
    return lines;
}

Detection detectText(const QByteArray &head, bool complete)
{
    Detection detection;
    ImportOptions &options = detection.options;
    options.encoding = detectEncoding(head, complete);

    // The separator that splits the lines into the same number of fields most often; among equals
    // the one that gives more fields.
    double bestConsistency = -1;
    int bestFields = 0;
    for (QChar separator : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(','), QLatin1Char('|')}) {
        // The same bytes are split anew for each candidate, since quoting and field limits depend
        // on the separator.
        QVector<SampleLine> sample = sampleText(head, complete, options.encoding, separator, 400);
        QHash<int, int> counts;
        int lines = 0;
        for (const SampleLine &line : sample) {
            const int count = effectiveCount(line.fields);
            if (count == 0)
                continue;
            ++counts[count];
            ++lines;
        }
        // The most frequent number of fields; of equally frequent ones the larger. That rule also
        // makes the result independent of the order in which QHash is iterated, which is not
        // defined.
        int mode = 0;
        int frequency = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > frequency || (it.value() == frequency && it.key() > mode)) {
                mode = it.key();
                frequency = it.value();
            }
        }
        // A separator that does not occur leaves one field in every line, which is perfectly even
        // but useless, so a mode of 1 scores 0. With 9 of 10 lines in 4 fields the score is 0.9.
        const double consistency = mode > 1 && lines > 0 ? double(frequency) / lines : 0;
        // Quotients are compared with a tolerance. On a full tie the candidate listed first stays:
        // "17;48,5" gives two fields with the semicolon and with the comma, and the semicolon
        // wins. As the best starts at -1, the semicolon also stands when nothing splits the lines.
        if (consistency > bestConsistency + 1e-9 || (std::fabs(consistency - bestConsistency) <= 1e-9 && mode > bestFields)) {
            bestConsistency = consistency;
            bestFields = mode;
            options.separator = separator;
        }
    }
    detectLayout(sampleText(head, complete, options.encoding, options.separator), true, &options, &detection.notes);
    return detection;
}

// Fills in the layout from sample. For text, options->separator must already be set, since the
// decimal separator depends on it; notes may be null. A column that is not found stays -1.
void detectLayout(const QVector<SampleLine> &sample, bool text, ImportOptions *options, QStringList *notes)
{
    options->idColumn = options->dateColumn = options->valueColumn = options->unitColumn = -1;
    options->startLine = 1;
    options->header = false;

    // The table starts at the first line with as many fields as most lines have.
    QHash<int, int> counts;
    for (const SampleLine &line : sample) {
        const int count = effectiveCount(line.fields);
        if (count > 0 && line.fault.isEmpty())
            ++counts[count];
    }
    int mode = 0;
    int frequency = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > frequency || (it.value() == frequency && it.key() > mode)) {
            mode = it.key();
            frequency = it.value();
        }
    }
    // Titles above the table usually have fewer fields and are passed over: a one-field title
    // before rows of four is not the start. A line with more fields than the mode does qualify,
    // and the minimum of 1 rules out blank lines.
    int start = -1;
    for (int i = 0; i < sample.size(); ++i) {
        if (sample.at(i).fault.isEmpty() && effectiveCount(sample.at(i).fields) >= std::max(mode, 1)) {
            start = i;
            break;
        }
    }
    // With no usable line the decimal separator, unit and date form stay as the caller passed
    // them.
    if (start < 0)
        return;
    options->startLine = sample.at(start).line;

    // Holds pointers into sample, which must stay unchanged while data is in use.
    QVector<const SampleLine *> data;
    int columns = 0;
    for (int i = start + 1; i < sample.size(); ++i) {
        const SampleLine &line = sample.at(i);
        if (!line.fault.isEmpty() || effectiveCount(line.fields) == 0)
            continue;
        data.append(&line);
        // Uses the full number of fields, not effectiveCount, so that every index into a line is
        // also valid for stats, named and taken, which have columns elements.
        columns = std::max(columns, int(line.fields.size()));
    }
    const SampleLine &first = sample.at(start);
    columns = std::max(columns, int(first.fields.size()));

    // A header: names that propose roles, or text above a column of numbers or dates.
    std::vector<HeaderRole> named(static_cast<size_t>(columns));
    bool header = false;
    for (int c = 0; c < first.fields.size(); ++c) {
        named[size_t(c)] = headerRole(first.fields.at(c));
        header = header || named[size_t(c)].role != Role::None;
    }
    // Counted without the first line at first, because the test below compares that line with what
    // stands under it.
    std::vector<ColumnStats> stats = columnStats(data, columns);
    if (!header) {
        for (int c = 0; c < first.fields.size() && !header; ++c) {
            const ColumnStats &s = stats[size_t(c)];
            const QString field = first.fields.at(c).trimmed();
            const CellValue cell = first.cell(c);
            if (field.isEmpty() || cell.kind != CellValue::Text)
                continue;
            // Used when no name is known. "Vek" above 48, 52 and 61 makes a header, since the
            // column is numeric and the field is not; "45" above them does not. Four fifths of the
            // filled cells must agree, so a few remarks do no harm.
            const bool typed = s.share(s.numbers + s.censored) >= 0.8 || s.dateShare() >= 0.8;
            const bool fieldTyped = isNumberText(field, QLatin1Char('.')) || isNumberText(field, QLatin1Char(','))
                || fitsAnyTextDate(field);
            header = typed && !fieldTyped;
        }
    }
    if (!header) {
        // The first line is data: count it too.
        data.prepend(&first);
        stats = columnStats(data, columns);
        named.assign(size_t(columns), HeaderRole());
    }
    options->header = header;

    std::vector<bool> taken(static_cast<size_t>(columns), false);
    // Accepts -1 as well: the slot then says not found and no column is marked as taken.
    const auto assign = [&](int *slot, int column) {
        *slot = column;
        if (column >= 0)
            taken[size_t(column)] = true;
    };
    // Among columns named for the same role the strongest name wins, and the leftmost of equals:
    // "Datum odběru" scores 6 and beats "Datum příjmu" with 3.
    for (Role role : {Role::Unit, Role::Date, Role::Id, Role::Value}) {
        int best = -1;
        for (int c = 0; c < columns; ++c) {
            if (!taken[size_t(c)] && named[size_t(c)].role == role
                && (best < 0 || named[size_t(c)].strength > named[size_t(best)].strength))
                best = c;
        }
        switch (role) {
        case Role::Unit:
            assign(&options->unitColumn, best);
            break;
        case Role::Date:
            assign(&options->dateColumn, best);
            break;
        case Role::Id:
            assign(&options->idColumn, best);
            break;
        case Role::Value:
            assign(&options->valueColumn, best);
            break;
        case Role::None:
            break;
        }
    }

    // Content for the roles the names did not give.
    if (options->dateColumn < 0) {
        // The highest share of dates wins, the leftmost of equals. A column of bare serial numbers
        // cannot be chosen here, because dateShare leaves them out; it needs a name that says
        // date.
        int best = -1;
        for (int c = 0; c < columns; ++c) {
            if (!taken[size_t(c)] && stats[size_t(c)].dateShare() >= 0.8
                && (best < 0 || stats[size_t(c)].dateShare() > stats[size_t(best)].dateShare()))
                best = c;
        }
        assign(&options->dateColumn, best);
    }
    if (options->unitColumn < 0) {
        int best = -1;
        for (int c = 0; c < columns; ++c) {
            if (!taken[size_t(c)] && stats[size_t(c)].nonEmpty > 0 && stats[size_t(c)].share(stats[size_t(c)].units) >= 0.8)
                best = best < 0 ? c : best;
        }
        assign(&options->unitColumn, best);
    }
    if (options->valueColumn < 0) {
        // Censored results count as values for the entry test, and half of the cells is enough. A
        // column full of dates is excluded even if another one became the date column.
        int best = -1;
        double bestScore = 0;
        for (int c = 0; c < columns; ++c) {
            const ColumnStats &s = stats[size_t(c)];
            if (taken[size_t(c)] || s.nonEmpty == 0 || s.share(s.numbers + s.censored) < 0.5 || s.dateShare() >= 0.8)
                continue;
            // Plausible sizes first, then fractions, which IDs and counts do not have; the
            // rightmost of equals, since the value follows the ID and the date.
            const double score = 2 * s.share(s.plausible) + s.share(s.fractions);
            // IDs from 1001 up score 0, ages 2, and values like 6.5 and 7.1 score 2 + 1 = 3. Whole
            // mmol/mol values tie with ages at 2, and the >= then picks the one further right.
            if (best < 0 || score >= bestScore) {
                best = c;
                bestScore = score;
            }
        }
        assign(&options->valueColumn, best);
    }
    // Must come last: its tests are so weak that it would otherwise take the date or value column.
    // The leftmost free column with a repeated text is preferred, then the leftmost free one that
    // is not blank.
    if (options->idColumn < 0) {
        int best = -1;
        for (int c = 0; c < columns && best < 0; ++c) {
            if (!taken[size_t(c)] && stats[size_t(c)].nonEmpty > 0 && stats[size_t(c)].repeats > 0)
                best = c;
        }
        for (int c = 0; c < columns && best < 0; ++c) {
            if (!taken[size_t(c)] && stats[size_t(c)].nonEmpty > 0)
                best = c;
        }
        assign(&options->idColumn, best);
    }

    // The decimal separator: a comma in the values, unless it separates the fields.
    if (text) {
        // Without a value column the decimals of the whole table are counted instead.
        const ColumnStats *values = options->valueColumn >= 0 ? &stats[size_t(options->valueColumn)] : nullptr;
        int comma = 0;
        int point = 0;
        if (values) {
            comma = values->commaDecimals;
            point = values->pointDecimals;
        } else {
            for (const ColumnStats &s : stats) {
                comma += s.commaDecimals;
                point += s.pointDecimals;
            }
        }
        // Equal counts give the point, which covers whole numbers only, where both counts are 0.
        options->decimal = options->separator != QLatin1Char(',') && comma > point ? QLatin1Char(',') : QLatin1Char('.');
    } else {
        options->decimal = QLatin1Char('.');
    }

    // The unit: a unit column; else the value column's name; else units written in its cells;
    // else the size of the values.
    const ColumnStats *values = options->valueColumn >= 0 ? &stats[size_t(options->valueColumn)] : nullptr;
    // Only a header line may be asked for a unit, since a data line holds a value in this place.
    // The check of the size is needed because the first line may be shorter than the value
    // column's index.
    const ReadUnit unitInName = header && options->valueColumn >= 0 && options->valueColumn < first.fields.size()
        ? headerUnit(first.fields.at(options->valueColumn))
        : ReadUnit::None;
    if (options->unitColumn >= 0) {
        options->unit = Unit::PerLine;
    } else if (unitInName != ReadUnit::None) {
        options->unit = unitInName == ReadUnit::Percent ? Unit::Percent : Unit::MmolPerMol;
    } else if (values && values->cellUnitsPercent + values->cellUnitsMmol > 0) {
        options->unit = values->cellUnitsPercent > values->cellUnitsMmol ? Unit::Percent : Unit::MmolPerMol;
    } else if (values && !values->values.empty()) {
        // The median keeps a stray number from deciding: 6.1, 6.5 and 480 give 6.5 and so percent,
        // where the mean would say mmol/mol.
        const double middle = median(values->values);
        options->unit = middle < 20 ? Unit::Percent : Unit::MmolPerMol;
        if (options->unit == Unit::Percent && notes) {
            const auto range = std::minmax_element(values->values.begin(), values->values.end());
            const QLocale locale;
            notes->append(QCoreApplication::translate("LabExport", "The values lie between %1 and %2, so they are taken for percent (NGSP); choose mmol/mol "
                             "if they are not.")
                              .arg(locale.toString(*range.first), locale.toString(*range.second)));
        }
    } else {
        options->unit = Unit::MmolPerMol;
    }

    // The date form that the most dates fit; day and month told apart where a number passes 12.
    if (options->dateColumn >= 0) {
        const ColumnStats &s = stats[size_t(options->dateColumn)];
        const auto fits = [&s](DateForm form) { return s.fits[size_t(form)]; };
        // A later candidate must fit strictly more dates to win. For 3/4/2026 and 18/12/2026 day
        // first fits two and month first one, so DayMonthSlash is chosen.
        DateForm form = DateForm::Iso;
        int most = fits(DateForm::Iso);
        for (DateForm candidate : {DateForm::DayMonthYear, DateForm::DayMonthSlash, DateForm::MonthDayYear}) {
            if (fits(candidate) > most) {
                form = candidate;
                most = fits(candidate);
            }
        }
        // Serial numbers come into question only when no text fits a date form. A column made up
        // wholly of date cells keeps Iso, as its cells are dates already.
        if (most == 0 && (s.numberCells > 0 || fits(DateForm::ExcelSerial) > 0) && s.dateCells < s.nonEmpty)
            form = DateForm::ExcelSerial;
        // Dates such as 3/4/2026 and 5/6/2026 fit both slash forms equally, so the unit decides;
        // options->unit must therefore be set before this point.
        if ((form == DateForm::DayMonthSlash || form == DateForm::MonthDayYear)
            && fits(DateForm::DayMonthSlash) == fits(DateForm::MonthDayYear)) {
            // Nothing tells day from month: American reports (in percent) write the month first.
            form = options->unit == Unit::Percent ? DateForm::MonthDayYear : DateForm::DayMonthSlash;
            if (notes)
                notes->append(QCoreApplication::translate("LabExport", "No date in the first lines tells the day from the month; they are read as %1. Check "
                                 "the date form.")
                                  .arg(dateFormName(form)));
        }
        options->dateForm = form;
    } else if (notes && options->valueColumn >= 0) {
        notes->append(QCoreApplication::translate("LabExport", "No column of dates was found: each patient's values keep the order of the file."));
    }
}

// Tells whether the rows hold one visit each, with a date or unit column, rather than one patient
// each with several values. The first row is taken for names and is not counted as content; fewer
// than two rows give false.
bool looksLikeLongForm(const QVector<SampleLine> &rows)
{
    if (rows.size() < 2)
        return false;
    int columns = 0;
    for (const SampleLine &row : rows)
        columns = std::max(columns, int(row.fields.size()));
    // What the data rows of a column hold: dates (cells, texts, or numbers as large as a
    // spreadsheet's day numbers of the years 1950 to 2100), units, or values of the size of HbA1c.
    struct Content
    {
        int filled = 0;
        int dates = 0;
        int units = 0;
        int small = 0;
    };
    const auto content = [&rows](int c) {
        Content found;
        for (int i = 1; i < rows.size(); ++i) {
            const SampleLine &row = rows.at(i);
            if (c >= row.fields.size() || row.fields.at(c).trimmed().isEmpty())
                continue;
            ++found.filled;
            const CellValue cell = row.cell(c);
            // Dates are tested first, so a number in the serial range never counts as a small
            // value.
            double value = 0;
            if (cell.kind == CellValue::Date || (cell.kind == CellValue::Number && cell.number >= 18264 && cell.number < 73051)
                || (cell.kind == CellValue::Text && fitsAnyTextDate(row.fields.at(c))))
                ++found.dates;
            else if (cell.kind == CellValue::Number ? (value = cell.number, true) : isNumberText(row.fields.at(c), QLatin1Char('.'), &value))
                found.small += value > 0 && value < 1000;
            const ReadUnit unit = parseUnit(row.fields.at(c));
            found.units += unit == ReadUnit::MmolPerMol || unit == ReadUnit::Percent;
        }
        return found;
    };
    // A column named as dates or units whose rows do not hold HbA1c values (a workbook of one
    // patient per row might name its value columns "Date 1", "Date 2", ...), or any column of
    // dates after the first: wide-form values are never dates.
    for (int c = 0; c < columns; ++c) {
        const Role role = c < rows.first().fields.size() ? headerRole(rows.first().fields.at(c)).role : Role::None;
        const Content found = content(c);
        // At most half of the filled cells may be small values: 2 of 4 passes, 3 of 4 does not. A
        // named column without content passes too, so its name alone is enough.
        if ((role == Role::Date || role == Role::Unit) && found.small * 2 <= found.filled)
            return true;
        // Four fifths in whole numbers: of 5 filled cells 4 must be dates. At least two filled
        // cells are required, so that a single date does not decide the layout.
        if (c > 0 && found.filled >= 2 && found.dates * 5 >= found.filled * 4)
            return true;
    }
    return false;
}

} // namespace labexport
