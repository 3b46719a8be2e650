/*
 * Checks that batch::parseArguments turns a list of arguments either into a filled Options or into
 * one exact error text. The accepted and refused tests are each driven by a table: accepted rows
 * pass the parsed Options through describe() and compare the resulting string, while refused rows
 * compare the message and look for changes to the caller's Options. The argument lists hold no
 * program name, so the first element is already an option or the input. A last test reads the help
 * text for the options it should list and for overlong lines.
 */
#include "commandline.h"

#include <QtTest>

namespace {

// The fields that the command line set, in a fixed order, for comparing in a table.
QString describe(const batch::Options &options)
{
    // Fields that hold something are listed and the rest are left out, so a row also fails when
    // the parser sets a field that the row does not expect.
    QStringList parts;
    const auto text = [&parts](const char *name, const QString &value) {
        // An empty string counts as unset. Name and value go into one arg() call, which fills both
        // markers in a single pass, so a percent sign in a file name is not taken for a marker.
        if (!value.isEmpty())
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    };
    // The optional keeps "not given" apart from 0: --time-axis=Visit yields time-axis=0, while a
    // row without that option yields no such part.
    const auto number = [&parts](const char *name, const std::optional<qint32> &value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(*value);
    };
    text("input", options.input);
    text("csv", options.csv);
    text("results", options.results);
    text("analysis", options.analysis);
    text("ideal", options.ideal);
    text("quadrants", options.quadrants);
    text("summary", options.summary);
    number("convergence", options.convergence);
    number("variability", options.variability);
    number("median", options.median);
    number("offset", options.offset);
    // These labels belong to the test and not to the command line: minVisits stands for
    // --min-visits and median for --centre, so the expected strings must use the spellings given
    // here.
    number("time-axis", options.timeAxis);
    number("minVisits", options.minVisits);
    // The two switches come last as bare words. A row that expects "help" alone therefore also
    // requires that no other field was set along the way.
    if (options.help)
        parts << QStringLiteral("help");
    if (options.version)
        parts << QStringLiteral("version");
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The command line on its own, without a process; tst_batchcommand runs the command itself.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("options");

        QTest::newRow("input alone") << QStringList{"in.xlsx"} << "input=in.xlsx";
        QTest::newRow("value after a blank") << QStringList{"--csv", "s.csv", "in.xlsx"} << "input=in.xlsx csv=s.csv";
        QTest::newRow("value after an equals sign")
            << QStringList{"--results=r.xlsx", "in.xlsx"} << "input=in.xlsx results=r.xlsx";
        // The split is at the first equals sign: --csv=a=b.csv gives the option --csv and the
        // value a=b.csv.
        QTest::newRow("value with an equals sign in it")
            << QStringList{"--csv=a=b.csv", "in.xlsx"} << "input=in.xlsx csv=a=b.csv";
        // A separate argument with one leading dash still serves as a value; with two it means
        // that the value was forgotten, as the refused rows show.
        QTest::newRow("value that begins with one dash")
            << QStringList{"--csv", "-x", "in.xlsx"} << "input=in.xlsx csv=-x";
        // The attached form leaves no doubt about where the value is, so two leading dashes are
        // accepted here.
        QTest::newRow("value after an equals sign may begin with two dashes")
            << QStringList{"--csv=--x", "in.xlsx"} << "input=in.xlsx csv=--x";
        QTest::newRow("csv to standard output") << QStringList{"--csv", "-", "in.xlsx"} << "input=in.xlsx csv=-";
        QTest::newRow("options after the input")
            << QStringList{"in.xlsx", "--analysis", "a.xlsx", "--ideal", "i.csv"}
            << "input=in.xlsx analysis=a.xlsx ideal=i.csv";
        // Leading zeros do not change the base: 0004 is 4, and so would 0010 be ten if it is read
        // as decimal. The word median is stored as 1, average as 0.
        QTest::newRow("every setting")
            << QStringList{"--convergence", "2", "--variability=1", "--centre", "median", "--offset", "0004", "in.xlsx"}
            << "input=in.xlsx convergence=2 variability=1 median=1 offset=4";
        QTest::newRow("centre under its other name, any case")
            << QStringList{"--center", "AVERAGE", "in.xlsx"} << "input=in.xlsx median=0";
        // 2147483647 is 2^31 - 1, the largest qint32; the refused rows try the number one above
        // it.
        QTest::newRow("largest offset") << QStringList{"--offset=2147483647", "in.xlsx"}
                                        << "input=in.xlsx offset=2147483647";
        QTest::newRow("time axis years") << QStringList{"--time-axis", "years", "in.xlsx"}
                                         << "input=in.xlsx time-axis=1";
        QTest::newRow("time axis visit, any case") << QStringList{"--time-axis=Visit", "in.xlsx"}
                                                   << "input=in.xlsx time-axis=0";
        QTest::newRow("minimum visits") << QStringList{"--min-visits", "02", "in.xlsx"} << "input=in.xlsx minVisits=2";
        QTest::newRow("quadrants and summary, one to standard output")
            << QStringList{"--quadrants=-", "--summary", "s.json", "in.xlsx"}
            << "input=in.xlsx quadrants=- summary=s.json";
        // After the double dash an argument is an input even if it looks like an option.
        QTest::newRow("input after a double dash") << QStringList{"--", "-x"} << "input=-x";
        QTest::newRow("version without an input") << QStringList{"--version"} << "version";
        // The rules on repeated options and on a single input give way to --version: neither the
        // second --version nor the two inputs are reported.
        QTest::newRow("version twice, inputs ignored")
            << QStringList{"--version", "a", "b", "--version"} << "version";
        // Because --help begins with two dashes it is not taken as the file for --csv, and the
        // request for help outranks the missing value.
        QTest::newRow("help where a value would stand") << QStringList{"--csv", "--help"} << "help";
        // Two faults stand before -h, an unknown option and a bad offset, and still the result is
        // help. A parser that returned at the first fault would fail this row.
        QTest::newRow("short help after a fault") << QStringList{"--bogus", "--offset", "x", "-h"} << "help";
    }

