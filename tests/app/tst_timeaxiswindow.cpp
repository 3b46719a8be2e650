/*
 * Drives the main window through opening a workbook, the settings dialog and closing the file, to
 * check how the time axis reaches the scores, centres, labels and graphs. Both tests start from
 * init(), which sets up a fresh temporary folder, a config.ini that asks for years, and faked
 * prompts; cleanup() takes these down again. open() loads four patients, and chooseAxis() answers
 * the settings dialog from a callback. The workbook brings no visit dates, so a test that needs
 * them puts them into the window's records after open().
 */
#include "cconfig.h"
#include "centres.h"
#include "cohort.h"
#include "convergence.h"
#include "fakeprompts.h"
#include "mainwindow.h"
#include "patientscore.h"
#include "resultsubwindow.h"
#include "settingsdialog.h"
#include "testworkbook.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// P4 has a single visit and so no difference between visits, which brings measures without a
// result into the comparisons.
const QVector<WorkbookRow> kCohort = {
    {"ID", "1", "2", "3", "4"},
    {"P1", 64, 60, 61, 55},
    {"P2", 58, 62, 57, 59},
    {"P3", 70, 66, 64, 61},
    {"P4", 50},
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameTriple(const MethodTriple &a, const MethodTriple &b)
{
    return sameBits(a[0], b[0]) && sameBits(a[1], b[1]) && sameBits(a[2], b[2]);
}

// The visits of a laboratory export, a few months apart, P2 twice on one day.
QVector<QDate> visitDates(int patient, int count)
{
    QVector<QDate> dates;
    // Patient 0 starts on 15 January 2021 and goes on after 60 and then 97 days: 16 March, 21
    // June. Patient 1 does not move on after the first value, which gives 16 January twice and
    // then 24 April, 98 days later.
    QDate date(2021, 1, 15 + patient);
    for (int i = 0; i < count; ++i) {
        dates.append(date);
        if (!(patient == 1 && i == 0))
            date = date.addDays(60 + 37 * i + patient);
    }
    return dates;
}

} // namespace

// The time axis setting in the main window: it applies only to patients with visit dates, and
// the results and names follow it when it changes.
class TestTimeAxisWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workbookWithoutDatesIsPerVisit();
    void changingTheAxisRescoresConvergence();

private:
    void open();
    // Runs the settings dialog choosing the axis; records whether it could be chosen.
    void chooseAxis(int axis, bool *enabled);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<InstalledPrompts> m_prompts;
    std::unique_ptr<MainWindow> m_window;
};

void TestTimeAxisWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // The name is relative, so the current folder must be the temporary one by now. The file is
    // closed before the configuration is reset and the window built, so that they find it
    // complete.
    QFile config(QStringLiteral("config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[Method]\nConvergence = 1\nVariance = 0\n[Result]\nMedian = 1\n[Variable]\nSkip = 0\n"
                 "[Info]\nShow = 1\n[Time]\nAxis = 1\n");
    config.close();
    CConfig::resetInstance();
    // The fakes are in place before the window exists and go after it, so that a prompt it raises
    // meets an answer instead of waiting for a user.
    m_prompts = std::make_unique<InstalledPrompts>();
    m_window = std::make_unique<MainWindow>();
    m_window->resize(1200, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTimeAxisWindow::cleanup()
{
    m_window.reset();
    // Deletes what was left to deleteLater() now, while the prompts and the configuration still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    CConfig::resetInstance();
    // The process leaves the folder before it is removed.
    QDir::setCurrent(QDir::tempPath());
    m_dir.reset();
}

void TestTimeAxisWindow::open()
{
    const QString fileName = m_dir->filePath(QStringLiteral("cohort.xlsx"));
    QVERIFY(writeTestWorkbook(fileName, kCohort));
    m_prompts->fake.openAnswers.enqueue(fileName);
    m_window->openAction->trigger();
    QCOMPARE(m_window->records.size(), 4);
}

// The callback runs inside trigger(), so *enabled is set when this returns. With a dialog of
// another kind it stays as it was; the tests therefore start it at the opposite of what they
// expect.
void TestTimeAxisWindow::chooseAxis(int axis, bool *enabled)
{
    m_prompts->fake.dialogAnswer = [axis, enabled](QDialog *dialog) {
        auto *settings = qobject_cast<SettingsDialog *>(dialog);
        if (!settings)
            return int(QDialog::Rejected);
        *enabled = settings->timeAxisComboBox->isEnabled();
        if (*enabled)
            settings->timeAxisComboBox->setCurrentIndex(axis);
        QTest::mouseClick(settings->okButton, Qt::LeftButton);
        return settings->result();
    };
    m_window->settingsAction->trigger();
}

// config.ini asks for years, but a workbook of one row per patient has no dates: it is scored
// exactly as it always was, and the dialog offers no choice.
void TestTimeAxisWindow::workbookWithoutDatesIsPerVisit()
{
    open();
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Visit));
    // The offset 0 matches Skip = 0 in config.ini.
    for (int p = 0; p < m_window->records.size(); ++p)
        QVERIFY(sameTriple(m_window->scores.at(p).convergence, scorePatient(m_window->records.at(p), 0).convergence));
    QCOMPARE(m_window->convergenceMethodLabel->text(), QStringLiteral("Linear least squares"));
    QCOMPARE(m_window->resultsView->model()->headerData(1, Qt::Vertical).toString(),
             QStringLiteral("Linear least squares (x)"));

    bool enabled = true;
    chooseAxis(1, &enabled);
    QVERIFY(!enabled);
    // The saved wish for years survives the dialog, although the open file is scored per visit.
    QCOMPARE(CConfig::instance()->timeAxis(), quint64(1));
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Visit));
}

