// What detection proposes for the exports laboratories write: encodings, separators, title lines,
// headers in English and Czech or none, columns in any order, date forms and units.
#include "detection.h"

#include <QtTest>

using namespace labexport;

// The test tables below hold values of these types. QTest::addColumn and QFETCH pass them through
// Qt's meta-type system, so each must be declared to it, at global scope and before its first use
// in a table.
Q_DECLARE_METATYPE(labexport::Encoding)
Q_DECLARE_METATYPE(labexport::DateForm)
Q_DECLARE_METATYPE(labexport::Unit)
Q_DECLARE_METATYPE(labexport::Role)
Q_DECLARE_METATYPE(labexport::SampleLine)

namespace {

// Encodes text by two parallel tables: a letter found at index i of letters becomes the byte at
// index i of codes. The tables must stay the same length and in the same order. A character that
// is not in letters is cut to its low byte, which is right for ASCII only, so a new accented
// letter in a test text needs an entry in both.
QByteArray windows1250(const QString &text)
{
    static const QString letters = QString::fromUtf8("ýŘřŠšáčíéůěžÁŽťďň");
    static const QByteArray codes("\xFD\xD8\xF8\x8A\x9A\xE1\xE8\xED\xE9\xF9\xEC\x9E\xC1\x8E\x9D\xEF\xF2");
    QByteArray bytes;
    for (QChar c : text) {
        const int index = int(letters.indexOf(c));
        bytes.append(index >= 0 ? codes.at(index) : char(c.unicode()));
    }
    return bytes;
}

// Builds one sample line. The counter is static, so line numbers rise over the whole run and do
// not start at 1 again for each table row. Without cells the line is like one of a text file, with
// cells like one of a workbook.
SampleLine row(const QStringList &fields, const QVector<CellValue> &cells = {})
{
    static qint64 number = 0;
    SampleLine line;
    line.line = ++number;
    line.fields = fields;
    line.cells = cells;
    return line;
}

CellValue number(double value)
{
    CellValue cell;
    cell.kind = CellValue::Number;
    cell.number = value;
    return cell;
}

// The cell beside an ID in the rows below: default-constructed, since the ID itself stands in the
// fields of the line.
CellValue text() { return CellValue(); }

} // namespace

// Qt Test calls each _data slot once to fill a table, then runs the slot of the same name once for
// each row. Slots without that pairing of names would run with no data.
class TestExportDetection : public QObject
{
    Q_OBJECT

private slots:
    void detectsText_data();
    void detectsText();
    void headerRoles_data();
    void headerRoles();
    void longForm_data();
    void longForm();
};

