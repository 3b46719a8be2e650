/*
 * Exports a value graph and a result graph to an SVG file and checks the page by parsing the file
 * back. A typical test calls writeGraphsSvg with a path in a temporary folder, feeds the bytes
 * through readAll to readSvg, and compares the texts, paths, shapes and root attributes of the
 * resulting SvgDrawing with positions computed from svgPageGeometry. The folder and the two small
 * windows are shared fixtures that init rebuilds before each test function and each data row, so a
 * test may zoom, resize or write files without affecting the next. Other tests cover refused
 * exports, the windows' look after an export, and large data sets.
 */
#include "graphsubwindow.h"
#include "resultsubwindow.h"
#include "svgdrawing.h"
#include "svgexport.h"

#include <QtTest>

namespace {

PatientRecord record(const QString &id, const QVector<double> &values)
{
    PatientRecord r;
    r.id = id;
    r.values = values;
    return r;
}

// Fills all three entries of each score with the same number, so the plotted value does not depend
// on which entry the window picks.
PatientScores scores(const QString &id, double convergence, double variability)
{
    PatientScores s;
    s.id = id;
    s.convergence = {{convergence, convergence, convergence}};
    s.variability = {{variability, variability, variability}};
    return s;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives the same empty result as an empty one; neither has a root element,
    // so neither can pass as well-formed XML.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Length of an SVG size such as "209.903mm", in points.
double points(const QString &length)
{
    // 25.4 mm make an inch and 72 points make an inch, so "209.903mm" becomes 209.903 / 25.4 * 72,
    // about 595.0006. A length without the mm suffix is taken to be in points already.
    if (length.endsWith(QLatin1String("mm")))
        return length.chopped(2).toDouble() / 25.4 * 72;
    return length.toDouble();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, except init, which runs before
// each test, and title_data, which supplies the rows for title.
class TestSvgExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pageGeometry();
    void writesOneA4Page();
    void title_data();
    void title();
    void unwritableFolderLeavesNoFile();
    void failedExportKeepsTheOldFile();
    void missingGraphs();
    void screenUnchangedAfterExport();
    void resultGraphAsShown();
    void densePopulation();
    void manySeriesComplete();

public:
    // Expected texts such as "50.0 %" contain a decimal point, so the default locale is fixed
    // here, before init builds any window, rather than taken from the machine running the tests.
    TestSvgExport() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

private:
    // Members are destroyed in reverse order, so the windows go before the temporary folder, which
    // is removed from disk with its contents. The export functions only get raw pointers;
    // ownership stays here.
    QScopedPointer<QTemporaryDir> dir;
    QScopedPointer<GraphSubWindow> values;
    QScopedPointer<ResultSubWindow> result;
};

void TestSvgExport::init()
{
    dir.reset(new QTemporaryDir);
    // A failure here ends init early, and Qt Test then skips the test function instead of running
    // it without a folder.
    QVERIFY(dir->isValid());
    values.reset(new GraphSubWindow(QStringLiteral("Graph 1"),
                                    {record("A", {50, 60, 70}), record("B", {40, 45})}));
    // The last two arguments act as the limits for variability (4.5) and convergence (2). A with 1
    // and 4 lies below both, B with 3 and 5 above both, so they fall into diagonally opposite
    // quadrants and the other two stay empty.
    result.reset(new ResultSubWindow({scores("A", 1, 4), scores("B", 3, 5)}, 0, 0, 4.5, 2));
}

void TestSvgExport::pageGeometry()
{
    const SvgPageGeometry geometry = svgPageGeometry();
    QCOMPARE(geometry.paperSize, QSize(595, 842));
    QCOMPARE(geometry.paper.topLeft(), QPointF(0, 0));
    // The printable area lies inside the paper, with equal margins on opposite sides.
    QVERIFY(geometry.paper.contains(geometry.page));
    // contains() also accepts a rectangle equal to the paper, so this is what proves that there is
    // a margin at all.
    QVERIFY(geometry.page.width() < geometry.paper.width());
    QCOMPARE(geometry.viewBox, geometry.page.toRect());
    // Twice the left margin plus the page width gives the paper width only if the right margin is
    // equally wide.
    QCOMPARE(geometry.page.left() * 2 + geometry.page.width(), geometry.paper.width());
}

void TestSvgExport::writesOneA4Page()
{
    const QString path = dir->filePath(QStringLiteral("graph.svg"));
    QString error;
    QVERIFY2(writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), values.data(), &error),
             qPrintable(error));
    const SvgDrawing drawing = readSvg(readAll(path));
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QVERIFY(drawing.nonFiniteCoordinates().isEmpty());