    void accepted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, options);

        batch::Options parsed;
        QString error;
        // On failure the parser's own reason becomes the test's message, which tells more than a
        // bare false.
        QVERIFY2(batch::parseArguments(arguments, &parsed, &error), qPrintable(error));
        QCOMPARE(describe(parsed), options);
    }

    // The messages are compared in full, so a new wording in the parser has to be repeated in this
    // table.
    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");

        const QString in = QStringLiteral("in.xlsx");
        // The message names the option without its attached value: '--bogus', not '--bogus=1'.
        QTest::newRow("unknown long option") << QStringList{"--bogus=1", in} << "unknown option '--bogus'";
        QTest::newRow("a long option with one dash") << QStringList{"-csv", "-", in} << "unknown option '-csv'";
        QTest::newRow("short help with more letters") << QStringList{"-hx", in} << "unknown option '-hx'";
        QTest::newRow("short help with a value") << QStringList{"-h=1", in} << "unknown option '-h'";
        QTest::newRow("short name with two dashes") << QStringList{"--h", in} << "unknown option '--h'";
        QTest::newRow("three dashes") << QStringList{"---csv", "-", in} << "unknown option '---csv'";
        QTest::newRow("help with a value") << QStringList{"--help=1", in} << "option --help takes no value";
        // An equals sign with nothing after it still counts as giving a value.
        QTest::newRow("version with an empty value") << QStringList{"--version=", in}
                                                     << "option --version takes no value";
        QTest::newRow("value forgotten before another option")
            << QStringList{"--csv", "--results", "r.xlsx", in} << "option --csv needs a value";
        QTest::newRow("value forgotten before the double dash") << QStringList{"--ideal", "--", in}
                                                                << "option --ideal needs a value";
        QTest::newRow("value missing at the end") << QStringList{in, "--center"} << "option --center needs a value";
        // Faults are reported in the order of the arguments. Here --csv also lacks its value,
        // since --other follows it, but --bogus comes first.
        QTest::newRow("the first fault is named")
            << QStringList{"--bogus", "--csv", "--other", in} << "unknown option '--bogus'";
        QTest::newRow("a bad value before an unknown option")
            << QStringList{"--offset", "x", "--bogus", in}
            << "option --offset takes a whole number from 0 to 2147483647, not 'x'";
        QTest::newRow("a bad value before a forgotten one")
            << QStringList{"--convergence=9", "--csv"} << "option --convergence takes 0, 1 or 2, not '9'";
        QTest::newRow("an option twice before a switch with a value")
            << QStringList{"--csv", "a", "--csv", "b", "--version=1", in} << "option --csv is given more than once";
        QTest::newRow("an unknown option before a bad value")
            << QStringList{"--bogus", "--offset", "x", in} << "unknown option '--bogus'";
        // Both spellings share one "already given" state, and the message uses the spelling of the
        // second occurrence.
        QTest::newRow("one option under both names")
            << QStringList{"--centre", "median", "--center", "average", in}
            << "option --center is given more than once";
        // The value x is judged before the second --offset is reached, so the bad value is
        // reported and not the repetition.
        QTest::newRow("the first of two values is checked first")
            << QStringList{"--offset", "x", "--offset", "2", in}
            << "option --offset takes a whole number from 0 to 2147483647, not 'x'";
        QTest::newRow("offset past a signed int") << QStringList{"--offset", "2147483648", in}
                                                  << "option --offset takes a whole number from 0 to 2147483647, "
                                                     "not '2147483648'";
        QTest::newRow("minimum visits past a signed int") << QStringList{"--min-visits", "2147483648", in}
                                                          << "option --min-visits takes a whole number from 0 to "
                                                             "2147483647, not '2147483648'";
        QTest::newRow("minimum visits twice") << QStringList{"--min-visits=1", "--min-visits=2", in}
                                              << "option --min-visits is given more than once";
        QTest::newRow("summary over the quadrants")
            << QStringList{"--quadrants", "q", "--summary", "q", in}
            << "--quadrants and --summary name the same file 'q'; give each output a file of its own";
        QTest::newRow("method out of range") << QStringList{"--variability", "3", in}
                                             << "option --variability takes 0, 1 or 2, not '3'";
        QTest::newRow("centre word") << QStringList{"--center=mean", in}
                                     << "option --center takes median or average, not 'mean'";
        QTest::newRow("time axis word") << QStringList{"--time-axis", "months", in}
                                        << "option --time-axis takes visit or years, not 'months'";
        // The setting is stored as 0 or 1, but the command line accepts just the words.
        QTest::newRow("time axis as a number") << QStringList{"--time-axis=1", in}
                                               << "option --time-axis takes visit or years, not '1'";
        QTest::newRow("time axis twice") << QStringList{"--time-axis=years", "--time-axis=visit", in}
                                         << "option --time-axis is given more than once";
        // Workbook output needs a real file, unlike --csv and --quadrants, for which the accepted
        // rows allow a single dash.
        QTest::newRow("workbook to standard output")
            << QStringList{"--analysis", "-", in}
            << "option --analysis cannot use standard output (\"-\"); give a file name (./- for a file named \"-\")";
        QTest::newRow("ideal file from standard input")
            << QStringList{"--ideal=-", in}
            << "option --ideal cannot read standard input (\"-\"); give a file name (./- for a file named \"-\")";
        QTest::newRow("empty file name") << QStringList{"--csv=", in} << "option --csv needs a file name";
        QTest::newRow("no input") << QStringList{"--csv", "-"} << "no input workbook given";
        // Behind the double dash --help is a plain file name, so it neither asks for help nor is
        // an unknown option; it is a second input.
        QTest::newRow("a second input after the double dash")
            << QStringList{"a.xlsx", "--", "--help"} << "more than one input workbook given ('a.xlsx' and '--help'); give one";
        QTest::newRow("input from standard input")
            << QStringList{"--", "-"}
            << "the input workbook cannot be read from standard input; give its file name (./- for a file named \"-\")";
        QTest::newRow("empty input") << QStringList{""} << "the input workbook's file name is empty";
        QTest::newRow("output over the input")
            << QStringList{"--csv", "c.xlsx", "c.xlsx"}
            << "the input workbook and --csv name the same file 'c.xlsx'; it would be overwritten";
        // Paths are compared by the file they lead to, so out.xlsx and ./out.xlsx clash. The
        // message names --results first although --analysis was given first.
        QTest::newRow("two outputs in one file by two paths")
            << QStringList{"--analysis", "out.xlsx", "--results", "./out.xlsx", in}
            << "--results and --analysis name the same file 'out.xlsx'; give each output a file of its own";
        // The ideal file is read, not written, so the message warns of overwriting, as it does for
        // the input workbook.
        QTest::newRow("output over the ideal file")
            << QStringList{"--ideal", "i.csv", "--results=i.csv", in}
            << "--ideal and --results name the same file 'i.csv'; it would be overwritten";
    }

    void refused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);

        batch::Options parsed;
        // The marker reveals a parser that fills the caller's Options before it knows that the
        // whole command line is valid.
        parsed.input = QStringLiteral("untouched");
        QString reason;
        QVERIFY(!batch::parseArguments(arguments, &parsed, &reason));
        QCOMPARE(reason, error);
        QCOMPARE(parsed.input, QStringLiteral("untouched"));
    }

    // Every option the command takes is in its help, with the value it wants.
    void helpNamesEveryOption()
    {
        const QString help = batch::usageText();
        // Each piece holds the option together with its value form, so a change to the accepted
        // words must reach the help as well. Of the two spellings, --centre is the one looked for.
        for (const char *option : {"--csv FILE", "--results FILE", "--analysis FILE", "--ideal FILE",
                                   "--convergence 0|1|2", "--variability 0|1|2", "--centre median|average",
                                   "--offset N", "--min-visits N", "--quadrants FILE", "--summary FILE",
                                   "-h, --help", "--version"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        for (const QString &line : help.split(QLatin1Char('\n')))
            QVERIFY2(line.size() <= 100, qPrintable(line));
    }
};

// No window is opened, so a core application is enough and the test runs without a display. The
// .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
