#include "agreementwindow.h"

#include "agreementgraphs.h"
#include "agreementpictures.h"
#include "svgexport.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cmath>

using namespace agreement;
using AgreementTables::Numbers;
using AgreementTables::Table;

namespace {

// Changes that come in a burst (marks typed one after another) are computed once.
constexpr int kSettleMilliseconds = 150;

// Takes its data from input alone and touches no widget, which lets startComputing run it on a
// worker thread.
MethodAgreement compute(const AgreementInput &input)
{
    return computeAgreement(input.records, input.scores, input.medianCenter, {}, input.options);
}

QTableWidget *makeTable()
{
    auto *table = new QTableWidget;
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for the rows, taken from the font, is what lets fitRows multiply instead of
    // measuring each row.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->setWordWrap(false);
    return table;
}

// Holds rows rows whole, no more: the table does not take space the picture could use, and no
// row hides under a scroll bar.
void fitRows(QTableWidget *table, int rows)
{
    // The horizontal scroll bar is counted even while it is hidden, so its appearance covers no
    // row. With a header of 24, 4 rows of 20, a frame of 1 and a scroll bar of 14 this gives 24 +
    // 80 + 2 + 14 = 120.
    const int height = table->horizontalHeader()->sizeHint().height() + rows * table->verticalHeader()->defaultSectionSize()
        + 2 * table->frameWidth() + table->horizontalScrollBar()->sizeHint().height();
    table->setMinimumHeight(height);
    table->setMaximumHeight(height);
}

// Can be called again on a filled table: existing cells are reused and only their text, alignment
// and row data change. Anything else set on a cell, such as the tooltips of showSelected, survives
// a refill and has to be renewed by whoever set it.
void fill(QTableWidget *table, const Table &content)
{
    table->setColumnCount(content.header.size());
    table->setRowCount(content.rows.size());
    table->setHorizontalHeaderLabels(content.header);
    for (int r = 0; r < content.rows.size(); ++r) {
        for (int c = 0; c < content.header.size(); ++c) {
            QTableWidgetItem *cell = table->item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                table->setItem(r, c, cell);
            }
            // value() gives an empty text when a row is shorter than the header, so a short row
            // ends in blank cells.
            cell->setText(content.rows.at(r).value(c));
            const bool numeric = c < content.numeric.size() && content.numeric.at(c);
            cell->setTextAlignment(Qt::Alignment(numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        // The first cell remembers which item the row stands for. In the ranking a row number says
        // only the place, so the selection handler reads the combination from here.
        if (r < content.rowItems.size())
            table->item(r, 0)->setData(Qt::UserRole, content.rowItems.at(r));
    }
}

QStringList combinationToolTips(const MethodAgreement &result)
{
    QStringList tooltips;
    // Row by row, the order in which AgreementHeatmap looks its texts up: with nine combinations,
    // row 2 and column 3 is text 2 * 9 + 3 = 21. Swapping the loops would show each pair's text on
    // its mirror cell.
    for (int row = 0; row < kCombinationCount; ++row)
        for (int column = 0; column < kCombinationCount; ++column)
            tooltips.append(AgreementTables::combinationToolTip(result, row, column));
    return tooltips;
}

QStringList measureToolTips(const MethodAgreement &result)
{
    QStringList tooltips;
    for (int row = 0; row < kMeasures; ++row)
        for (int column = 0; column < kMeasures; ++column)
            tooltips.append(AgreementTables::measureToolTip(result, row, column));
    return tooltips;
}

// A free function has no translation context of its own, so it borrows that of AgreementWindow.
QString noMarksHint()
{
    return AgreementWindow::tr(
        "The ideal marks are compared here once patients are marked: right-click a patient in the patients list.");
}

} // namespace

AgreementWindow::AgreementWindow(AgreementInput input, QWidget *parent)
    : QWidget(parent), current(std::move(input))
{
    // The first computation runs right here and blocks until done, because the tabs built below
    // take their first contents from result.
    result = compute(current);

    captionLabel = new QLabel;
    captionLabel->setWordWrap(true);
    captionLabel->setContentsMargins(4, 2, 4, 2);
    tabWidget = new QTabWidget;
    // The tabs must be added in the order of the CombinationsTab, IdealTab and MeasuresTab
    // constants: currentGraph, currentPageTable and tableText compare the tab index with them.
    tabWidget->addTab(makeCombinationsTab(), tr("Combinations"));
    tabWidget->addTab(makeIdealTab(), tr("Ideal marks"));
    tabWidget->addTab(makeMeasuresTab(), tr("Measures"));
    copyButton = new QPushButton(tr("Copy"));
    copyButton->setToolTip(tr("Copy the table of this tab, tab-separated, to paste into a spreadsheet"));
    connect(copyButton, &QPushButton::clicked, this, [this] { copyTable(tabWidget->currentIndex()); });
    tabWidget->setCornerWidget(copyButton, Qt::TopRightCorner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(captionLabel);
    layout->addWidget(tabWidget, 1);

    // Single shot, and started again by each setInput: changes at 0, 100 and 200 ms lead to one
    // computation, at 350 ms.
    settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(kSettleMilliseconds);
    connect(settle, &QTimer::timeout, this, &AgreementWindow::startComputing);
    watcher = new QFutureWatcher<MethodAgreement>(this);
    connect(watcher, &QFutureWatcher<MethodAgreement>::finished, this, &AgreementWindow::computed);

    // Comes last because it fills widgets of all three tabs and asks isUpdating, which uses both
    // settle and watcher.
    showResult();
}

// Cuts the finished signal, so that computed() is not called on a window being destroyed.
// Destroying a QFutureWatcher neither cancels nor waits, so a running computation may outlast the
// window.
AgreementWindow::~AgreementWindow()
{
    // The computation holds copies of its data; its result has nowhere to go.
    watcher->disconnect(this);
}

QWidget *AgreementWindow::makeCombinationsTab()
{
    combinationsGraph = new AgreementHeatmap(AgreementPictures::combinationsHeatmap(result), combinationToolTips(result));
    return combinationsGraph;
}

QWidget *AgreementWindow::makeIdealTab()
{
    // The ranking comes first and whole; what does not fit below it in a small window scrolls, so
    // that nothing is squeezed over anything else.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    noMarksLabel = new QLabel(tr("No patient has an ideal quadrant: right-click a patient in the patients list "
                                 "and choose the quadrant the patient ideally belongs in."));
    noMarksLabel->setWordWrap(true);
    layout->addWidget(noMarksLabel);

    idealTable = makeTable();
    fill(idealTable, AgreementTables::idealRanking(result, Numbers::Shown));
    fitRows(idealTable, kCombinationCount);
    idealTable->setToolTip(tr("Kappa with its large-sample 95% interval and the bootstrap's; the weighted kappa "
                              "gives half credit to quadrants that share a letter. Choose a row for its "
                              "confusion matrix, quadrants and tests."));
    layout->addWidget(idealTable);

    idealGraph = new AgreementIdealGraph(result, noMarksHint());
    idealGraph->setMinimumHeight(300);
    layout->addWidget(idealGraph, 1);
    // Connected after the first fill, before the label and the two tables below exist;
    // showSelected needs them, so no row may be selected until this method has created them. The
    // row is -1 when the table has no current cell.
    connect(idealTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && idealTable->item(row, 0))
            showSelected(idealTable->item(row, 0)->data(Qt::UserRole).toInt());
    });

    selectedLabel = new QLabel;
    selectedLabel->setWordWrap(true);
    layout->addWidget(selectedLabel);
    quadrantTable = makeTable();
    quadrantTable->setSelectionMode(QAbstractItemView::NoSelection);
    // One row per quadrant; the tests table below has room for two.
    fitRows(quadrantTable, 4);
    layout->addWidget(quadrantTable);
    testsTable = makeTable();
    testsTable->setSelectionMode(QAbstractItemView::NoSelection);
    fitRows(testsTable, 2);
    layout->addWidget(testsTable);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of content, whose layout must already be set at this point
    // for it to be shown.
    scroll->setWidget(content);
    return scroll;
}

