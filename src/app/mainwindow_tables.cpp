// The two tables as the user orders and narrows them: sorting by their headers, the method
// results table following the patients table, the marks and visit dates shown.
#include "mainwindow.h"

#include "patientsfilter.h"
#include "patientsmodel.h"
#include "resultscolumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QTableView>

namespace {

constexpr int kSidePanelWidth = 275;

// Each click on the same header steps through ascending, descending and the workbook's order;
// a click on another header starts ascending there.
bool nextSort(int clicked, int *current, Qt::SortOrder *order)
{
    if (clicked != *current) {
        *current = clicked;
        *order = Qt::AscendingOrder;
    } else if (*order == Qt::AscendingOrder) {
        *order = Qt::DescendingOrder;
    } else {
        *current = -1;
        *order = Qt::AscendingOrder;
    }
    return *current >= 0;
}

} // namespace

void MainWindow::createTableSorting()
{
    QHeaderView *columns = patientsView->horizontalHeader();
    // The columns share a narrow panel: a title longer than its column goes on two lines.
    columns->setDefaultAlignment(Qt::Alignment(QFlag(int(Qt::AlignCenter) | int(Qt::TextWordWrap))));
    columns->setTextElideMode(Qt::ElideNone);
    columns->setMinimumHeight(2 * QFontMetrics(columns->font()).lineSpacing()
                              + 2 * columns->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, columns));
    columns->setSectionsClickable(true);
    columns->setSortIndicatorShown(true);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setToolTip(tr("Click a column's title to sort by it; click again to reverse the "
                           "order, a third time for the workbook's order."));
    connect(columns, &QHeaderView::sectionClicked, this, &MainWindow::patientsSortClicked);
    // Whatever installs a patients model (a workbook, an import), the columns fit it.
    connect(columns, &QHeaderView::sectionCountChanged, this, [this] { fitPatientsColumns(); });

    // A row's sort indicator would take the place of its text: the sorted method shows an arrow
    // beside its name instead.
    QHeaderView *methods = resultsView->verticalHeader();
    methods->setSectionsClickable(true);
    methods->setToolTip(tr("Click a method to sort the patients by its result; click again to "
                           "reverse the order, a third time for the workbook's order."));
    connect(methods, &QHeaderView::sectionClicked, this, &MainWindow::methodSortClicked);
    // The method results table's titles are the IDs: a click on one sorts by ID, as the ID
    // column of the patients table does.
    QHeaderView *ids = resultsView->horizontalHeader();
    ids->setToolTip(tr("Click an ID to sort the patients by ID; click again to reverse the order, "
                       "a third time for the workbook's order."));
    connect(ids, &QHeaderView::sectionClicked, this,
            [this] { patientsSortClicked(CPatientsModel::IdColumn); });

    resultsColumns = new CResultsColumns(this);
    const auto follow = [this] { followPatientsTable(); };
    connect(patientsFilter, &QAbstractItemModel::layoutChanged, this, follow);
    connect(patientsFilter, &QAbstractItemModel::modelReset, this, follow);
    connect(patientsFilter, &QAbstractItemModel::rowsInserted, this, follow);
    connect(patientsFilter, &QAbstractItemModel::rowsRemoved, this, follow);
}

void MainWindow::patientsSortClicked(int column)
{
    methodSortRow = -1;
    const bool sorted = nextSort(column, &patientsSortColumn, &sortOrder);
    // The header turned its indicator already; it shows what was chosen here instead.
    patientsView->horizontalHeader()->setSortIndicator(patientsSortColumn, sortOrder);
    resultsColumns->setRowMark(-1, QVariant());
    patientsFilter->sort(sorted ? patientsSortColumn : -1, sortOrder);
    fitPatientsColumns();
}

void MainWindow::methodSortClicked(int row)
{
    patientsSortColumn = -1;
    const bool sorted = nextSort(row, &methodSortRow, &sortOrder);
    const QStyle::StandardPixmap arrow =
        sortOrder == Qt::AscendingOrder ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown;
    resultsColumns->setRowMark(methodSortRow, sorted ? QVariant(style()->standardIcon(arrow))
                                                     : QVariant());
    patientsView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    fitPatientsColumns();
    if (sorted)
        patientsFilter->sortByMethod(methodSortRow, sortOrder);
    else
        patientsFilter->sort(-1);
}

void MainWindow::followPatientsTable()
{
    if (resultsColumns->sourceModel())
        resultsColumns->setColumns(patientsFilter->shownRows());
}

void MainWindow::marksChanged(int first, int last)
{
    if (!patientsModel)
        return;
    patientsModel->refreshMarks(first, last);
    if (patientsFilter->mark() != CPatientsFilter::AllMarks
        || (patientsSortColumn == CPatientsModel::IdealColumn))
        patientsFilter->refresh();
}

void MainWindow::fitPatientsColumns()
{
    // The ID takes what the panel leaves; the other columns are as wide as their longest word
    // (their titles wrap) or their widest value, the sorted one with its sort indicator. The panel
    // grows by the visit columns when there are dates.
    QHeaderView *header = patientsView->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int room = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
        + metrics.averageCharWidth();
    const int indicator = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const QAbstractItemModel *model = patientsView->model();
    int width = kSidePanelWidth;
    for (int column = CPatientsModel::VerdictColumn; model && column < header->count(); ++column) {
        const bool date = column >= CPatientsModel::FirstVisitColumn;
        int needed = metrics.horizontalAdvance(date ? QStringLiteral("0000-00-00")
                                                    : CPatientsModel::quadrantLetters(1));
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        for (const QString &word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            needed = qMax(needed, metrics.horizontalAdvance(word));
        if (date)
            width += needed + room;
        // The sorted column makes room for its sort indicator beside the title.
        if (column == patientsSortColumn)
            needed += indicator;
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        header->resizeSection(column, needed + room);
    }
    if (width > kSidePanelWidth)
        width += indicator;
    if (model)
        header->setSectionResizeMode(CPatientsModel::IdColumn, QHeaderView::Stretch);
    QWidget *sidePanel = patientsView->parentWidget();
    const int grown = width - sidePanel->width();
    sidePanel->setFixedWidth(width);
    // The graph area keeps its width where the screen has room: a new graph window still fits.
    if (grown != 0 && isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        int newWidth = this->width() + grown;
        if (const QScreen *screen = this->screen())
            newWidth = qMin(newWidth, screen->availableGeometry().width());
        resize(qMax(newWidth, minimumSizeHint().width()), height());
    }
}