    // The size is written in millimetres with limited decimals, so converting back gives a value
    // close to 595, not exactly 595; hence the tolerance.
    QVERIFY(qAbs(points(drawing.root.value(QLatin1String("width")).toString()) - 595) < 0.01);
    QVERIFY(qAbs(points(drawing.root.value(QLatin1String("height")).toString()) - 842) < 0.01);
    const SvgPageGeometry geometry = svgPageGeometry();
    const QRect box = geometry.viewBox;
    QCOMPARE(drawing.root.value(QLatin1String("viewBox")).toString(),
             QStringLiteral("%1 %2 %3 %4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()));
    QCOMPARE(drawing.title, QStringLiteral("Graph 1"));

    // The result graph fills the upper half of the printable area, the value graph the lower.
    const double mx = (geometry.paper.width() - geometry.page.width()) * 0.5;
    // Half of the unprinted height is the top margin, which holds because the printable area is
    // centred on the paper. The lower graph starts a further half page height down.
    const double my = (geometry.paper.height() - geometry.page.height()) * 0.5;
    const double half = geometry.page.height() * 0.5;
    const double w = geometry.page.width();
    // Each graph is drawn in its own coordinates from (0, 0), and only this translation puts it in
    // its half of the page. The transform therefore tells which graph a text belongs to, and it is
    // compared as text, number formatting included.
    const QString upper = QStringLiteral("matrix(1,0,0,1,%1,%2)").arg(mx).arg(my);
    const QString lower = QStringLiteral("matrix(1,0,0,1,%1,%2)").arg(mx).arg(my + half);

    // value(0) returns a default SvgText when nothing matches, so a missing label fails the
    // comparisons below instead of reading past the end of the list.
    const SvgText quadrant = drawing.textsNamed(QStringLiteral("W/W")).value(0);
    QCOMPARE(quadrant.transform, upper);
    // The label is centred on the right half and the upper half of the graph, at three quarters of
    // the width and one quarter of the height, truncated to whole units.
    QCOMPARE(quadrant.x, int(3 * w / 4));
    QCOMPARE(quadrant.y, int(half / 4));
    const SvgText method = drawing.textsNamed(QStringLiteral("Convergence: Median difference")).value(0);
    QCOMPARE(method.transform, upper);
    QCOMPARE(method.y, int(half - 2));

    const SvgText unit = drawing.textsNamed(QStringLiteral("mmol/mol")).value(0);
    QCOMPARE(unit.transform, lower);
    QCOMPARE(QPoint(unit.x, unit.y), QPoint(10, 25));
    const SvgText x = drawing.textsNamed(QStringLiteral("x")).value(0);
    QCOMPARE(x.transform, lower);
    QCOMPARE(QPoint(x.x, x.y), QPoint(int(w - 25), int(half - 120 + 10)));
    // One curve of width 2 for each of the two records, and one circle for each of the two
    // patients in the result graph.
    QCOMPARE(drawing.pathsOfWidth(QStringLiteral("2")).size(), 2);
    QCOMPARE(drawing.shapesOf(QStringLiteral("circle")).size(), 2);
}

void TestSvgExport::title_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << QStringLiteral("Graph 3") << QStringLiteral("Graph 3");
    QTest::newRow("markup characters and quotes")
        << QStringLiteral("A<B & \"C\" 'D' >") << QStringLiteral("A<B & \"C\" 'D' >");
    // Unescaped, this name would close the title element early and add a script element; it has to
    // come back as plain characters.
    QTest::newRow("markup of the user's choosing stays text")
        << QStringLiteral("</title><script>alert(1)</script>")
        << QStringLiteral("</title><script>alert(1)</script>");
    // XML 1.0 allows tab but not the bell character (code 7), even as an escape, so the tab stays
    // and the bell disappears without a replacement.
    QTest::newRow("characters XML cannot hold are dropped")
        << QStringLiteral("tab\tbell") + QChar(7) + QStringLiteral("end")
        << QStringLiteral("tab\tbellend");
    QTest::newRow("non-Latin letters") << QStringLiteral("Graf č. 2 — ž") << QStringLiteral("Graf č. 2 — ž");
    // A title made only of white space must survive, neither trimmed nor treated as missing.
    QTest::newRow("single space") << QStringLiteral(" ") << QStringLiteral(" ");
}

void TestSvgExport::title()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    const QString path = dir->filePath(QStringLiteral("title.svg"));
    QString error;
    QVERIFY2(writeGraphsSvg(path, name, result.data(), values.data(), &error), qPrintable(error));
    const SvgDrawing drawing = readSvg(readAll(path));
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QCOMPARE(drawing.title, title);
    // The name belongs in the title element only; no part of it may turn up as drawn text.
    QVERIFY(drawing.textsNamed(QStringLiteral("alert(1)")).isEmpty());
}

