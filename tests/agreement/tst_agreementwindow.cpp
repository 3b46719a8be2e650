/*
 * Drives a real MainWindow, loaded with the sample workbook, and checks the agreement window it
 * opens: menu entry, tabs, tables, clipboard text, tooltips and SVG export. Each test starts from
 * init(), which builds a temporary directory, a config file, faked prompts and the main window,
 * and ends in cleanup(), which takes them down in reverse order. Tests change the main window's
 * records first and call openAgreement() afterwards, because an agreement window keeps the values
 * it was opened with. The geometry test is the exception: it checks layout and colour functions
 * directly with plain numbers.
 */
#include "../app/fakeprompts.h"
#include "../support/menutext.h"

#include "agreementgeometry.h"
#include "agreementgraphs.h"
#include "agreementwindow.h"
#include "cconfig.h"
#include "mainwindow.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace agreement;

namespace {

// The macro has to expand to a string literal, since it is joined to the rest of the path at
// compile time. It needs to be an absolute path, because init() changes the current directory
// before the workbook is opened.
const QString kSampleCohort = QStringLiteral(HBA1C_TEST_DATA_DIR "/../../examples/sample-cohort.xlsx");

// The number of elements and whether the document parses to its end.
int svgElements(const QByteArray &svg, QString *title, QString *error)
{
    // Text is appended to *title and *error is written only on failure, so callers pass in empty
    // strings. For <svg><title>A</title></svg> the result is 2 and the title is "A".
    QXmlStreamReader reader(svg);
    int elements = 0;
    bool inTitle = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++elements;
            // The flag follows the latest start tag, so text after a child element inside a title
            // is not collected, and the texts of two title elements would run together.
            inTitle = reader.name() == QLatin1String("title");
        } else if (reader.isCharacters() && inTitle) {
            *title += reader.text().toString();
        } else if (reader.isEndElement()) {
            inTitle = false;
        }
    }
    // atEnd() also turns true on a parse error, so the loop ends the same way for a broken
    // document and a complete one; only hasError() tells them apart.
    if (reader.hasError())
        *error = reader.errorString();
    return reader.hasError() ? -1 : elements;
}

} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around each one, and
// around each row of a _data table, so no window or record change passes from one row to the next.
class TestAgreementWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void geometry();
    void menuBetweenFileAndHelp();
    void opensWithThreeTabs();
    void withoutMarksSaysHowToMark();
    void keepsItsOwnCopy();
    void copyGivesTheTable_data();
    void copyGivesTheTable();
    void copyFollowsTheLocale();
    void tooltipNamesTheCell();
    void exportWritesTheCurrentTab_data();
    void exportWritesTheCurrentTab();
    void otherWindowsExportAsBefore();

private:
    // Returns the widget of the newly opened sub-window, or null if the action did not add exactly
    // one or added another type. Callers check the result before using it.
    AgreementWindow *openAgreement();

    // Members are destroyed in reverse order of declaration, so even without cleanup() the main
    // window goes before the prompts and the directory it may still use.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

void TestAgreementWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // config.ini is a relative name, so the directory has to change first; otherwise the file
    // would be written wherever the test was started.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QFile config(QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[Method]\nConvergence = 0\nVariance = 0\n[Result]\nMedian = 1\n[Variable]\nSkip = 3\n[Info]\nShow = 1\n");
    config.close();
    // The reset comes after the file is written and closed and before the main window is built, so
    // that settings from an earlier test do not carry over.
    CConfig::resetInstance();
    // The fakes are in place before the main window exists and outlive it, so a prompt raised
    // while it is built or destroyed still meets them.
    m_prompts = std::make_unique<InstalledPrompts>();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1400, 900);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->openWorkbook(kSampleCohort));
}

