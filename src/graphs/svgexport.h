#pragma once

#include <QString>

class GraphSubWindow;
class ResultSubWindow;

// Writes both graphs of a graph window to fileName as one A4 SVG page: the result graph in the
// upper half, the value graph in the lower half, the document titled with title. The file is
// written through a temporary file and renamed into place, so a failure leaves no half-written
// file; on failure returns false and sets error to the reason. Both widgets are repainted afterwards.
bool writeGraphsSvg(const QString &fileName, const QString &title, ResultSubWindow *result,
                    GraphSubWindow *values, QString *error = nullptr);