// Each row gives a file head and what detection must make of it. The values after the row name
// must follow the order and the exact types of the columns, which is why line numbers are written
// as qint64(1).
void TestExportDetection::detectsText_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("separators"); // field, decimal
    // One string of two characters, so ";," means fields split at semicolons and decimal commas.
    QTest::addColumn<qint64>("startLine");
    QTest::addColumn<bool>("header");
    // Columns count from 0, and -1 stands for a role that no column has.
    QTest::addColumn<QList<int>>("columns"); // id, date, value, unit
    QTest::addColumn<DateForm>("dateForm");
    QTest::addColumn<Unit>("unit");
    QTest::addColumn<int>("notes");

    // The title above the table has a separator and a date too, yet the start line must be 2,
    // where the column names are. One censored value, <20, among the results must not keep the
    // third column from being the value.
    QTest::newRow("czech export with a title")
        << windows1250(QString::fromUtf8("Export výsledků;18.12.2026\nRodné číslo;Datum odběru;Výsledek\n"
                                         "Řehoř;3.2.2026;53,5\nŘehoř;1.1.2026;60\nŠárka;5.5.2026;<20\nŠárka;5.5.2026;48,2\n"))
        << Encoding::Windows1250 << ";," << qint64(2) << true << QList<int>{0, 1, 2, -1} << DateForm::DayMonthYear
        << Unit::MmolPerMol << 0;
    // 09/15/2026 settles the date form: 15 cannot be a month, so the month comes first. The unit
    // comes from the percent sign in the column name, so there is nothing to note.
    QTest::newRow("american percent")
        << QByteArray("Patient ID,Collection Date,HbA1c (%)\nP001,03/04/2026,7.1\nP001,09/15/2026,6.8\nP002,1/2/2026,8.0\n")
        << Encoding::Utf8 << ",." << qint64(1) << true << QList<int>{0, 1, 2, -1} << DateForm::MonthDayYear
        << Unit::Percent << 0;
    // The two lines have different units, so the unit is taken line by line from column 3. The
    // dates carry a time and still count as ISO.
    QTest::newRow("tabs and a unit column")
        << QByteArray("PID\tDate\tResult\tUnit\n1001\t2026-01-05T08:00\t53\tmmol/mol\n1001\t2026-03-05T08:00\t7.2\t%\n")
        << Encoding::Utf8 << "\t." << qint64(1) << true << QList<int>{0, 1, 2, 3} << DateForm::Iso << Unit::PerLine
        << 0;
    // The first line is data already, so the start line stays 1 and header must be false;
    // otherwise the first measurement would be taken for column names.
    QTest::newRow("no header")
        << QByteArray("P1;2026-01-05;53\nP1;2026-02-05;55\nP2;2026-01-07;61\n") << Encoding::Utf8 << ";." << qint64(1)
        << false << QList<int>{0, 1, 2, -1} << DateForm::Iso << Unit::MmolPerMol << 0;
    // 3/4 and 5/6 are valid with the day or the month first. Detection proposes the day first and
    // adds one note, because the choice is a guess.
    QTest::newRow("day and month not told apart")
        << QByteArray("id;date;value\nA;3/4/2026;53\nA;5/6/2026;55\n") << Encoding::Utf8 << ";." << qint64(1) << true
        << QList<int>{0, 1, 2, -1} << DateForm::DayMonthSlash << Unit::MmolPerMol << 1;
    // The same table with 13/6: 13 cannot be a month, so the day comes first for certain and the
    // note goes away.
    QTest::newRow("day told apart by a 13")
        << QByteArray("id;date;value\nA;3/4/2026;53\nA;13/6/2026;55\n") << Encoding::Utf8 << ";." << qint64(1) << true
        << QList<int>{0, 1, 2, -1} << DateForm::DayMonthSlash << Unit::MmolPerMol << 0;
    // No name or cell gives a unit here. Values of 6.5 and 7.0 lead to percent, with a note as it
    // rests on their size alone.
    QTest::newRow("small values are percent")
        << QByteArray("id|date|value\nA|2026-01-01|6.5\nA|2026-02-01|7.0\n") << Encoding::Utf8 << "|." << qint64(1)
        << true << QList<int>{0, 1, 2, -1} << DateForm::Iso << Unit::Percent << 1;
    // The comma inside the quotes belongs to the name. Counted as a separator it would give the
    // data lines four fields against three in the header.
    QTest::newRow("quoted IDs with commas")
        << QByteArray("name,date,value\n\"Novak, Jan\",2026-01-01,53\n\"Novak, Jan\",2026-02-01,51\n") << Encoding::Utf8
        << ",." << qint64(1) << true << QList<int>{0, 1, 2, -1} << DateForm::Iso << Unit::MmolPerMol << 0;
    // The expected list is by role, not by position: the ID is in column 2, the date in 1 and the
    // value in 0.
    QTest::newRow("columns in another order")
        << QByteArray("V\xC3\xBDsledek;Datum;Pacient\n53;1.2.2026;A\n55;1.3.2026;A\n") << Encoding::Utf8 << ";." << qint64(1)
        << true << QList<int>{2, 1, 0, -1} << DateForm::DayMonthYear << Unit::MmolPerMol << 0;
    // Several columns compete for a role. The patient (2) must win over the sample ID (1), the
    // sample date (4) over the date of birth (3), and the result (6) over the test name and the
    // reference range.
    QTest::newRow("many columns of a hospital system")
        << QByteArray("Lab;Sample ID;Patient;Date of birth;Sample date;Test;Result;Unit;Reference range\n"
                      "L1;S77;P9;1950-01-01;2026-01-02;HbA1c;53;mmol/mol;20-42\n"
                      "L1;S78;P9;1950-01-01;2026-04-02;HbA1c;49;mmol/mol;20-42\n")
        << Encoding::Utf8 << ";." << qint64(1) << true << QList<int>{2, 4, 6, 7} << DateForm::Iso << Unit::PerLine << 0;
    // The date form in this row only fills its column of the table; the test does not compare it
    // when no date column is found. The missing date is worth one note.
    QTest::newRow("no date column")
        << QByteArray("id;value\nA;53\nA;55\n") << Encoding::Utf8 << ";." << qint64(1) << true << QList<int>{0, -1, 1, -1}
        << DateForm::Iso << Unit::MmolPerMol << 1;
    // The names x, y and z say nothing, so the roles come from the cells, and the unit from the
    // text after each number.
    QTest::newRow("content alone, values with units")
        << QByteArray("x;y;z\nA;2026-01-01;54 mmol/mol\nA;2026-02-01;50 mmol/mol\n") << Encoding::Utf8 << ";." << qint64(1)
        << true << QList<int>{0, 1, 2, -1} << DateForm::Iso << Unit::MmolPerMol << 0;
}

void TestExportDetection::detectsText()
{
    QFETCH(QByteArray, head);
    QFETCH(Encoding, encoding);
    QFETCH(QString, separators);
    QFETCH(qint64, startLine);
    QFETCH(bool, header);
    QFETCH(QList<int>, columns);
    QFETCH(DateForm, dateForm);
    QFETCH(Unit, unit);
    QFETCH(int, notes);

    // The second argument says that the head is the whole file, so its last line is complete.
    const Detection detection = detectText(head, true);
    const ImportOptions &options = detection.options;
    QCOMPARE(options.encoding, encoding);
    QCOMPARE(QString(options.separator) + QString(options.decimal), separators);
    QCOMPARE(options.startLine, startLine);
    QCOMPARE(options.header, header);
    // The outer parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    QCOMPARE((QList<int>{options.idColumn, options.dateColumn, options.valueColumn, options.unitColumn}), columns);
    if (options.dateColumn >= 0)
        QCOMPARE(options.dateForm, dateForm);
    QCOMPARE(options.unit, unit);
    // Only the number of notes is checked, so their wording can change without touching the table.
    QCOMPARE(detection.notes.size(), notes);
}