void TestAgreementWindow::cleanup()
{
    // The window goes first, and objects it handed to deleteLater() are then deleted by hand,
    // because no event loop is running here to do it. Both happen while the fake prompts still
    // exist.
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // Some platforms refuse to remove a directory that is the current one, so the process steps
    // out before m_dir deletes it.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

AgreementWindow *TestAgreementWindow::openAgreement()
{
    // The count taken before the trigger shows whether a window was really added. subWindowList()
    // is in creation order by default, so the last entry is the newest window.
    const int before = m_window->mdiArea->subWindowList().size();
    m_window->agreementAction->trigger();
    const QList<QMdiSubWindow *> windows = m_window->mdiArea->subWindowList();
    if (windows.size() != before + 1)
        return nullptr;
    return qobject_cast<AgreementWindow *>(windows.last()->widget());
}

void TestAgreementWindow::geometry()
{
    using namespace AgreementGeometry;
    // The scale runs from red at -1 through near white at 0 to blue at 1. Values beyond the ends
    // are clamped, so 7 gets the colour of 1, and NaN has a grey of its own that cannot be
    // mistaken for 0.
    QCOMPARE(divergingColour(-1.0), QColor(0xB2, 0x18, 0x2B));
    QCOMPARE(divergingColour(0.0), QColor(0xF7, 0xF7, 0xF7));
    QCOMPARE(divergingColour(1.0), QColor(0x21, 0x66, 0xAC));
    QCOMPARE(divergingColour(7.0), divergingColour(1.0));
    QCOMPARE(divergingColour(std::nan("")), QColor(0xD9, 0xD9, 0xD9));
    // The text colour depends on the background: white on the dark end of the scale, black on the
    // pale middle.
    QCOMPARE(textColourOn(divergingColour(1.0)), QColor(Qt::white));
    QCOMPARE(textColourOn(divergingColour(0.1)), QColor(Qt::black));

    // A 600 by 500 drawing with 9 by 9 cells. The legend's gap, bar and labels must still fit to
    // the right of the grid, and the last argument, 30, must stay free below it.
    const HeatmapLayout layout = heatmapLayout(600, 500, 9, 100, 100, 20, 30);
    QVERIFY(layout.cell > 30);
    QVERIFY(layout.grid.right() + kLegendGap + kLegendBarWidth + kLegendLabelWidth <= 600);
    QVERIFY(layout.grid.bottom() + 30 <= 500);
    const QPointF firstCell = layout.grid.topLeft() + QPointF(1, 1);
    QCOMPARE(cellAt(layout, 9, firstCell), 0);
    // Cells are numbered row by row. 1.5 cells across is column 1 and 2.5 cells down is row 2,
    // which gives 2 * 9 + 1 = 19. The last cell is 80, and a point outside the grid gives -1.
    QCOMPARE(cellAt(layout, 9, layout.grid.topLeft() + QPointF(layout.cell * 1.5, layout.cell * 2.5)), 2 * 9 + 1);
    QCOMPARE(cellAt(layout, 9, layout.grid.bottomRight() - QPointF(0.5, 0.5)), 80);
    QCOMPARE(cellAt(layout, 9, layout.grid.topLeft() - QPointF(1, 1)), -1);
    // A drawing too small for its labels still gets cells of a pixel, not negative ones.
    QCOMPARE(heatmapLayout(10, 10, 9, 100, 100, 20, 30).cell, 1.0);
    // A NaN width and an enormous height must not leak into the cell size, where they would spoil
    // every coordinate derived from it.
    QVERIFY(std::isfinite(heatmapLayout(std::nan(""), 1e308, 12, 0, 0, 0, 0).cell));
    QCOMPARE(axisX(-1, 100, 300), 100.0);
    // The axis maps -1..1 linearly onto 100..300, so 0.5 lands at 100 + 1.5 / 2 * 200 = 250.
    // Values below -1 stay at the left end.
    QCOMPARE(axisX(0.5, 100, 300), 250.0);
    QCOMPARE(axisX(-3, 100, 300), 100.0);
}

void TestAgreementWindow::menuBetweenFileAndHelp()
{
    const QList<QAction *> menus = m_window->menuBar()->actions();
    QCOMPARE(menus.size(), 4);
    QCOMPARE(menus.at(0)->menu(), m_window->fileMenu);
    QCOMPARE(shownText(menus.at(1)), QStringLiteral("Analysis"));
    QCOMPARE(menus.at(3)->menu(), m_window->helpMenu);
    QCOMPARE(shownText(m_window->agreementAction), QStringLiteral("Method agreement"));
    QCOMPARE(m_window->agreementAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(menus.at(1)->menu()->actions(), QList<QAction *>{m_window->agreementAction});
    QVERIFY(m_window->agreementAction->isEnabled());
    // The action depends on an open workbook: closing the file disables it and opening one again
    // brings it back.
    m_window->closeFile();
    QVERIFY(!m_window->agreementAction->isEnabled());
    QVERIFY(m_window->openWorkbook(kSampleCohort));
    QVERIFY(m_window->agreementAction->isEnabled());
}

void TestAgreementWindow::opensWithThreeTabs()
{
    // Marks run 1, 2, 3, 4, 1 and so on, so every patient is marked. This has to happen before the
    // window is opened.
    for (int p = 0; p < m_window->records.size(); ++p)
        m_window->records[p].idealKvadrant = 1 + p % 4;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    QMdiSubWindow *sub = m_window->mdiArea->subWindowList().last();
    QCOMPARE(sub->windowTitle(), QStringLiteral("Method agreement"));
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    QCOMPARE(window->tabs()->count(), 3);
    QCOMPARE(window->tabs()->tabText(0), QStringLiteral("Combinations"));
    QCOMPARE(window->tabs()->tabText(1), QStringLiteral("Ideal marks"));
    QCOMPARE(window->tabs()->tabText(2), QStringLiteral("Measures"));
    QCOMPARE(window->agreement().patients, qint64(m_window->records.size()));
    QCOMPARE(window->agreement().markedPatients, qint64(m_window->records.size()));
    // isHidden() reports the label's own state. isVisible() would also be false when merely a
    // parent is not showing.
    QVERIFY(window->noMarksLabel->isHidden());
    QCOMPARE(window->currentGraph(), window->combinationsGraph);

    // The ranked table lists every combination once, best kappa first; choosing a row shows its
    // confusion matrix.
    window->tabs()->setCurrentIndex(AgreementWindow::IdealTab);
    QCOMPARE(window->currentGraph(), window->idealGraph);
    QCOMPARE(window->idealTable->rowCount(), 9);
    const std::array<int, 9> ranked = rankedByIdeal(window->agreement());
    // Column 0 shows the rank but carries the combination's index under Qt::UserRole, which is how
    // a selected row finds its matrix.
    for (int row = 0; row < 9; ++row)
        QCOMPARE(window->idealTable->item(row, 0)->data(Qt::UserRole).toInt(), ranked[std::size_t(row)]);
    // The best combination is selected without any click, so the graph is not empty when the tab
    // is first shown.
    QCOMPARE(window->idealGraph->selectedCombination(), ranked[0]);
    window->idealTable->selectRow(4);
    QCOMPARE(window->idealGraph->selectedCombination(), ranked[4]);
    QCOMPARE(window->measureTable->rowCount(), 6);
    // Every tab paints.
    for (int tab = 0; tab < 3; ++tab) {
        // The tab is made current before grab(), which renders the window into a pixmap and so
        // runs the paint code of that tab's graph.
        window->tabs()->setCurrentIndex(tab);
        QVERIFY(!window->grab().isNull());
    }
}

void TestAgreementWindow::withoutMarksSaysHowToMark()
{
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    QCOMPARE(window->agreement().markedPatients, qint64(0));
    QVERIFY(!window->noMarksLabel->isHidden());
    QVERIFY(window->noMarksLabel->text().contains(QLatin1String("right-click")));
    QCOMPARE(window->idealTable->item(0, 2)->text(), QStringLiteral("0"));
}

void TestAgreementWindow::keepsItsOwnCopy()
{
    AgreementWindow *first = openAgreement();
    QVERIFY(first);
    // The text is taken before the main window's data changes, so the later comparison shows that
    // the first window does not read those data again.
    const QString before = first->tableText(AgreementWindow::IdealTab);
    for (PatientRecord &record : m_window->records)
        record.idealKvadrant = 2;
    m_window->scores[0].convergence = {{kNotANumber, kNotANumber, kNotANumber}};
    QCOMPARE(first->agreement().markedPatients, qint64(0));
    QCOMPARE(first->tableText(AgreementWindow::IdealTab), before);

    AgreementWindow *second = openAgreement();
    QVERIFY(second);
    QCOMPARE(second->agreement().markedPatients, qint64(m_window->records.size()));
    // The first patient has lost the three convergence values and drops out of the pair in the
    // second window, hence one subject fewer. The first window still counts that patient.
    QCOMPARE(second->agreement().combinations[0].n, first->agreement().combinations[0].n - 1);
}

void TestAgreementWindow::copyGivesTheTable_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("header");
    // Nine combinations form 9 * 8 / 2 = 36 pairs, plus the header. The ideal table has nine rows
    // plus its header. The measures text has a header and six rows, a blank line, then a matrix
    // header and twelve rows, 21 in all.
    QTest::newRow("combinations") << int(AgreementWindow::CombinationsTab) << 37
                                  << QStringLiteral("First\tSecond\tn\tAgreement\tKappa\tSE\t95% low\t95% high");
    QTest::newRow("ideal marks") << int(AgreementWindow::IdealTab) << 10
                                 << QStringLiteral("Rank\tCombination\tn\tAgreement\tKappa\tSE\t95% low\t95% high");
    QTest::newRow("measures") << int(AgreementWindow::MeasuresTab) << 7 + 1 + 13
                              << QStringLiteral("Measure\tn\tAgreement\tKappa\tSE\t95% low\t95% high");
}

void TestAgreementWindow::copyGivesTheTable()
{
    QFETCH(int, tab);
    QFETCH(int, lines);
    QFETCH(QString, header);
    // Every second patient is marked. Halving p keeps all four quadrants in use: p = 0, 2, 4, 6
    // give 1, 2, 3, 4, where p % 4 would give only 1 and 3.
    for (int p = 0; p < m_window->records.size(); p += 2)
        m_window->records[p].idealKvadrant = 1 + (p / 2) % 4;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    window->tabs()->setCurrentIndex(tab);
    // Text left by an earlier row must not be able to pass for this copy.
    QApplication::clipboard()->clear();
    QVERIFY(window->copyButton->isVisible());
    QTest::mouseClick(window->copyButton, Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    QCOMPARE(text, window->tableText(tab));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
    const QStringList rows = text.chopped(1).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), lines);
    QCOMPARE(rows.first(), header);

    const MethodAgreement &result = window->agreement();
    // Numbers are written as the user's locale writes them, for a spreadsheet in that locale.
    const QLocale locale;
    const auto number = [&locale](const QString &text) {
        bool ok = false;
        const double value = locale.toDouble(text, &ok);
        return ok ? value : -999.0;
    };
    if (tab == AgreementWindow::CombinationsTab) {
        // Row 1 is the pair (0, 1): its numbers read back to the very doubles.
        const QStringList cells = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 8);
        QCOMPARE(cells.at(2).toLongLong(), result.combinations[0].n);
        QCOMPARE(number(cells.at(4)), result.combinations[0].kappa);
        QCOMPARE(number(cells.at(5)), result.combinations[0].standardError);
        // The last line is the last of the 36 pairs, index 35.
        const QStringList last = rows.last().split(QLatin1Char('\t'));
        QCOMPARE(number(last.at(4)), result.combinations[35].kappa);
    } else if (tab == AgreementWindow::IdealTab) {
        const std::array<int, 9> ranked = rankedByIdeal(result);
        const QStringList cells = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(cells.at(0), QStringLiteral("1"));
        QCOMPARE(number(cells.at(4)), result.ideal[std::size_t(ranked[0])].statistics.kappa);
    } else {
        QCOMPARE(rows.at(7), QString());
        const QStringList matrixHeader = rows.at(8).split(QLatin1Char('\t'));
        QCOMPARE(matrixHeader.size(), 13);
        const QStringList second = rows.at(10).split(QLatin1Char('\t'));
        QCOMPARE(number(second.at(1)), result.measurePair(1, 0).rho);
        QCOMPARE(number(second.at(2)), 1.0);
    }
    // No cell holds text that a spreadsheet would not read as a number, apart from the names.
    QVERIFY(!text.contains(QLatin1String("nan")));
}

