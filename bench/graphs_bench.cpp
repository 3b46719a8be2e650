// The two graph widgets drawing a generated cohort into an image offscreen, inside one process.
//
// Usage: hba1c-bench-graphs result N [--size W H] [--steps K] [--png PREFIX]
//        hba1c-bench-graphs values N [--size W H] [--steps K] [--png PREFIX]
//
// result: the groups graph of N patients (ResultSubWindow over every patient, the median centre,
//         methods 0 and 0). first_paint_ms is its construction plus its first drawing into a
//         fresh W x H image; then K wheel steps in towards the densest part of the plane, K
//         drags and K steps back out, each step a change of the view and a drawing of the whole
//         graph (zoom_step_*, pan_step_*, zoom_out_step_*; zoom_step_cpu_* and first_paint_cpu_ms
//         are the same on this thread's processor time), the nearest-point search behind the
//         tooltip (hover_ms) and the SVG page of the graph (svg_ms, svg_bytes).
// values: the value graph of N patients (GraphSubWindow): construction plus first drawing
//         (first_paint_ms), K more drawings (repaint_*) and the SVG page (svg_ms, svg_bytes).
//
// --png keeps the pictures: PREFIX-first.png, and for the result graph PREFIX-zoomed.png after the
// steps in.
//
// Lines are "key value", for bench/run to read. Every drawing goes through the widget's one
// drawing routine, drawGraph, as the screen and the SVG export do.

#include "centres.h"
#include "cohort.h"
#include "graphsubwindow.h"
#include "resultsubwindow.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QVector<PatientRecord> makeRecords(int count)
{
    QVector<PatientRecord> records;
    records.reserve(count);
    cohort::Patient patient;
    for (int i = 0; i < count; ++i) {
        cohort::makePatient(cohort::kDefaultSeed, static_cast<std::uint64_t>(i), &patient);
        PatientRecord record;
        record.id = QString::fromStdString(patient.id);
        record.values = QVector<double>(patient.values.begin(), patient.values.end());
        records.append(record);
    }
    return records;
}

double millisecondsSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Draws as the widget's picture does: a fresh image, the widget's pen and font, antialiasing on.
void drawInto(QImage *image, QWidget *widget, const std::function<void(QPainter *, double, double)> &draw)
{
    image->fill(Qt::transparent);
    QPainter painter(image);
    painter.setPen(widget->palette().color(widget->foregroundRole()));
    painter.setFont(widget->font());
    painter.setRenderHint(QPainter::Antialiasing);
    draw(&painter, image->width(), image->height());
}

qint64 drawSvg(const std::function<void(QPainter *, double, double)> &draw, int width, int height)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(width, height));
    generator.setViewBox(QRect(0, 0, width, height));
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(&painter, width, height);
    painter.end();
    return buffer.size();
}

// Processor time of this thread so far, in milliseconds: on a machine shared with other work it
// tells what the drawing itself costs, which the wall time above mixes with waiting.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void report(const char *key, std::vector<double> times)
{
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    std::printf("%s_median_ms %.3f\n%s_max_ms %.3f\n", key, times[times.size() / 2], key, times.back());
}

