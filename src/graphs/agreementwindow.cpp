#include "agreementwindow.h"

#include "agreementgraphs.h"
#include "svgexport.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace agreement;

namespace {

QStringList combinationNames()
{
    const QStringList convergence = {AgreementWindow::tr("Med. diff."), AgreementWindow::tr("Lin. LS"),
                                     AgreementWindow::tr("Exp. k")};
    const QStringList variability = {AgreementWindow::tr("SD"), AgreementWindow::tr("Diff. SD"),
                                     AgreementWindow::tr("IQR")};
    QStringList names;
    for (int c = 0; c < kCombinationCount; ++c)
        names.append(AgreementWindow::tr("%1 + %2").arg(convergence.at(c / 3), variability.at(c % 3)));
    return names;
}

QStringList measureNames()
{
    return {AgreementWindow::tr("Med. diff."), AgreementWindow::tr("Lin. LS"), AgreementWindow::tr("Exp. k"),
            AgreementWindow::tr("SD"),         AgreementWindow::tr("Diff. SD"), AgreementWindow::tr("IQR"),
            AgreementWindow::tr("Mean"),       AgreementWindow::tr("Sample SD"), AgreementWindow::tr("CV %"),
            AgreementWindow::tr("Adjusted SD"), AgreementWindow::tr("HVS %"),   AgreementWindow::tr("ARV")};
}

QString abbreviations()
{
    return AgreementWindow::tr("Med. diff.: median difference; Lin. LS: linear least squares; Exp. k: C*e^(k*x); "
                               "SD: standard deviation; Diff. SD: difference standard deviation offset; IQR: "
                               "interquartile range. Judged against the median of each measure.");
}

// For the screen: a few digits; an en dash where there is no number.
QString shown(double value, int decimals = 3)
{
    return std::isnan(value) ? QStringLiteral("\u2013") : QString::number(value, 'f', decimals);
}

QString interval(const KappaStatistics &k)
{
    if (std::isnan(k.low))
        return QStringLiteral("\u2013");
    return AgreementWindow::tr("%1 to %2").arg(shown(k.low), shown(k.high));
}

// For the clipboard: every digit that the double holds, with the decimal separator of the user's
// locale (a spreadsheet reads a pasted number by it) and no group separators, and an empty cell for
// no number, so that a spreadsheet reads numbers only.
QString exact(double value)
{
    if (std::isnan(value))
        return QString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

QStringList kappaCells(const KappaStatistics &k)
{
    return {QString::number(k.n), exact(k.agreement), exact(k.kappa), exact(k.standardError), exact(k.low),
            exact(k.high)};
}

QStringList kappaHeader()
{
    return {AgreementWindow::tr("n"),  AgreementWindow::tr("Agreement"), AgreementWindow::tr("Kappa"),
            AgreementWindow::tr("SE"), AgreementWindow::tr("95% low"),   AgreementWindow::tr("95% high")};
}

QString kappaToolTip(const QString &first, const QString &second, const KappaStatistics &k)
{
    return AgreementWindow::tr("%1 and %2\nn = %3\nAgreement p_o = %4\nKappa = %5, 95% interval %6")
        .arg(first, second)
        .arg(k.n)
        .arg(shown(k.agreement), shown(k.kappa), interval(k));
}

QTableWidgetItem *item(const QString &text, bool number = true)
{
    auto *cell = new QTableWidgetItem(text);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (number)
        cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

QTableWidget *makeTable(const QStringList &header, int rows)
{
    auto *table = new QTableWidget(rows, header.size());
    table->setHorizontalHeaderLabels(header);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

} // namespace

AgreementWindow::AgreementWindow(QVector<PatientRecord> records, QVector<PatientScores> scores,
                                 PatientScores medianCenter, QWidget *parent)
    : QWidget(parent), records(std::move(records)), scores(std::move(scores)), medianCenter(medianCenter)
{
    result = computeAgreement(this->records, this->scores, this->medianCenter);

    tabWidget = new QTabWidget;
    tabWidget->addTab(makeCombinationsTab(), tr("Combinations"));
    tabWidget->addTab(makeIdealTab(), tr("Ideal marks"));
    tabWidget->addTab(makeMeasuresTab(), tr("Measures"));
    copyButton = new QPushButton(tr("Copy"));
    copyButton->setToolTip(tr("Copy the table of this tab, tab-separated, to paste into a spreadsheet"));
    connect(copyButton, &QPushButton::clicked, this, [this] { copyTable(tabWidget->currentIndex()); });
    tabWidget->setCornerWidget(copyButton, Qt::TopRightCorner);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabWidget);
}

QWidget *AgreementWindow::makeCombinationsTab()
{
    const QStringList names = combinationNames();
    QVector<double> values;
    QStringList tooltips;
    for (int row = 0; row < kCombinationCount; ++row) {
        for (int column = 0; column < kCombinationCount; ++column) {
            const KappaStatistics &k = result.combinationPair(row, column);
            values.append(k.kappa);
            tooltips.append(kappaToolTip(names.at(row), names.at(column), k));
        }
    }
    combinationsGraph =
        new AgreementHeatmap(tr("Cohen's kappa between the combinations (patients: %1)").arg(result.patients), names,
                             values, tooltips, tr("Kappa"), abbreviations());
    return combinationsGraph;
}

QWidget *AgreementWindow::makeIdealTab()
{
    const QStringList names = combinationNames();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    noMarksLabel = new QLabel(tr("No patient has an ideal quadrant: right-click a patient in the patients list "
                                 "and choose the quadrant the patient ideally belongs in."));
    noMarksLabel->setWordWrap(true);
    layout->addWidget(noMarksLabel);
    if (result.markedPatients > 0)
        noMarksLabel->hide();

    // The standard error and the bounds as numbers are in the copy; the interval shows them here.
    idealTable = makeTable({tr("Rank"), tr("Combination"), tr("n"), tr("Agreement"), tr("Kappa"), tr("95% interval")},
                           kCombinationCount);
    const std::array<int, kCombinationCount> ranked = rankedByIdeal(result);
    for (int position = 0; position < kCombinationCount; ++position) {
        const int c = ranked[std::size_t(position)];
        const KappaStatistics &k = result.ideal[std::size_t(c)].statistics;
        idealTable->setItem(position, 0, item(QString::number(position + 1)));
        idealTable->setItem(position, 1, item(names.at(c), false));
        idealTable->setItem(position, 2, item(QString::number(k.n)));
        idealTable->setItem(position, 3, item(shown(k.agreement)));
        idealTable->setItem(position, 4, item(shown(k.kappa)));
        idealTable->setItem(position, 5, item(interval(k)));
        idealTable->item(position, 0)->setData(Qt::UserRole, c);
    }

    idealGraph = new AgreementIdealGraph(
        result, names,
        tr("The ideal marks are compared here once patients are marked: right-click a patient in the patients list."));
    connect(idealTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && idealTable->item(row, 0))
            idealGraph->setSelectedCombination(idealTable->item(row, 0)->data(Qt::UserRole).toInt());
    });
    idealTable->selectRow(0);

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(idealTable);
    splitter->addWidget(idealGraph);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    return content;
}