void TestSvgExport::unwritableFolderLeavesNoFile()
{
    const QString path = dir->filePath(QStringLiteral("missing/graph.svg"));
    QString error;
    QVERIFY(!writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), values.data(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
    // The folder must stay completely empty: no temporary file left behind, and the missing
    // subfolder not created either.
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestSvgExport::failedExportKeepsTheOldFile()
{
    // A file name that is a folder cannot be replaced; whatever is there stays.
    const QString path = dir->filePath(QStringLiteral("graph.svg"));
    // The folder takes the very name the export wants to write to, and the file put inside keeps
    // it from being empty.
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("graph.svg")));
    {
        QFile kept(dir->filePath(QStringLiteral("graph.svg/keep.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        QVERIFY(kept.write("kept") == 4);
    }
    QString error;
    QVERIFY(!writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), values.data(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(path).isDir());
    // The exact list also rules out a temporary file left beside the target by the failed attempt.
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"graph.svg"});

    // A successful export replaces an existing file completely.
    const QString existing = dir->filePath(QStringLiteral("old.svg"));
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Any of these bytes surviving past the end of the new drawing would be text after the
        // root element, which XML forbids, so the wellFormed check below would catch a file
        // overwritten without being cut. The inner scope closes the file before the export starts.
        file.write(QByteArray(200000, 'x'));
    }
    QVERIFY2(writeGraphsSvg(existing, QStringLiteral("new"), result.data(), values.data(), &error),
             qPrintable(error));
    const SvgDrawing drawing = readSvg(readAll(existing));
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QCOMPARE(drawing.title, QStringLiteral("new"));
}

void TestSvgExport::missingGraphs()
{
    const QString path = dir->filePath(QStringLiteral("none.svg"));
    QString error;
    QVERIFY(!writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), nullptr, &error));
    QVERIFY(!error.isEmpty());
    // The error argument is left out here, so a refusal must also work for a caller that does not
    // ask for the message.
    QVERIFY(!writeGraphsSvg(path, QStringLiteral("Graph 1"), nullptr, values.data()));
    QVERIFY(!QFile::exists(path));
}