void TestAgreementWindow::copyFollowsTheLocale()
{
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    // The default locale is shared by the whole process. It is restored right after the text is
    // made and before any check, because a failing check returns at once and would leave later
    // tests in Czech.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const QString czech = window->tableText(AgreementWindow::CombinationsTab);
    QLocale::setDefault(before);
    const QStringList cells = czech.split(QLatin1Char('\n')).at(1).split(QLatin1Char('\t'));
    // A decimal comma, which a Czech spreadsheet reads as a number; the pair's kappa to the last bit.
    QVERIFY2(cells.at(4).contains(QLatin1Char(',')), qPrintable(cells.at(4)));
    QCOMPARE(QLocale(QLocale::Czech, QLocale::CzechRepublic).toDouble(cells.at(4)),
             window->agreement().combinations[0].kappa);
}

void TestAgreementWindow::tooltipNamesTheCell()
{
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    AgreementHeatmap *heatmap = window->combinationsGraph;
    // A fixed size keeps the scan repeatable. The scan goes down the vertical centre line in steps
    // of 4 pixels and stops at the first tooltip.
    heatmap->resize(700, 600);
    // Find the centre of a cell by asking the widget: scan the diagonal for a non-empty tooltip.
    QString found;
    for (int y = 0; y < heatmap->height() && found.isEmpty(); y += 4)
        found = heatmap->toolTipAt(QPointF(heatmap->width() / 2.0, y));
    QVERIFY(!found.isEmpty());
    QVERIFY(found.contains(QLatin1String("n = ")));
    QVERIFY(found.contains(QLatin1String("Agreement p_o = ")));
    QVERIFY(found.contains(QLatin1String("95% interval")));
    // The corner lies outside the grid, so there is no cell to name.
    QCOMPARE(heatmap->toolTipAt(QPointF(1, 1)), QString());
}

