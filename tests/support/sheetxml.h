#pragma once

// The XML of a worksheet and of a shared strings part, for the packages the tests write.

#include <QByteArray>
#include <QByteArrayList>

namespace sheetxml {

inline constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

inline QByteArray worksheet(const QByteArray &rows, const char *ns = kMain)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"") + ns
        + "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Each item is the inner XML of one <si>.
inline QByteArray sharedStrings(const QByteArrayList &items, const char *ns = kMain)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"") + ns + "\">";
    for (const QByteArray &item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

} // namespace sheetxml