void TestTimeAxisWindow::changingTheAxisRescoresConvergence()
{
    open();
    const QVector<PatientScores> perVisit = m_window->scores;
    // As a laboratory export brings them: a date for every value.
    for (int p = 0; p < m_window->records.size(); ++p)
        m_window->records[p].dates = visitDates(p, m_window->records.at(p).values.size());

    bool enabled = false;
    chooseAxis(1, &enabled);
    QVERIFY(enabled);
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Years));
    for (int p = 0; p < m_window->records.size(); ++p) {
        const PatientScores &now = m_window->scores.at(p);
        QVERIFY(sameTriple(now.convergence, convergenceTriple(m_window->records.at(p), TimeAxis::Years)));
        QVERIFY(sameTriple(now.variability, perVisit.at(p).variability));
    }
    // Per visit, the slope of P1's 64, 60, 61, 55 is -13 / 5 = -2.6; measured over the 291 days of
    // its dates it is another number.
    QVERIFY(!sameBits(m_window->scores.at(0).convergence[1], perVisit.at(0).convergence[1]));
    PatientScores median;
    PatientScores average;
    computeCentres(m_window->scores, &median, &average);
    QVERIFY(sameTriple(m_window->medianCenter.convergence, median.convergence));
    QVERIFY(sameTriple(m_window->averageCenter.convergence, average.convergence));
    QCOMPARE(m_window->convergenceMethodLabel->text(), QStringLiteral("Linear least squares per year"));
    QCOMPARE(m_window->resultsView->model()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("Median difference per year (x)"));
    QCOMPARE(m_window->resultsView->model()->headerData(3, Qt::Vertical).toString(),
             QStringLiteral("Standard deviation (y)"));

    m_window->split();
    // The list is in order of creation, so its last window is the graph that split() has just
    // opened.
    auto *graph = qobject_cast<ResultSubWindow *>(m_window->mdiArea->subWindowList().last()->widget());
    QVERIFY(graph);
    QVERIFY(graph->convergencePerYear());

    // Back to the visit number: the very numbers of the open.
    chooseAxis(0, &enabled);
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Visit));
    for (int p = 0; p < m_window->records.size(); ++p)
        QVERIFY(sameTriple(m_window->scores.at(p).convergence, perVisit.at(p).convergence));
    QCOMPARE(m_window->convergenceMethodLabel->text(), QStringLiteral("Linear least squares"));
    QCOMPARE(m_window->resultsView->model()->headerData(0, Qt::Vertical).toString(),
             QStringLiteral("Median difference (x)"));
    // The graph window keeps what it was opened with.
    QVERIFY(graph->convergencePerYear());

    chooseAxis(1, &enabled);
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Years));
    m_window->closeFile();
    // Years was chosen last, yet without a file the window goes back to visits.
    QCOMPARE(int(m_window->timeAxis), int(TimeAxis::Visit));
    QCOMPARE(m_window->convergenceMethodLabel->text(), QStringLiteral("Linear least squares"));
}

QTEST_MAIN(TestTimeAxisWindow)
#include "tst_timeaxiswindow.moc"