void TestAgreementWindow::exportWritesTheCurrentTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("title");
    QTest::newRow("combinations") << 0 << QStringLiteral("Method agreement: Combinations");
    QTest::newRow("ideal marks") << 1 << QStringLiteral("Method agreement: Ideal marks");
    QTest::newRow("measures") << 2 << QStringLiteral("Method agreement: Measures");
}

void TestAgreementWindow::exportWritesTheCurrentTab()
{
    QFETCH(int, tab);
    QFETCH(QString, title);
    // Two marks, set before opening, give the ideal marks tab some data to draw.
    m_window->records[0].idealKvadrant = 3;
    m_window->records[1].idealKvadrant = 1;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    window->tabs()->setCurrentIndex(tab);
    const QString fileName = m_dir->filePath(QStringLiteral("agreement.svg"));
    // The answer has to be queued first, because trigger() runs the whole export, file prompt
    // included, before it returns.
    m_prompts->fake.saveAnswers.enqueue(fileName);
    m_window->exportGraphAction->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(m_prompts->fake.boxes.first().text, QStringLiteral("Graph successfully exported"));

    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QString svgTitle;
    QString error;
    const int elements = svgElements(svg, &svgTitle, &error);
    // The limit of 20 rejects a picture with hardly any content as well as the -1 of a broken
    // document, whose parse error is then printed.
    QVERIFY2(elements > 20, qPrintable(error));
    QCOMPARE(svgTitle, title);
    QVERIFY(svg.contains("viewBox"));
    // The picture's own texts went into the file: a name of the axes or the table.
    QVERIFY(svg.contains(tab == 2 ? "Sample SD" : "Med. diff."));
}

void TestAgreementWindow::otherWindowsExportAsBefore()
{
    // A groups graph window is still refused, an agreement window beside it does not change that.
    openAgreement();
    m_window->split();
    // An answer is queued although none should be needed; the empty list of save questions shows
    // that the refusal comes before any file prompt.
    m_prompts->fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("groups.svg")));
    m_window->exportGraphAction->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(m_prompts->fake.boxes.first().text, QStringLiteral("No graphs selected for export"));
    QCOMPARE(m_prompts->fake.saveQuestions.size(), 0);
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAgreementWindow)
#include "tst_agreementwindow.moc"
