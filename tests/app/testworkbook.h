#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <xlsxwriter.h>

// One row of an input workbook: a QString is a text cell, a number a numeric cell, an invalid
// QVariant leaves the cell empty.
using WorkbookRow = QVector<QVariant>;

// Writes a workbook with one worksheet; rows[0] is row 1. Built with libxlsxwriter directly, so
// the fixtures do not depend on the program's own writer. sheetName empty: Excel's "Sheet1". With
// a chart sheet, the workbook opens on a chart sheet "Chart1" of the first patient's values
// that comes before the worksheet.
inline bool writeTestWorkbook(const QString &fileName, const QVector<WorkbookRow> &rows,
                              const QString &sheetName = QString(), bool chartSheet = false)
{
    lxw_workbook *workbook = workbook_new(fileName.toUtf8().constData());
    if (!workbook)
        return false;
    lxw_chartsheet *charts = chartSheet ? workbook_add_chartsheet(workbook, "Chart1") : nullptr;
    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet *sheet =
        workbook_add_worksheet(workbook, sheetName.isEmpty() ? nullptr : name.constData());
    if (charts) {
        lxw_chart *chart = workbook_add_chart(workbook, LXW_CHART_LINE);
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        chart_series_set_values(series, sheet->name, 1, 1, 1, 2);
        chartsheet_set_chart(charts, chart);
        chartsheet_activate(charts);
    }
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &cell = rows[r][c];
            if (!cell.isValid())
                continue;
            if (cell.userType() == QMetaType::QString)
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       cell.toString().toUtf8().constData(), nullptr);
            else
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(),
                                       nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}
