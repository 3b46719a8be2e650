#include "../app/fakeprompts.h"
#include "../support/menutext.h"

#include "agreementgeometry.h"
#include "agreementgraphs.h"
#include "agreementwindow.h"
#include "cconfig.h"
#include "mainwindow.h"
#include "settingsdialog.h"

#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSpinBox>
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
    void followsTheWorkbook();
    void recomputesAfterAnImport();
    void openingSizeShowsEverything();
    void idealTabShowsQuadrantsAndTests();
    void copyGivesTheTable_data();
    void copyGivesTheTable();
    void copyFollowsTheLocale();
    void tooltipNamesTheCell();
    void exportWritesTheCurrentTab_data();
    void exportWritesTheCurrentTab();
    void otherWindowsExportAsBefore();
    void exportReportWritesThePdf();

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

void TestAgreementWindow::followsTheWorkbook()
{
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    QCOMPARE(window->agreement().markedPatients, qint64(0));
    QVERIFY(!window->isUpdating());
    QSignalSpy updated(window, &AgreementWindow::updated);

    // A mark from the patients' menu: the window says it is out of date, then shows the new count.
    m_window->contextRow = 2;
    m_window->setKvad3();
    QVERIFY(window->isUpdating());
    QVERIFY(window->captionLabel->text().contains(QStringLiteral("Updating")));
    QTRY_COMPARE(window->agreement().markedPatients, qint64(1));
    QVERIFY(!window->isUpdating());
    QVERIFY(!window->captionLabel->text().contains(QStringLiteral("Updating")));
    QCOMPARE(updated.count(), 1);

    // Marks in a burst are computed once, with the last of them.
    for (int row = 3; row < 8; ++row) {
        m_window->contextRow = row;
        m_window->setKvad1();
    }
    QTRY_COMPARE(window->agreement().markedPatients, qint64(6));
    QTRY_VERIFY(!window->isUpdating());
    QCOMPARE(updated.count(), 2);

    // Ctrl+G again shows the same window: there is one, and it is up to date.
    const int windows = m_window->mdiArea->subWindowList().size();
    m_window->agreementAction->trigger();
    QCOMPARE(m_window->mdiArea->subWindowList().size(), windows);
    QCOMPARE(qobject_cast<AgreementWindow *>(m_window->mdiArea->activeSubWindow()->widget()), window);

    // The settings dialog computes the offset measure again, and the window follows.
    const double before = window->agreement().combinations[1].kappa;
    m_prompts->fake.dialogAnswer = [](QDialog *dialog) {
        auto *settings = qobject_cast<SettingsDialog *>(dialog);
        settings->offsetSpinBox->setValue(0);
        settings->okButtonClicked();
        return int(QDialog::Accepted);
    };
    m_window->editConfig();
    QTRY_COMPARE(updated.count(), 3);
    const PatientScores &median = m_window->medianCenter;
    QCOMPARE(window->input().medianCenter.variability[1], median.variability[1]);
    Q_UNUSED(before);

    // Another workbook: the window shows its patients, and no marks.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("other.xlsx"));
    QVERIFY(QFile::copy(kSampleCohort, other));
    m_prompts->fake.questionAnswers.enqueue(1); // discard the changed marks
    QVERIFY(m_window->openWorkbook(other));
    QTRY_COMPARE(updated.count(), 4);
    QCOMPARE(window->agreement().markedPatients, qint64(0));
    QVERIFY(window->captionLabel->text().startsWith(QStringLiteral("other.xlsx")));

    // Close file closes it.
    QPointer<AgreementWindow> watched = window;
    m_window->closeFile();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched.isNull());
}

void TestAgreementWindow::recomputesAfterAnImport()
{
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marks = dir.filePath(QStringLiteral("marks.csv"));
    QFile file(marks);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("id,quadrant\nP001,1\nP002,2\nP003,3\nP004,4\nP005,1\nP006,2\nP007,3\nP008,4\n");
    file.close();
    m_prompts->fake.openAnswers.enqueue(marks);
    m_window->importMarksAction->trigger();
    QTRY_COMPARE(window->agreement().markedPatients, qint64(8));
    QCOMPARE(window->agreement().ideal[0].statistics.n, qint64(8) - 0 * 1);
    QVERIFY(window->noMarksLabel->isHidden());
}

