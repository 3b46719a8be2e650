/*
 * Writes the two graphs of a selection window onto one SVG page. writeGraphsSvg takes the A4
 * measures from svgPageGeometry, points a generator at a QSaveFile, draws the result graph above
 * the value graph and commits. An existing file under that name is replaced only when the commit
 * succeeds.
 */
#include "svgexport.h"

#include "textsafety.h"
#include "graphsubwindow.h"
#include "resultsubwindow.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

// Returns false so that an error path can set the reason and leave in one statement; error may be
// null.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

SvgPageGeometry svgPageGeometry()
{
    // The printer serves only for its page measures; nothing is painted on it.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    SvgPageGeometry geometry;
    geometry.paper = printer.paperRect(QPrinter::Point);
    geometry.page = printer.pageRect(QPrinter::Point);
    geometry.paperSize = geometry.paper.toRect().size();
    geometry.viewBox = geometry.page.toRect();
    return geometry;
}

QString svgTitleText(const QString &title)
{
    return xmlSafeText(title).toHtmlEscaped();
}

bool writeGraphsSvg(const QString &fileName, const QString &title, ResultSubWindow *result,
                    GraphSubWindow *values, QString *error)
{
    if (!result || !values)
        return fail(error, QCoreApplication::translate("SvgExport", "The graph window holds no graphs to export."));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());

    const SvgPageGeometry geometry = svgPageGeometry();
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setTitle(svgTitleText(title));
    // Sizes are in points, 72 to the inch, so that the page is A4 on paper too.
    generator.setResolution(72);
    generator.setSize(geometry.paperSize);
    generator.setViewBox(geometry.viewBox);

    const double pageWidth = geometry.page.width();
    const double pageHeight = geometry.page.height();
    // Splits the unprintable part evenly: paper 595 wide with a page of 555 leaves 20 on each
    // side.
    const double marginX = (geometry.paper.width() - pageWidth) * 0.5;
    const double marginY = (geometry.paper.height() - pageHeight) * 0.5;

    QPainter painter;
    if (!painter.begin(&generator)) {
        file.cancelWriting();
        return fail(error, QCoreApplication::translate("SvgExport", "The SVG file could not be started."));
    }
    painter.translate(marginX, marginY);
    result->drawGraph(&painter, pageWidth, pageHeight * 0.5);
    // Translations add up, so the origin now lies half a page below the top margin.
    painter.translate(0, pageHeight * 0.5);
    values->drawGraph(&painter, pageWidth, pageHeight * 0.5);
    // Must come before the commit, because the generator writes its document out when the painter
    // ends.
    painter.end();

    // The drawing left the graphs' scales and paths sized for the page.
    result->update();
    values->update();

    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}