QWidget *AgreementWindow::makeMeasuresTab()
{
    measuresGraph = new AgreementHeatmap(AgreementPictures::measuresHeatmap(result), measureToolTips(result));
    // Raises the minimum of 300 set by the heatmap itself; inside the scroll area a small window
    // then scrolls rather than squeezing the cells.
    measuresGraph->setMinimumHeight(380);

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(measuresGraph, 1);
    auto *tableTitle = new QLabel(tr("Each measure against the ideal marks on its own axis (B below the median, "
                                     "W at or above it):"));
    tableTitle->setWordWrap(true);
    layout->addWidget(tableTitle);
    measureTable = makeTable();
    fitRows(measureTable, kProgramMeasures);
    layout->addWidget(measureTable);

    // The heatmap first; the table below it scrolls into sight in a small window.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// Brings every tab in line with result while keeping the user's chosen combination, even if its
// rank has changed. Needs the three tabs, the timer and the watcher to exist.
void AgreementWindow::showResult()
{
    const QString marked = tr("%1 of %2 patients marked").arg(QLocale().toString(result.markedPatients),
                                                             QLocale().toString(result.patients));
    // Both texts go into one arg call, so a workbook name that itself contains %2 is left as it
    // is.
    QString caption = current.workbook.isEmpty() ? marked : tr("%1: %2").arg(current.workbook, marked);
    caption += tr("; judged against the median centre. %1.").arg(AgreementTables::bootstrapNote(result));
    if (isUpdating())
        caption += QLatin1Char(' ') + tr("Updating\u2026");
    // Replacing the whole text also removes the "Updating" note that setInput appended.
    captionLabel->setText(caption);

    combinationsGraph->setHeatmap(AgreementPictures::combinationsHeatmap(result), combinationToolTips(result));
    measuresGraph->setHeatmap(AgreementPictures::measuresHeatmap(result), measureToolTips(result));
    fill(measureTable, AgreementTables::measureIdeal(result, Numbers::Shown));

    noMarksLabel->setVisible(result.markedPatients == 0);
    const int selected = idealGraph->selectedCombination();
    idealGraph->setAgreement(result);
    const Table ranking = AgreementTables::idealRanking(result, Numbers::Shown);
    {
        // Refilling moves the current row; the selection stays on its combination.
        const QSignalBlocker blocker(idealTable);
        fill(idealTable, ranking);
        // Looks up where the combination stands now: if 5 has moved to third place, indexOf gives
        // 2 and that row is selected. A combination missing from the ranking gives -1, and the
        // first row is taken.
        const int row = ranking.rowItems.indexOf(selected);
        idealTable->selectRow(row < 0 ? 0 : row);
    }
    // Called directly because the blocker held back the row change, and because the figures are
    // new even when the combination is the same.
    showSelected(selected);
}

void AgreementWindow::showSelected(int combination)
{
    // The number may come from a table cell and indexes result.ideal below, so one out of range
    // changes nothing.
    if (combination < 0 || combination >= kCombinationCount)
        return;
    idealGraph->setSelectedCombination(combination);
    selectedLabel->setText(tr("%1 against the ideal marks, per quadrant (Wilson 95% intervals), and the tests "
                              "of symmetry and marginal homogeneity of its confusion matrix:")
                               .arg(AgreementTables::combinationNames().value(combination)));
    fill(quadrantTable, AgreementTables::quadrantAccuracy(result, combination, Numbers::Shown));
    fill(testsTable, AgreementTables::symmetryTests(result, combination, Numbers::Shown));
    // The counts behind each share, where the cell has no room for them.
    const IdealAgreement &ideal = result.ideal[std::size_t(combination)];
    for (int q = 0; q < 4 && q < quadrantTable->rowCount(); ++q) {
        const QuadrantAccuracy &a = ideal.quadrants[std::size_t(q)];
        // The order must match the table's columns, since share s goes to column 1 + s: ppv, at 2,
        // lands in column 3. The tooltips are set after fill, which has created the cells by then,
        // and overwrite those of the combination shown before.
        const Proportion *shares[] = {&a.sensitivity, &a.specificity, &a.ppv, &a.npv};
        for (int s = 0; s < 4; ++s) {
            if (QTableWidgetItem *cell = quadrantTable->item(q, 1 + s))
                cell->setToolTip(tr("%1 of %2").arg(QLocale().toString(shares[s]->count),
                                                     QLocale().toString(shares[s]->total)));
        }
    }
}

int AgreementWindow::selectedCombination() const { return idealGraph->selectedCombination(); }

// True through all the stages of an update: waiting for the input to settle, computing, or holding
// newer input for another run.
bool AgreementWindow::isUpdating() const { return settle->isActive() || watcher->isRunning() || pending; }

// Stores the input at once but leaves result and the pictures as they are until a computation of
// this input, or of a later one, is finished.
void AgreementWindow::setInput(AgreementInput input)
{
    current = std::move(input);
    // Marks the running computation as out of date, so that computed() drops its outcome. The
    // timer alone would not tell, as it may have run out by the time that computation ends.
    if (watcher->isRunning())
        pending = true;
    settle->start();
    const QString updating = tr("Updating\u2026");
    // In a burst of changes the note is appended only the first time.
    if (!captionLabel->text().endsWith(updating))
        captionLabel->setText(captionLabel->text() + QLatin1Char(' ') + updating);
}

void AgreementWindow::startComputing()
{
    // Only one computation runs at a time. If the input settles during a run, the request is left
    // in pending and computed() picks it up.
    if (watcher->isRunning()) {
        pending = true;
        return;
    }
    pending = false;
    // The lambda captures a copy, because setInput may replace current on the window's thread
    // while the worker is still reading.
    const AgreementInput input = current;
    watcher->setFuture(QtConcurrent::run([input] { return compute(input); }));
}

void AgreementWindow::computed()
{
    // Say a run is going when new input arrives at 200 ms, so the timer ends at 350. If the run
    // finishes at 300, the timer is still active and will start the next one. If it finishes at
    // 400, the timer has already fired and only left pending set, so the next run has to start
    // here.
    if (pending || settle->isActive()) {
        // Newer data came in while this ran: its figures are already out of date.
        if (!settle->isActive())
            startComputing();
        return;
    }
    result = watcher->result();
    showResult();
    // Sent after showResult, so a listener finds the new figures already in place.
    emit updated();
}

AgreementGraph *AgreementWindow::currentGraph() const
{
    switch (tabWidget->currentIndex()) {
    case CombinationsTab:
        return combinationsGraph;
    case IdealTab:
        return idealGraph;
    case MeasuresTab:
        return measuresGraph;
    default:
        return nullptr;
    }
}

// The table printed below the picture, with numbers as the window shows them; tableText asks for
// the exact ones instead.
Table AgreementWindow::currentPageTable() const
{
    switch (tabWidget->currentIndex()) {
    case CombinationsTab:
        return AgreementTables::combinationPairs(result, Numbers::Shown);
    case IdealTab:
        return AgreementTables::idealRanking(result, Numbers::Shown);
    case MeasuresTab:
        return AgreementTables::measureIdeal(result, Numbers::Shown);
    default:
        return {};
    }
}

QString AgreementWindow::tableText(int tab) const
{
    const QString gap(QLatin1Char('\n'));
    switch (tab) {
    case CombinationsTab:
        return AgreementTables::tabSeparated(AgreementTables::combinationPairs(result, Numbers::Exact));
    case IdealTab:
        return AgreementTables::tabSeparated(AgreementTables::idealRanking(result, Numbers::Exact)) + gap
            + AgreementTables::tabSeparated(AgreementTables::quadrantAccuracy(result, -1, Numbers::Exact)) + gap
            + AgreementTables::tabSeparated(AgreementTables::symmetryTests(result, -1, Numbers::Exact));
    case MeasuresTab: {
        QString text = AgreementTables::tabSeparated(AgreementTables::measureIdeal(result, Numbers::Exact)) + gap;
        const QStringList names = AgreementTables::measureNames();
        const QChar tabCharacter(QLatin1Char('\t'));
        // The label fills the corner above the row names, so the heading and each row have
        // kMeasures + 1 cells and line up in a spreadsheet.
        text += (QStringList{tr("Spearman's rho")} + names).join(tabCharacter) + QLatin1Char('\n');
        for (int a = 0; a < kMeasures; ++a) {
            QStringList cells{names.at(a)};
            for (int b = 0; b < kMeasures; ++b)
                cells.append(AgreementTables::number(result.measurePair(a, b).rho, Numbers::Exact));
            text += cells.join(tabCharacter) + QLatin1Char('\n');
        }
        return text + gap + AgreementTables::tabSeparated(AgreementTables::measurePairs(result, Numbers::Exact));
    }
    default:
        return QString();
    }
}

void AgreementWindow::copyTable(int tab)
{
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(tableText(tab));
}

void drawAgreementPage(QPainter *painter, AgreementWindow *window, const QRectF &area)
{
    AgreementGraph *graph = window ? window->currentGraph() : nullptr;
    if (!graph)
        return;
    painter->save();
    painter->translate(area.topLeft());
    const double pageWidth = area.width();
    const double pageHeight = area.height();
    // The figures below the picture take what they need; the picture the rest, as tall as a square
    // heatmap needs at most.
    QFont small = graph->font();
    small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.8));
    painter->setFont(small);
    const AgreementTables::Table table = window->currentPageTable();
    const double note = QFontMetricsF(small, painter->device()).height() + 4;
    const double figures = AgreementPictures::tableHeight(painter, table, pageWidth) + note + 8;
    const bool ideal = window->tabs()->currentIndex() == AgreementWindow::IdealTab;
    const double pictureHeight =
        std::max(pageHeight * 0.3, std::min(pageHeight - figures, ideal ? pageHeight * 0.45 : pageWidth * 0.9));
    painter->save();
    painter->setFont(graph->font());
    graph->drawGraph(painter, pageWidth, pictureHeight);
    painter->restore();
    const QRectF below(0, pictureHeight + 8, pageWidth, pageHeight - pictureHeight - 8);
    painter->drawText(QRectF(below.left(), below.top(), below.width(), note), Qt::AlignLeft | Qt::AlignVCenter,
                      AgreementTables::bootstrapNote(window->agreement()));
    AgreementPictures::drawTable(painter, table, below.adjusted(0, note, 0, 0));
    painter->restore();
}