void TestAgreementWindow::openingSizeShowsEverything()
{
    // A main window of a small laptop's screen, not the large one of the other tests (the test
    // platform's own screen is smaller than any a user has).
    m_window.reset();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1024, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->openWorkbook(kSampleCohort));
    for (int p = 0; p < m_window->records.size(); p += 2)
        m_window->records[p].idealKvadrant = 1 + p % 4;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    QMdiSubWindow *sub = m_window->mdiArea->subWindowList().last();
    QVERIFY(QTest::qWaitForWindowExposed(sub));
    // Whole inside the graph area.
    QVERIFY2(m_window->mdiArea->viewport()->rect().contains(sub->geometry()),
             qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                            .arg(sub->width())
                            .arg(sub->height())
                            .arg(m_window->mdiArea->viewport()->width())
                            .arg(m_window->mdiArea->viewport()->height())));
    const auto shownWhole = [window](QWidget *widget) {
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        return widget->isVisible() && window->rect().contains(inWindow) && !widget->visibleRegion().isEmpty()
            && widget->visibleRegion().boundingRect() == widget->rect();
    };
    QVERIFY(shownWhole(window->copyButton));
    QVERIFY(shownWhole(window->captionLabel));
    QVERIFY(window->captionLabel->height() >= window->captionLabel->heightForWidth(window->captionLabel->width()));
    window->tabs()->setCurrentIndex(AgreementWindow::IdealTab);
    QCoreApplication::processEvents();
    QVERIFY2(shownWhole(window->idealTable),
             qPrintable(QStringLiteral("table %1 x %2 at %3, window %4 x %5, visible %6 x %7, sub %8 x %9 in %10 x %11")
                            .arg(window->idealTable->width())
                            .arg(window->idealTable->height())
                            .arg(window->idealTable->mapTo(window, QPoint(0, 0)).y())
                            .arg(window->width())
                            .arg(window->height())
                            .arg(window->idealTable->visibleRegion().boundingRect().width())
                            .arg(window->idealTable->visibleRegion().boundingRect().height())
                            .arg(sub->width())
                            .arg(sub->height())
                            .arg(m_window->mdiArea->viewport()->width())
                            .arg(m_window->mdiArea->viewport()->height())));
    const QRect viewport = window->idealTable->viewport()->rect();
    for (int row = 0; row < 9; ++row) {
        const QRect cell = window->idealTable->visualRect(window->idealTable->model()->index(row, 1));
        QVERIFY2(viewport.contains(cell), qPrintable(QStringLiteral("row %1").arg(row)));
    }
}

void TestAgreementWindow::idealTabShowsQuadrantsAndTests()
{
    for (int p = 0; p < m_window->records.size(); ++p)
        m_window->records[p].idealKvadrant = 1 + p % 4;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    const MethodAgreement &result = window->agreement();
    window->idealTable->selectRow(3);
    const int chosen = window->idealTable->item(3, 0)->data(Qt::UserRole).toInt();
    QCOMPARE(window->selectedCombination(), chosen);
    QCOMPARE(window->quadrantTable->rowCount(), 4);
    QCOMPARE(window->testsTable->rowCount(), 2);
    QVERIFY(window->selectedLabel->text().startsWith(AgreementTables::combinationNames().at(chosen)));
    // Sensitivity of quadrant 2, with its count.
    const Proportion &sensitivity = result.ideal[std::size_t(chosen)].quadrants[1].sensitivity;
    QVERIFY(window->quadrantTable->item(1, 1)->text().contains(
        QStringLiteral("%1 of %2").arg(sensitivity.count).arg(sensitivity.total)));
    QCOMPARE(window->testsTable->item(0, 1)->text(),
             QLocale().toString(result.ideal[std::size_t(chosen)].bowker.statistic, 'f', 2));
    // A kappa's tooltip gives its weighted twin, PABAK and the bootstrap interval, and says when the
    // pair shares an axis.
    const QString shared = AgreementTables::combinationToolTip(result, 0, 1);
    QVERIFY(shared.contains(QStringLiteral("Weighted kappa = ")));
    QVERIFY(shared.contains(QStringLiteral("PABAK = ")));
    QVERIFY(shared.contains(QStringLiteral("Bootstrap 95% interval")));
    QVERIFY(shared.contains(QStringLiteral("Shares an axis")));
    QVERIFY(!AgreementTables::combinationToolTip(result, 0, 4).contains(QStringLiteral("Shares an axis")));
    QVERIFY(window->captionLabel->text().contains(QStringLiteral("seed 1960")));
    // The heatmap marks the pairs that share an axis, and only them.
    const AgreementPictures::Heatmap &heatmap = window->combinationsGraph->heatmap();
    QCOMPARE(heatmap.marked.size(), 81);
    for (int a = 0; a < 9; ++a)
        for (int b = 0; b < 9; ++b)
            QCOMPARE(bool(heatmap.marked.at(a * 9 + b)), a != b && sharesAxis(a, b));
}