void TestExportDetection::headerRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Role>("role");

    // The name serves as row label and as input, so a failure shows which header was misread. The
    // literals are UTF-8 and must be decoded as such for the Czech names.
    const auto add = [](const char *name, Role role) { QTest::newRow(name) << QString::fromUtf8(name) << role; };
    add("Patient ID", Role::Id);
    add("patient_id", Role::Id);
    add("PatientID", Role::Id);
    add("Rodné číslo", Role::Id);
    add("Pacient", Role::Id);
    add("ID pacienta", Role::Id);
    // An ID, but of the sample and not of the patient: grouping by it would make a patient of
    // every sample.
    add("Sample ID", Role::None);
    add("Date", Role::Date);
    add("Datum odběru", Role::Date);
    // Written without accents and without a space, as some systems export it; it must match like
    // the form above.
    add("DatumOdberu", Role::Date);
    add("Čas odběru", Role::Date);
    add("Collection date/time", Role::Date);
    add("Date of birth", Role::None);
    add("HbA1c", Role::Value);
    add("HbA1c (mmol/mol)", Role::Value);
    add("Glykovaný hemoglobin", Role::Value);
    add("Výsledek", Role::Value);
    add("Result", Role::Value);
    add("Reference range", Role::None);
    add("Unit", Role::Unit);
    add("Jednotka", Role::Unit);
    // Names with words for two roles: here the unit wins over the result, and in "HbA1c date" the
    // date wins over the value.
    add("Result unit", Role::Unit);
    add("HbA1c date", Role::Date);
    add("Comment", Role::None);
}

void TestExportDetection::headerRoles()
{
    QFETCH(QString, name);
    QFETCH(Role, role);
    QCOMPARE(headerRole(name).role, role);
}

// Long form has one measurement per line, wide form one patient per line with the values side by
// side. The first row of each table holds the column names.
void TestExportDetection::longForm_data()
{
    QTest::addColumn<QVector<SampleLine>>("rows");
    QTest::addColumn<bool>("longForm");

    QTest::newRow("wide form") << QVector<SampleLine>{row({"ID", "1", "2", "3"}), row({"P1", "53", "55", "50"}),
                                                      row({"P2", "61", "", ""})}
                               << false;
    QTest::newRow("wide form of number cells")
        << QVector<SampleLine>{row({"Patient", "HbA1c", "HbA1c"}),
                               row({"P1", "53", "55"}, {text(), number(53), number(55)}),
                               row({"P2", "61", "60"}, {text(), number(61), number(60)})}
        << false;
    // The date cell is only "x", so it is the name of the column that decides.
    QTest::newRow("a date column named") << QVector<SampleLine>{row({"Patient", "Date", "HbA1c"}), row({"P1", "x", "53"})}
                                         << true;
    QTest::newRow("a unit column named") << QVector<SampleLine>{row({"ID", "Value", "Unit"}), row({"P1", "53", "%"})}
                                         << true;
    // The names alone would say long form, but the cells under them hold 53 to 61, which are
    // plausible HbA1c values, so the table is wide.
    QTest::newRow("value columns named as dates")
        << QVector<SampleLine>{row({"ID", "Date 1", "Date 2"}), row({"P1", "53", "55"}, {text(), number(53), number(55)}),
                               row({"P2", "61", "60"}, {text(), number(61), number(60)})}
        << false;
    // The counterpart of the row above: 46374 cannot be an HbA1c value, so the column named Date
    // is believed.
    QTest::newRow("a date column named, of numbers too large for HbA1c")
        << QVector<SampleLine>{row({"ID", "Date", "HbA1c"}), row({"P1", "46374", "53"}, {text(), number(46374), number(53)})}
        << true;
    // A repeated ID is no proof of long form when no column is a date or a unit.
    QTest::newRow("the same ID twice is two patients of one row each")
        << QVector<SampleLine>{row({"ID", "HbA1c"}), row({"P1", "50"}), row({"P1", "60"})} << false;
    // With names that say nothing, the large numbers in the second column are enough to tell it
    // from the values.
    QTest::newRow("day numbers without names")
        << QVector<SampleLine>{row({"a", "b", "c"}), row({"P1", "46374", "53"}, {text(), number(46374), number(53)}),
                               row({"P1", "46400", "55"}, {text(), number(46400), number(55)})}
        << true;
    QTest::newRow("dates as text without names")
        << QVector<SampleLine>{row({"a", "b", "c"}), row({"P1", "18.12.2026", "53"}), row({"P1", "19.12.2026", "55"})}
        << true;
}

void TestExportDetection::longForm()
{
    QFETCH(QVector<SampleLine>, rows);
    QFETCH(bool, longForm);
    QCOMPARE(looksLikeLongForm(rows), longForm);
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestExportDetection)
#include "tst_exportdetection.moc"
