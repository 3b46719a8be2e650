#pragma once

#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class GraphSubWindow;
class ResultSubWindow;
struct GraphPage;

// Writes page to fileName as one A4 SVG page (upright or turned as the page asks), the document
// titled with the page's title. The file is written through a temporary file and renamed into
// place, so a failure leaves no half-written file; on failure returns false and sets error to the
// reason.
bool writeGraphPageSvg(const QString &fileName, const GraphPage &page, QString *error = nullptr);

// Writes both graphs of a selection graph window to fileName as one A4 SVG page: the result graph
// in the upper half, the value graph in the lower half, each as it is on screen, the document
// titled with title.
bool writeGraphsSvg(const QString &fileName, const QString &title, ResultSubWindow *result,
                    GraphSubWindow *values, QString *error = nullptr);

// The A4 page as the printer support reports it in points: the paper's size, and the printable
// area inside the default margins, rounded (the SVG's view box) and exact (the drawing area).
struct SvgPageGeometry
{
    QSize paperSize;
    QRect viewBox;
    QRectF paper;
    QRectF page;
};
SvgPageGeometry svgPageGeometry(QPageLayout::Orientation orientation = QPageLayout::Portrait);

// title as XML character data: markup characters escaped and characters that XML cannot hold
// at all dropped, because the SVG generator writes its title as it stands.
QString svgTitleText(const QString &title);