void TestAgreementWindow::copyGivesTheTable_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("header");
    // The columns that were first keep their places; the later ones follow them.
    const QString kappa = QStringLiteral("n\tAgreement\tKappa\tSE\t95% low\t95% high");
    const QString weighted = QStringLiteral("\tWeighted kappa\tWeighted SE\tWeighted 95% low\tWeighted 95% high");
    const QString later = QStringLiteral("\tPABAK\tBootstrap low\tBootstrap high");
    const QString weightedBootstrap = QStringLiteral("\tWeighted bootstrap low\tWeighted bootstrap high");
    const QString tests = QStringLiteral("\tz\tp\tp (Holm)");
    QTest::newRow("combinations") << int(AgreementWindow::CombinationsTab) << 37
                                  << QStringLiteral("First\tSecond\t") + kappa + weighted + later + weightedBootstrap
            + tests + QStringLiteral("\tShares an axis");
    // The ranking, then the 36 quadrants and the 18 tests of the nine combinations.
    QTest::newRow("ideal marks") << int(AgreementWindow::IdealTab) << 10 + 1 + 37 + 1 + 19
                                 << QStringLiteral("Rank\tCombination\t") + kappa + weighted + later
            + weightedBootstrap + tests;
    QTest::newRow("measures") << int(AgreementWindow::MeasuresTab) << 7 + 1 + 13 + 1 + 67
                              << QStringLiteral("Measure\t") + kappa + later + tests;
}

