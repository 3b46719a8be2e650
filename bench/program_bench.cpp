// The program's own path under the offscreen platform, measured inside one process.
//
// Usage: hba1c-bench-program open IN.xlsx
//        hba1c-bench-program open-parts IN.xlsx
//        hba1c-bench-program tables IN.xlsx
//        hba1c-bench-program graph IN.xlsx [WIDTH HEIGHT] [--repaints K]
//
// open:  the main window itself, shown, runs its "Open File" command on IN.xlsx (the file dialog
//        answered through the window's prompts), then is rendered, so both tables have asked their
//        models for what they show. open_ms is the command's time from the click to both tables
//        painted; the start of the application and the window is not in it.
// open-parts: the same road through the functions the command calls (readPatients, scorePatient,
//        computeCentres, both models in two table views of a shown window), each step timed.
// graph: after the same reading and scoring (not counted), creates the groups graph of all
//        patients (ResultSubWindow) at a fixed size, shows it and times its first paint, then K
//        repaints, in milliseconds.
// tables: the main window opens IN.xlsx as for open, then the patients table is worked as a user
//        works it, each step timed with the window's repaint: "Filter IDs" typed letter by letter
//        and emptied again (filter_key_*), sorted by each title of the patients table and by a
//        method of the method results table (sort_*), typed again while sorted by ID
//        (filter_key_sorted_*), the verdict and mark choices (choice_*), and a mark set while the
//        table shows the patients not marked yet (mark_ms).
//
// Lines are "key value", for bench/run to read. Run in a scratch folder: the settings store reads
// config.ini from the working directory and writes the defaults there when it has none.

#include "cconfig.h"
#include "centres.h"
#include "filterchoices.h"
#include "patientsfilter.h"
#include "inputreader.h"
#include "mainwindow.h"
#include "patientscore.h"
#include "patientsmodel.h"
#include "prompts.h"
#include "resultsubwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPixmap>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

struct Opened
{
    QVector<PatientRecord> records;
    QVector<PatientScores> scores;
    PatientScores medianCenter;
    PatientScores averageCenter;
};

// Counts the paint events that reach a widget, to prove that a timed repaint painted.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

double millisecondsSince(QElapsedTimer &timer)
{
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.restart();
    return ms;
}

bool openAndScore(const QString &fileName, Opened *data, bool report)
{
    QElapsedTimer timer;
    timer.start();
    QString message;
    if (!readPatients(fileName, &data->records, &message)) {
        std::fprintf(stderr, "hba1c-bench-program: %s\n", qPrintable(message));
        return false;
    }
    const double read = millisecondsSince(timer);
    const quint64 offset = CConfig::instance()->offsetCount();
    data->scores.clear();
    data->scores.reserve(data->records.size());
    for (const PatientRecord &record : qAsConst(data->records))
        data->scores.append(scorePatient(record, offset));
    const double score = millisecondsSince(timer);
    computeCentres(data->scores, &data->medianCenter, &data->averageCenter);
    const double centres = millisecondsSince(timer);
    if (report) {
        std::printf("patients %d\nread_ms %.3f\nscore_ms %.3f\ncentres_ms %.3f\n", int(data->records.size()), read, score,
                    centres);
    }
    return true;
}

// Answers the main window's questions without a person: the file to open is the cohort, and a
// message box is printed instead of waiting for its OK. Progress dialogs behave as they do for a
// user.
class ScriptedPrompts : public Prompts
{
public:
    explicit ScriptedPrompts(const QString &fileName) : m_fileName(fileName) {}

    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return m_fileName; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return QString(); }
    bool textLine(QWidget *, const QString &, const QString &, QString *) override { return false; }
    void information(QWidget *, const QString &title, const QString &text) override
    {
        if (title != QLatin1String("Wrong Config")) {
            std::fprintf(stderr, "hba1c-bench-program: %s: %s\n", qPrintable(title), qPrintable(text));
            failed = true;
        }
    }
    int exec(QDialog *) override { return 0; }

    bool failed = false;

private:
    QString m_fileName;
};