void TestSvgExport::screenUnchangedAfterExport()
{
    // A fixed size makes the two grabs comparable pixel by pixel. The export draws the same
    // windows at page size, so any size or view state it left behind would show in the second
    // grab.
    values->resize(760, 430);
    result->resize(760, 430);
    const QImage valuesBefore = values->grab().toImage();
    const QImage resultBefore = result->grab().toImage();
    QString error;
    QVERIFY2(writeGraphsSvg(dir->filePath(QStringLiteral("screen.svg")), QStringLiteral("Graph 1"),
                            result.data(), values.data(), &error),
             qPrintable(error));
    QCOMPARE(values->grab().toImage(), valuesBefore);
    QCOMPARE(result->grab().toImage(), resultBefore);
}

void TestSvgExport::resultGraphAsShown()
{
    const SvgPageGeometry geometry = svgPageGeometry();
    const double w = geometry.page.width();
    const double half = geometry.page.height() * 0.5;
    const QString path = dir->filePath(QStringLiteral("shown.svg"));
    QString error;

    // The counts under the quadrant labels and the caption go onto the page.
    QVERIFY2(writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), values.data(), &error),
             qPrintable(error));
    const SvgDrawing full = readSvg(readAll(path));
    // The counts stand 22 units below the quadrant labels. With one patient of two in a quadrant
    // the share is 50.0 %; the upper right and lower left hold one each, and the upper left,
    // checked below, holds none.
    QVERIFY(full.hasText(QStringLiteral("1 · 50.0 %"), int(3 * w / 4), int(half / 4 + 22)));
    QVERIFY(full.hasText(QStringLiteral("1 · 50.0 %"), int(w / 4), int(3 * half / 4 + 22)));
    QVERIFY(full.hasText(QStringLiteral("0 · 0.0 %"), int(w / 4), int(half / 4 + 22)));
    QCOMPARE(full.textsNamed(QStringLiteral("Left out for want of a value: 0")).size(), 1);
    // "A" in the result graph and in the value graph's legend.
    QCOMPARE(full.textsNamed(QStringLiteral("A")).size(), 2);

    // A zoomed view is exported as it is shown, and so is the choice of IDs.
    result->resize(760, 430);
    result->zoomAt(QPointF(200, 300), 2.5);
    result->setShowIds(false);
    QVERIFY2(writeGraphsSvg(path, QStringLiteral("Graph 1"), result.data(), values.data(), &error),
             qPrintable(error));
    const SvgDrawing zoomed = readSvg(readAll(path));
    QVERIFY2(zoomed.wellFormed, qPrintable(zoomed.parseError));
    QVERIFY(zoomed.nonFiniteCoordinates().isEmpty());
    // With the IDs hidden, the one "A" and one "B" left are the legend entries of the value graph.
    QCOMPARE(zoomed.textsNamed(QStringLiteral("A")).size(), 1);
    QCOMPARE(zoomed.textsNamed(QStringLiteral("B")).size(), 1);
    // Paints the zoomed graph without the page around it, at the size it has on the page, as the
    // reference for the exported texts.
    const SvgDrawing direct = paintSvg([&](QPainter *painter) { result->drawGraph(painter, w, half); },
                                       QSize(int(w), int(half)));
    QStringList onPage;
    // Keeps the texts of the upper graph only. Their x and y do not include the page offset, which
    // sits in the transform, so they can be compared directly with the reference. The "text@x,y"
    // form has to match what describeTexts produces.
    for (const SvgText &t : zoomed.texts)
        if (t.transform == QStringLiteral("matrix(1,0,0,1,%1,%2)")
                               .arg((geometry.paper.width() - w) * 0.5)
                               .arg((geometry.paper.height() - geometry.page.height()) * 0.5))
            onPage << QStringLiteral("%1@%2,%3").arg(t.text).arg(t.x).arg(t.y);
    QCOMPARE(onPage.join(QLatin1String("; ")), describeTexts(direct));
    // Shows that the zoom really changes the texts; otherwise the comparison above would pass even
    // if the export ignored the view. resetView changes the window, so this must come after the
    // zoomed drawings have been captured.
    QVERIFY(describeTexts(direct) != describeTexts(paintSvg(
                [&](QPainter *painter) {
                    result->resetView();
                    result->drawGraph(painter, w, half);
                },
                QSize(int(w), int(half)))));
}

