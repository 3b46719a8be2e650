#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

#include <xlsxwriter.h>

// One row of an input workbook: a QString is a text cell, a number a numeric cell, an invalid
// QVariant leaves the cell empty.
using WorkbookRow = QVector<QVariant>;

// Writes a workbook with one sheet; rows[0] is row 1. Built with libxlsxwriter directly, so the
// fixtures do not depend on the program's own writer.
inline bool writeTestWorkbook(const QString &fileName, const QVector<WorkbookRow> &rows)
{
    lxw_workbook *workbook = workbook_new(fileName.toUtf8().constData());
    if (!workbook)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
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