QWidget *AgreementWindow::makeMeasuresTab()
{
    const QStringList names = measureNames();
    QVector<double> values;
    QStringList tooltips;
    for (int row = 0; row < kMeasures; ++row) {
        for (int column = 0; column < kMeasures; ++column) {
            const RankCorrelation &r = result.measurePair(row, column);
            values.append(r.rho);
            tooltips.append(tr("%1 and %2\nn = %3\nSpearman's rho = %4")
                                .arg(names.at(row), names.at(column))
                                .arg(r.n)
                                .arg(shown(r.rho)));
        }
    }
    measuresGraph = new AgreementHeatmap(
        tr("Spearman's rank correlation between the measures"), names, values, tooltips, tr("Rho"),
        tr("CV: coefficient of variation; HVS: HbA1c variability score; ARV: average real variability. Each pair "
           "over the patients with a number for both."));

    measureTable = makeTable({tr("Measure"), tr("n"), tr("Agreement"), tr("Kappa"), tr("95% interval")},
                             kProgramMeasures);
    for (int m = 0; m < kProgramMeasures; ++m) {
        const KappaStatistics &k = result.measureIdeal[std::size_t(m)];
        measureTable->setItem(m, 0, item(names.at(m), false));
        measureTable->setItem(m, 1, item(QString::number(k.n)));
        measureTable->setItem(m, 2, item(shown(k.agreement)));
        measureTable->setItem(m, 3, item(shown(k.kappa)));
        measureTable->setItem(m, 4, item(interval(k)));
    }
    auto *tableBox = new QWidget;
    auto *tableLayout = new QVBoxLayout(tableBox);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    auto *tableTitle = new QLabel(tr("Each measure against the ideal marks on its own axis (B below the median, "
                                     "W at or above it):"));
    tableTitle->setWordWrap(true);
    tableLayout->addWidget(tableTitle);
    tableLayout->addWidget(measureTable);

    // The heatmap is square: the table goes beside it.
    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(measuresGraph);
    splitter->addWidget(tableBox);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    return splitter;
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

QString AgreementWindow::tableText(int tab) const
{
    const QChar tabCharacter(QLatin1Char('\t'));
    QStringList lines;
    const auto line = [&lines, tabCharacter](const QStringList &cells) { lines.append(cells.join(tabCharacter)); };
    switch (tab) {
    case CombinationsTab: {
        const QStringList names = combinationNames();
        line(QStringList{tr("First"), tr("Second")} + kappaHeader());
        for (int c1 = 0; c1 < kCombinationCount; ++c1)
            for (int c2 = c1 + 1; c2 < kCombinationCount; ++c2)
                line(QStringList{names.at(c1), names.at(c2)} + kappaCells(result.combinationPair(c1, c2)));
        break;
    }
    case IdealTab: {
        const QStringList names = combinationNames();
        line(QStringList{tr("Rank"), tr("Combination")} + kappaHeader());
        const std::array<int, kCombinationCount> ranked = rankedByIdeal(result);
        for (int position = 0; position < kCombinationCount; ++position) {
            const int c = ranked[std::size_t(position)];
            line(QStringList{QString::number(position + 1), names.at(c)}
                 + kappaCells(result.ideal[std::size_t(c)].statistics));
        }
        break;
    }
    case MeasuresTab: {
        const QStringList names = measureNames();
        line(QStringList{tr("Measure")} + kappaHeader());
        for (int m = 0; m < kProgramMeasures; ++m)
            line(QStringList{names.at(m)} + kappaCells(result.measureIdeal[std::size_t(m)]));
        lines.append(QString());
        line(QStringList{tr("Spearman's rho")} + names);
        for (int a = 0; a < kMeasures; ++a) {
            QStringList cells{names.at(a)};
            for (int b = 0; b < kMeasures; ++b)
                cells.append(exact(result.measurePair(a, b).rho));
            line(cells);
        }
        break;
    }
    default:
        break;
    }
    return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void AgreementWindow::copyTable(int tab)
{
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setText(tableText(tab));
}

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
    painter.setFont(graph->font());
    painter.translate((geometry.paper.width() - pageWidth) * 0.5, (geometry.paper.height() - pageHeight) * 0.5);
    // Square pictures: the page's width, and as tall as a heatmap needs, at most the page.
    graph->drawGraph(&painter, pageWidth, std::min(pageHeight, pageWidth * 0.9));
    painter.end();
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