void TestSvgExport::densePopulation()
{
    QVector<PatientScores> many;
    // A grid of 50 convergence values (0 to 4.9) by 40 variability values (0 to 7.8). The limits
    // 2.5 and 4 split it into 25 by 20 points per quadrant, that is 500 of 2000 or 25.0 %. This
    // only works out if a value equal to its limit counts with the higher ones.
    for (int i = 0; i < 2000; ++i)
        many.append(scores(QStringLiteral("P%1").arg(i), (i % 50) * 0.1, (i / 50) * 0.2));
    ResultSubWindow dense(many, 0, 0, 4, 2.5);
    const QString path = dir->filePath(QStringLiteral("dense.svg"));
    QString error;
    QVERIFY2(writeGraphsSvg(path, QStringLiteral("Graph 1"), &dense, values.data(), &error),
             qPrintable(error));
    const SvgDrawing drawing = readSvg(readAll(path));
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    // The points as one image of their density, the IDs that fit as text, the counts.
    const QList<SvgShape> images = drawing.shapesOf(QStringLiteral("image"));
    QCOMPARE(images.size(), 1);
    QString href;
    for (const QXmlStreamAttribute &a : images.first().attributes)
        if (a.name() == QLatin1String("href"))
            href = a.value().toString();
    QVERIFY(href.startsWith(QLatin1String("data:image/png;base64,")));
    // The prefix checked above is 22 characters long; the rest is the PNG in base64.
    const QImage density = QImage::fromData(QByteArray::fromBase64(href.mid(22).toLatin1()), "PNG");
    QVERIFY(!density.isNull());
    // At least three pixels per page unit, less one for rounding, so that the image stays sharp in
    // print.
    QVERIFY(density.width() >= 3 * svgPageGeometry().page.width() - 1);
    QCOMPARE(drawing.shapesOf(QStringLiteral("circle")).size(), 0);
    QVERIFY(!drawing.textsNamed(QStringLiteral("P0")).isEmpty());
    QCOMPARE(drawing.textsNamed(QStringLiteral("500 · 25.0 %")).size(), 4);
}

void TestSvgExport::manySeriesComplete()
{
    // Above the count drawn without antialiasing on the screen, the page still holds every
    // series and every legend entry.
    QVector<PatientRecord> records;
    for (int i = 0; i < 600; ++i)
        records.append(record(QStringLiteral("R%1").arg(i), {40.0 + i % 30, 50, 60.0 - i % 20}));
    GraphSubWindow many(QStringLiteral("Graph 2"), records);
    const QString path = dir->filePath(QStringLiteral("many.svg"));
    QString error;
    QVERIFY2(writeGraphsSvg(path, QStringLiteral("Graph 2"), result.data(), &many, &error),
             qPrintable(error));
    const SvgDrawing drawing = readSvg(readAll(path));
    QVERIFY2(drawing.wellFormed, qPrintable(drawing.parseError));
    QCOMPARE(drawing.pathsOfWidth(QStringLiteral("2")).size(), 600);
    int legend = 0;
    // The IDs in the result graph are A and B, so texts starting with R are counted as legend
    // entries of the value graph.
    for (const SvgText &t : drawing.texts)
        legend += t.text.startsWith(QLatin1Char('R')) ? 1 : 0;
    QCOMPARE(legend, 600);
}

// Supplies main() with the application object that the windows need before they can be created.
// The moc file has to be included because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(TestSvgExport)
#include "tst_svgexport.moc"