int runMainWindowOpen(const QString &fileName)
{
    ScriptedPrompts prompts(fileName);
    Prompts::install(&prompts);
    int status = 0;
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        window.open();
        QApplication::processEvents();
        const QPixmap shot = window.grab();
        const double open = timer.nsecsElapsed() / 1e6;
        const int rows = window.patientsModel ? window.patientsModel->rowCount() : 0;
        const int columns = window.scoresModel ? window.scoresModel->columnCount() : 0;
        std::printf("open_ms %.3f\nrows %d\ncolumns %d\n", open, rows, columns);
        if (prompts.failed || shot.isNull() || rows == 0)
            status = 1;
    }
    Prompts::install(nullptr);
    return status;
}

// Median and largest of times, for the lines "key_median_ms" and "key_max_ms".
void printTimes(const char *key, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%s_median_ms %.3f\n%s_max_ms %.3f\n", key, times.empty() ? 0.0 : times[times.size() / 2],
                key, times.empty() ? 0.0 : times.back());
}

int runTables(const QString &fileName)
{
    ScriptedPrompts prompts(fileName);
    Prompts::install(&prompts);
    int status = 0;
    {
        MainWindow window;
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        window.open();
        QApplication::processEvents();
        const int rows = window.patientsModel ? window.patientsModel->rowCount() : 0;
        std::printf("rows %d\n", rows);
        // One step: what it does and the repaint of the window, events included.
        QElapsedTimer timer;
        const auto step = [&window, &timer](const std::function<void()> &action) {
            timer.restart();
            action();
            QApplication::processEvents();
            window.repaint();
            return timer.nsecsElapsed() / 1e6;
        };
        const QStringList typed{"P", "P0", "P00", "P000", "P0001", "P000", "P00", "P0", "P", ""};
        const auto typeAll = [&] {
            std::vector<double> times;
            for (const QString &text : typed)
                times.push_back(step([&] { window.filterEdit->setText(text); }));
            return times;
        };
        printTimes("filter_key", typeAll());

        QHeaderView *columns = window.patientsView->horizontalHeader();
        std::printf("sort_id_ms %.3f\n", step([&] { emit columns->sectionClicked(0); }));
        std::printf("sort_id_descending_ms %.3f\n", step([&] { emit columns->sectionClicked(0); }));
        printTimes("filter_key_sorted", typeAll());
        std::printf("sort_verdict_ms %.3f\n", step([&] { emit columns->sectionClicked(1); }));
        std::printf("sort_mark_ms %.3f\n", step([&] { emit columns->sectionClicked(2); }));
        std::printf("sort_method_ms %.3f\n",
                    step([&] { emit window.resultsView->verticalHeader()->sectionClicked(1); }));
        std::printf("sort_none_ms %.3f\n", step([&] {
                        emit window.resultsView->verticalHeader()->sectionClicked(1);
                        emit window.resultsView->verticalHeader()->sectionClicked(1);
                    }) / 2);

        std::vector<double> choices;
        const QList<QAction *> verdicts = window.filterChoices->verdictButton->menu()->actions();
        const QList<QAction *> marks = window.filterChoices->markButton->menu()->actions();
        for (int index = 1; index < verdicts.size(); ++index)
            choices.push_back(step([&] { verdicts[index]->trigger(); }));
        choices.push_back(step([&] { verdicts[0]->trigger(); }));
        for (int index = 1; index < marks.size(); ++index)
            choices.push_back(step([&] { marks[index]->trigger(); }));
        printTimes("choice", choices);

        for (QAction *action : marks)
            if (action->data().toInt() == CPatientsFilter::NoMark)
                action->trigger();
        QApplication::processEvents();
        const int shownBefore = window.patientsView->model()->rowCount();
        std::printf("mark_ms %.3f\n", step([&] {
                        window.contextRow = window.patientRow(window.patientsView->model()->index(0, 0));
                        window.setKvad1();
                    }));
        if (rows == 0 || prompts.failed || window.patientsView->model()->rowCount() != shownBefore - 1)
            status = 1;
    }
    Prompts::install(nullptr);
    return status;
}

