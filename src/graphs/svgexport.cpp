#include "svgexport.h"

#include "graphpage.h"
#include "graphsubwindow.h"
#include "resultsubwindow.h"
#include "textsafety.h"

#include <QCoreApplication>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

SvgPageGeometry svgPageGeometry(QPageLayout::Orientation orientation)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(orientation);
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

bool writeGraphPageSvg(const QString &fileName, const GraphPage &page, QString *error)
{
    if (page.isNull())
        return fail(error, QCoreApplication::translate("SvgExport", "The graph window holds no graphs to export."));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());

    const SvgPageGeometry geometry = svgPageGeometry(page.orientation);
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setTitle(svgTitleText(page.title));
    // Sizes are in points, 72 to the inch, so that the page is A4 on paper too.
    generator.setResolution(72);
    generator.setSize(geometry.paperSize);
    generator.setViewBox(geometry.viewBox);

    QPainter painter;
    if (!painter.begin(&generator)) {
        file.cancelWriting();
        return fail(error, QCoreApplication::translate("SvgExport", "The SVG file could not be started."));
    }
    const double marginX = (geometry.paper.width() - geometry.page.width()) * 0.5;
    const double marginY = (geometry.paper.height() - geometry.page.height()) * 0.5;
    page.paint(&painter, QRectF(marginX, marginY, geometry.page.width(), geometry.page.height()));
    painter.end();

    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

bool writeGraphsSvg(const QString &fileName, const QString &title, ResultSubWindow *result,
                    GraphSubWindow *values, QString *error)
{
    return writeGraphPageSvg(fileName, selectionPage(title, result, values), error);
}