// Writes the current tab as an SVG page. QSaveFile puts the file in place only at commit, so a
// failure before that leaves an existing file untouched. The reason for a failure goes to error,
// which may be null.
bool writeAgreementSvg(const QString &fileName, AgreementWindow *window, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    AgreementGraph *graph = window ? window->currentGraph() : nullptr;
    if (!graph)
        return fail(AgreementWindow::tr("The method agreement window holds no picture to export."));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());

    const SvgPageGeometry geometry = svgPageGeometry();
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setTitle(svgTitleText(AgreementWindow::tr("Method agreement: %1")
                                        .arg(window->tabs()->tabText(window->tabs()->currentIndex()))));
    // At 72 dots per inch one point is one unit of the drawing, so font sizes in points keep their
    // proportion to the page.
    generator.setResolution(72);
    generator.setSize(geometry.paperSize);
    generator.setViewBox(geometry.viewBox);

    const double pageWidth = geometry.page.width();
    const double pageHeight = geometry.page.height();
    QPainter painter;
    if (!painter.begin(&generator)) {
        file.cancelWriting();
        return fail(AgreementWindow::tr("The SVG file could not be started."));
    }
    // Centres the page on the paper: 842 of paper and 782 of page leave 30 on each side.
    painter.translate((geometry.paper.width() - pageWidth) * 0.5, (geometry.paper.height() - pageHeight) * 0.5);
    drawAgreementPage(&painter, window, QRectF(0, 0, pageWidth, pageHeight));
    // The generator writes the document to its device when painting ends, so this must come before
    // commit.
    painter.end();
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