int runResult(int count, int width, int height, int steps, const QString &png)
{
    const QVector<PatientRecord> records = makeRecords(count);
    QVector<PatientScores> scores;
    if (!scorePatients(records, 3, &scores)) {
        std::fprintf(stderr, "hba1c-bench-graphs: scoring failed\n");
        return 1;
    }
    PatientScores median;
    PatientScores average;
    computeCentres(scores, &median, &average);

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    const double firstCpu = threadMilliseconds();
    ResultSubWindow graph(scores, 0, 0, median.variability[0], median.convergence[0]);
    graph.resize(width, height);
    const auto draw = [&graph](QPainter *painter, double w, double h) { graph.drawGraph(painter, w, h); };
    drawInto(&image, &graph, draw);
    const double first = millisecondsSince(timer);
    const double firstThread = threadMilliseconds() - firstCpu;
    if (!png.isEmpty())
        image.save(png + QStringLiteral("-first.png"));

    // The densest part of the plane lies about the centre, where the axes cross.
    const QPointF anchor(width * 0.52, height * 0.48);
    std::vector<double> zoomIn, zoomInCpu, pan, zoomOut;
    for (int i = 0; i < steps; ++i) {
        timer.restart();
        const double cpu = threadMilliseconds();
        graph.zoomAt(anchor, 1.25);
        drawInto(&image, &graph, draw);
        zoomIn.push_back(millisecondsSince(timer));
        zoomInCpu.push_back(threadMilliseconds() - cpu);
    }
    if (!png.isEmpty())
        image.save(png + QStringLiteral("-zoomed.png"));
    for (int i = 0; i < steps; ++i) {
        timer.restart();
        graph.panBy(QPointF(i % 2 ? -15 : 15, 10));
        drawInto(&image, &graph, draw);
        pan.push_back(millisecondsSince(timer));
    }
    for (int i = 0; i < steps; ++i) {
        timer.restart();
        graph.zoomAt(anchor, 1 / 1.25);
        drawInto(&image, &graph, draw);
        zoomOut.push_back(millisecondsSince(timer));
    }
    graph.resetView();
    timer.restart();
    int found = 0;
    for (int i = 0; i < 10; ++i)
        found += graph.patientNear(QPointF(width * (0.3 + 0.04 * i), height * 0.5)) >= 0 ? 1 : 0;
    const double hover = millisecondsSince(timer) / 10;
    timer.restart();
    const qint64 svgBytes = drawSvg(draw, 575, 411);
    const double svg = millisecondsSince(timer);

    const ResultGraph::QuadrantCounts &counts = graph.quadrantCounts();
    std::printf("patients %d\nfirst_paint_ms %.3f\nfirst_paint_cpu_ms %.3f\n", count, first, firstThread);
    report("zoom_step", zoomIn);
    report("zoom_step_cpu", zoomInCpu);
    report("pan_step", pan);
    report("zoom_out_step", zoomOut);
    std::printf("hover_ms %.3f\nhover_found %d\nsvg_ms %.3f\nsvg_bytes %lld\n", hover, found, svg,
                static_cast<long long>(svgBytes));
    std::printf("quadrants %lld %lld %lld %lld\nleft_out %lld\n", static_cast<long long>(counts.counts[1]),
                static_cast<long long>(counts.counts[2]), static_cast<long long>(counts.counts[3]),
                static_cast<long long>(counts.counts[4]), static_cast<long long>(counts.leftOut()));
    return 0;
}

int runValues(int count, int width, int height, int steps, const QString &png)
{
    const QVector<PatientRecord> records = makeRecords(count);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    const double firstCpu = threadMilliseconds();
    GraphSubWindow graph(QStringLiteral("Graph 1"), records);
    graph.resize(width, height);
    const auto draw = [&graph](QPainter *painter, double w, double h) { graph.drawGraph(painter, w, h); };
    drawInto(&image, &graph, draw);
    const double first = millisecondsSince(timer);
    const double firstThread = threadMilliseconds() - firstCpu;
    if (!png.isEmpty())
        image.save(png + QStringLiteral("-first.png"));
    std::vector<double> again;
    for (int i = 0; i < steps; ++i) {
        timer.restart();
        drawInto(&image, &graph, draw);
        again.push_back(millisecondsSince(timer));
    }
    timer.restart();
    const qint64 svgBytes = drawSvg(draw, 575, 411);
    const double svg = millisecondsSince(timer);
    std::printf("patients %d\nfirst_paint_ms %.3f\nfirst_paint_cpu_ms %.3f\n", count, first, firstThread);
    report("repaint", again);
    std::printf("svg_ms %.3f\nsvg_bytes %lld\n", svg, static_cast<long long>(svgBytes));
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: hba1c-bench-graphs result|values N [--size W H] [--steps K] [--png PREFIX]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 3)
        return usage();
    const QString mode = arguments.at(1);
    bool ok = false;
    const int count = arguments.at(2).toInt(&ok);
    if (!ok || count < 0)
        return usage();
    int width = 1000;
    int height = 700;
    int steps = 9;
    QString png;
    for (int i = 3; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--size") && i + 2 < arguments.size()) {
            width = std::max(100, arguments.at(i + 1).toInt());
            height = std::max(100, arguments.at(i + 2).toInt());
            i += 2;
        } else if (arguments.at(i) == QLatin1String("--steps") && i + 1 < arguments.size()) {
            steps = std::max(1, arguments.at(i + 1).toInt());
            ++i;
        } else if (arguments.at(i) == QLatin1String("--png") && i + 1 < arguments.size()) {
            png = arguments.at(i + 1);
            ++i;
        } else {
            return usage();
        }
    }
    if (mode == QLatin1String("result"))
        return runResult(count, width, height, steps, png);
    if (mode == QLatin1String("values"))
        return runValues(count, width, height, steps, png);
    return usage();
}