int runOpen(const QString &fileName)
{
    QElapsedTimer total;
    total.start();
    Opened data;
    if (!openAndScore(fileName, &data, true))
        return 1;

    QElapsedTimer timer;
    timer.start();
    CPatientsModel patientsModel(data.records, data.scores, data.averageCenter, data.medianCenter);
    CPatientScore scoresModel(data.averageCenter, data.scores, data.medianCenter);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *patientsView = new QTableView;
    auto *resultsView = new QTableView;
    layout->addWidget(patientsView);
    layout->addWidget(resultsView, 1);
    patientsView->setModel(&patientsModel);
    resultsView->setModel(&scoresModel);
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    // Rendering paints both views and their headers now, whatever the platform did on show.
    const QPixmap shot = window.grab();
    const double tables = millisecondsSince(timer);
    std::printf("tables_ms %.3f\nrows %d\ncolumns %d\nopen_total_ms %.3f\n", tables, patientsModel.rowCount(),
                scoresModel.columnCount(), total.nsecsElapsed() / 1e6);
    return shot.isNull() ? 1 : 0;
}

int runGraph(const QString &fileName, int width, int height, int repaints)
{
    Opened data;
    if (!openAndScore(fileName, &data, false))
        return 1;
    CConfig *config = CConfig::instance();
    const quint64 x = config->convergenceMethod();
    const quint64 y = config->varianceMethod();
    const PatientScores &centre = centreInForce(data.medianCenter, data.averageCenter);

    QElapsedTimer timer;
    timer.start();
    ResultSubWindow graph(data.scores, double(y), double(x), centre.variability.at(std::size_t(std::min<quint64>(y, 2))),
                          centre.convergence.at(std::size_t(std::min<quint64>(x, 2))));
    const double build = millisecondsSince(timer);
    PaintCounter counter;
    graph.installEventFilter(&counter);
    graph.setFixedSize(width, height);
    // A window that the platform has not exposed yet ignores repaint(); rendering it paints it
    // through its paint event all the same, which is the graph's first drawing.
    timer.restart();
    const QPixmap firstShot = graph.grab();
    const double first = millisecondsSince(timer);
    graph.show();
    QApplication::processEvents();
    const double shown = millisecondsSince(timer);
    const int paintsBefore = counter.paints;

    std::vector<double> times;
    for (int i = 0; i < repaints; ++i) {
        timer.restart();
        graph.repaint();
        times.push_back(millisecondsSince(timer));
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    const double worst = times.empty() ? 0.0 : times.back();
    std::printf("patients %d\ngraph_build_ms %.3f\nfirst_paint_ms %.3f\nshow_ms %.3f\nrepaint_median_ms %.3f\n"
                "repaint_max_ms %.3f\nrepaint_paint_events %d\n",
                int(data.scores.size()), build, first, shown, median, worst, counter.paints - paintsBefore);
    // A repaint that did not reach the paint event measured nothing.
    return firstShot.isNull() || counter.paints - paintsBefore < repaints ? 1 : 0;
}

int usage()
{
    std::fprintf(stderr, "usage: hba1c-bench-program open|open-parts|tables IN.xlsx\n"
                         "       hba1c-bench-program graph IN.xlsx [WIDTH HEIGHT] [--repaints K]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CConfig *config = CConfig::instance();
    if (config->status() == -1)
        config->writeDefaults();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return usage();
    const QString mode = arguments.at(1);
    const QString fileName = arguments.at(2);
    if (mode == QLatin1String("open"))
        return runMainWindowOpen(fileName);
    if (mode == QLatin1String("open-parts"))
        return runOpen(fileName);
    if (mode == QLatin1String("tables"))
        return runTables(fileName);
    if (mode != QLatin1String("graph"))
        return usage();
    int width = 1000;
    int height = 700;
    int repaints = 9;
    QStringList rest = arguments.mid(3);
    const int flag = rest.indexOf(QStringLiteral("--repaints"));
    if (flag >= 0) {
        if (flag + 1 >= rest.size())
            return usage();
        repaints = std::max(1, rest.at(flag + 1).toInt());
        rest.erase(rest.begin() + flag, rest.begin() + flag + 2);
    }
    if (rest.size() == 2) {
        width = std::max(100, rest.at(0).toInt());
        height = std::max(100, rest.at(1).toInt());
    } else if (!rest.isEmpty()) {
        return usage();
    }
    return runGraph(fileName, width, height, repaints);
}