void TestAgreementWindow::copyGivesTheTable()
{
    QFETCH(int, tab);
    QFETCH(int, lines);
    QFETCH(QString, header);
    for (int p = 0; p < m_window->records.size(); p += 2)
        m_window->records[p].idealKvadrant = 1 + (p / 2) % 4;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    window->tabs()->setCurrentIndex(tab);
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
    const auto number = [&locale](const QString &cell) {
        bool ok = false;
        const double value = locale.toDouble(cell, &ok);
        return ok ? value : -999.0;
    };
    if (tab == AgreementWindow::CombinationsTab) {
        // Row 1 is the pair (0, 1): its numbers read back to the very doubles.
        const QStringList cells = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(cells.size(), 8 + 4 + 3 + 2 + 3 + 1);
        QCOMPARE(number(cells.at(8)), result.combinationDetails[0].weighted.kappa);
        QCOMPARE(cells.last(), QStringLiteral("yes"));
        QCOMPARE(cells.at(2).toLongLong(), result.combinations[0].n);
        QCOMPARE(number(cells.at(4)), result.combinations[0].kappa);
        QCOMPARE(number(cells.at(5)), result.combinations[0].standardError);
        const QStringList last = rows.last().split(QLatin1Char('\t'));
        QCOMPARE(number(last.at(4)), result.combinations[35].kappa);
    } else if (tab == AgreementWindow::IdealTab) {
        const std::array<int, 9> ranked = rankedByIdeal(result);
        const QStringList cells = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(cells.at(0), QStringLiteral("1"));
        QCOMPARE(number(cells.at(4)), result.ideal[std::size_t(ranked[0])].statistics.kappa);
        QCOMPARE(number(cells.at(13)), result.ideal[std::size_t(ranked[0])].details.bootstrap.kappa.low);
        // The quadrants of combination 0 after an empty line: sensitivity and its bounds.
        QCOMPARE(rows.at(10), QString());
        QVERIFY(rows.at(11).startsWith(QStringLiteral("Combination\tQuadrant\tSensitivity\tSensitivity 95% low")));
        const QStringList quadrant = rows.at(12).split(QLatin1Char('\t'));
        QCOMPARE(number(quadrant.at(2)), result.ideal[0].quadrants[0].sensitivity.value);
        QCOMPARE(rows.at(48), QString());
        QVERIFY(rows.at(49).startsWith(QStringLiteral("Combination\tTest\tChi-square\tdf\tp\tp (Holm)")));
    } else {
        QCOMPARE(rows.at(7), QString());
        const QStringList matrixHeader = rows.at(8).split(QLatin1Char('\t'));
        QCOMPARE(matrixHeader.size(), 13);
        const QStringList second = rows.at(10).split(QLatin1Char('\t'));
        QCOMPARE(number(second.at(1)), result.measurePair(1, 0).rho);
        QCOMPARE(number(second.at(2)), 1.0);
        QCOMPARE(rows.at(21), QString());
        QCOMPARE(rows.at(22), QStringLiteral("First\tSecond\tn\tRho\t95% low\t95% high\tp\tp (Holm)"));
        const QStringList pair = rows.at(23).split(QLatin1Char('\t'));
        QCOMPARE(number(pair.at(4)), result.measureInference[0].low);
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
    m_window->records[0].idealKvadrant = 3;
    m_window->records[1].idealKvadrant = 1;
    AgreementWindow *window = openAgreement();
    QVERIFY(window);
    window->tabs()->setCurrentIndex(tab);
    const QString fileName = m_dir->filePath(QStringLiteral("agreement.svg"));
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
    QVERIFY2(elements > 20, qPrintable(error));
    QCOMPARE(svgTitle, title);
    QVERIFY(svg.contains("viewBox"));
    // The picture's own texts went into the file: a name of the axes or the table.
    QVERIFY(svg.contains(tab == 2 ? "Sample SD" : "Med. diff."));
    // Beside the picture, its kappas with their intervals.
    const MethodAgreement &result = window->agreement();
    const KappaStatistics &k = tab == 0 ? result.combinations[0] : tab == 1 ? result.ideal[std::size_t(rankedByIdeal(result)[0])].statistics : result.measureIdeal[0];
    const QString kappaText = QLocale().toString(k.kappa, 'f', 3);
    QVERIFY2(svg.contains(kappaText.toUtf8()), qPrintable(kappaText));
    QVERIFY(svg.contains(AgreementTables::interval(k.low, k.high).toUtf8()));
}

void TestAgreementWindow::otherWindowsExportAsBefore()
{
    // A groups graph window exports its own graph, an agreement window beside it does not
    // change that.
    openAgreement();
    m_window->split();
    const QString fileName = m_dir->filePath(QStringLiteral("groups.svg"));
    m_prompts->fake.saveAnswers.enqueue(fileName);
    m_window->exportGraphAction->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(m_prompts->fake.boxes.first().text, QStringLiteral("Graph successfully exported"));
    QCOMPARE(m_prompts->fake.saveQuestions.size(), 1);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray svg = file.readAll();
    QVERIFY(svg.contains(">W/W<"));
    QVERIFY(!svg.contains("Sample SD") && !svg.contains("Med. diff."));
}

void TestAgreementWindow::exportReportWritesThePdf()
{
    QVERIFY(m_window->exportReportAction->isEnabled());
    for (int p = 0; p < m_window->records.size(); p += 3)
        m_window->records[p].idealKvadrant = 1 + p % 4;
    const QString fileName = m_dir->filePath(QStringLiteral("report.pdf"));

    // Cancelled: nothing written, nothing said.
    m_window->exportReportAction->trigger();
    QCOMPARE(m_prompts->fake.saveQuestions.size(), 1);
    QCOMPARE(m_prompts->fake.saveQuestions.first().filter, QStringLiteral("PDF files (*.pdf)"));
    QCOMPARE(m_prompts->fake.boxes.size(), 0);
    QVERIFY(!QFile::exists(fileName));

    m_prompts->fake.saveAnswers.enqueue(fileName);
    m_window->exportReportAction->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 1);
    QCOMPARE(m_prompts->fake.boxes.first().title, QStringLiteral("Export report"));
    QVERIFY2(m_prompts->fake.boxes.first().text.startsWith(QStringLiteral("The report was written to")),
             qPrintable(m_prompts->fake.boxes.first().text));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF-"));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Saved report.pdf"));

    // A folder that is not there: said so, with the reason.
    m_prompts->fake.saveAnswers.enqueue(m_dir->filePath(QStringLiteral("missing/report.pdf")));
    m_window->exportReportAction->trigger();
    QCOMPARE(m_prompts->fake.boxes.size(), 2);
    QVERIFY2(m_prompts->fake.boxes.last().text.contains(QStringLiteral("could not be written")),
             qPrintable(m_prompts->fake.boxes.last().text));

    m_prompts->fake.questionAnswers.enqueue(1); // discard the marks set above
    m_window->closeFile();
    QVERIFY(!m_window->exportReportAction->isEnabled());
}

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAgreementWindow)
#include "tst_agreementwindow.moc"
