/*
 * Shows the stored settings as a form and writes them back when the user confirms. The constructor
 * fills the controls from CConfig and okButtonClicked reads them back into it; Cancel only closes
 * the dialog, so nothing edited reaches the store. The index of a combo box entry is itself the
 * number kept in config.ini, which ties the order of the entries to the meaning of existing files.
 * The time axis stays locked until setDatesKnown(true) says that the data carry dates.
 */
#include "settingsdialog.h"

#include "cconfig.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A method number the combo box does not list keeps the first entry selected rather than
// leaving the box empty, which Ok would then save as -1.
void selectMethod(QComboBox *comboBox, quint64 method)
{
    // The comparison is unsigned and comes before the cast, so a huge number cannot turn into a
    // valid or negative index. With three entries 0 to 2 pass, while 3, or the 2^63 that toCount
    // gives for an infinity, leaves the box as it was.
    if (method < static_cast<quint64>(comboBox->count()))
        comboBox->setCurrentIndex(static_cast<int>(method));
}

}

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Settings"));
    const CConfig *config = CConfig::instance();

    auto *methodGroup = new QGroupBox(tr("Method"));
    auto *methodLayout = new QVBoxLayout(methodGroup);
    auto *convergenceRow = new QHBoxLayout;
    convergenceRow->setAlignment(Qt::AlignLeft);
    convergenceComboBox = new QComboBox;
    // The position is the stored number: 0, 1, 2. Moving an entry would change what existing files
    // select, and a fourth one needs the maximum of 2 in kRangeChecks raised, or the next load
    // resets it to 0.
    convergenceComboBox->addItems(
        {tr("Median difference"), tr("Linear least squares"), tr("C*e^(k*x)")});
    selectMethod(convergenceComboBox, config->convergenceMethod());
    convergenceRow->addWidget(new QLabel(tr("Convergence")));
    convergenceRow->addWidget(convergenceComboBox);
    methodLayout->addLayout(convergenceRow);
    auto *variabilityRow = new QHBoxLayout;
    variabilityRow->setAlignment(Qt::AlignLeft);
    variabilityComboBox = new QComboBox;
    variabilityComboBox->addItems({tr("Standard deviation"),
                                   tr("Difference standard deviation offset"),
                                   tr("Interquartile range")});
    selectMethod(variabilityComboBox, config->varianceMethod());
    variabilityRow->addWidget(new QLabel(tr("Variability")));
    variabilityRow->addWidget(variabilityComboBox);
    methodLayout->addLayout(variabilityRow);

    // The information-panel flag is not offered to the user; the box only carries the stored
    // state through to Ok. It belongs to the dialog so that it is freed with it, and stays
    // explicitly hidden, outside the layout.
    auto *showInfoGroup = new QGroupBox(tr("Show information"), this);
    auto *showInfoLayout = new QHBoxLayout(showInfoGroup);
    showInfoCheckBox = new QCheckBox(tr("Show info (above right table)"));
    showInfoCheckBox->setChecked(false);
    if (config->showInfo() == 1)
        showInfoCheckBox->setChecked(true);
    showInfoLayout->addWidget(showInfoCheckBox);
    showInfoGroup->hide();

    okButton = new QPushButton(tr("Ok"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setAlignment(Qt::AlignRight);
    buttonRow->addWidget(okButton);
    buttonRow->addWidget(cancelButton);

    auto *centerGroup = new QGroupBox(tr("Center method"));
    auto *centerLayout = new QHBoxLayout(centerGroup);
    averageCheckBox = new QCheckBox(tr("Average"));
    medianCheckBox = new QCheckBox(tr("Median"));
    centerLayout->addWidget(averageCheckBox);
    centerLayout->addWidget(medianCheckBox);
    const bool median = config->useMedian() == 1;
    medianCheckBox->setChecked(median);
    averageCheckBox->setChecked(!median);
    // Check boxes are independent by default; the exclusive group keeps one of the two checked,
    // which is why okButtonClicked needs to read only the median box.
    auto *centerButtons = new QButtonGroup(this);
    centerButtons->setExclusive(true);
    centerButtons->addButton(averageCheckBox);
    centerButtons->addButton(medianCheckBox);

    auto *offsetGroup = new QGroupBox(tr("Offset"));
    auto *offsetLayout = new QHBoxLayout(offsetGroup);
    offsetSpinBox = new QSpinBox;
    offsetSpinBox->setRange(0, 99);
    // The minimum is taken in 64 bits before the cast to int. A Skip of -1 in the file wraps to
    // 2^64 - 1 and shows as 99, whereas casting first would give -1.
    offsetSpinBox->setValue(static_cast<int>(qMin<quint64>(config->offsetCount(), 99)));
    offsetLayout->addWidget(new QLabel(tr("Offset count")));
    offsetLayout->addWidget(offsetSpinBox);

    auto *timeGroup = new QGroupBox(tr("Time axis"));
    auto *timeLayout = new QVBoxLayout(timeGroup);
    timeAxisComboBox = new QComboBox;
    timeAxisComboBox->addItems({tr("Visit number (as defined)"), tr("Years since the first visit")});
    timeAxisComboBox->setAccessibleName(tr("Time axis"));
    timeAxisComboBox->setToolTip(
        tr("What the convergence measures count time in: per visit, or per year on the visit dates "
           "(slope and exponent per year, median of the rates per year). The variability measures "
           "do not depend on it."));
    selectMethod(timeAxisComboBox, config->timeAxis());
    timeLayout->addWidget(timeAxisComboBox);
    timeAxisNote = new QLabel(tr("Only for data with visit dates: import a laboratory export (File > Import laboratory export...)."));
    timeAxisNote->setWordWrap(true);
    timeLayout->addWidget(timeAxisNote);
    // Has to wait until both widgets exist and the layout has given the note its parent: a label
    // without a parent would open as a window of its own when made visible.
    setDatesKnown(false);

    auto *includeGroup = new QGroupBox(tr("Include"));
    auto *includeLayout = new QHBoxLayout(includeGroup);
    minVisitsSpinBox = new QSpinBox;
    minVisitsSpinBox->setRange(0, 99);
    minVisitsSpinBox->setValue(static_cast<int>(qMin<quint64>(config->minimumVisits(), 99)));
    // Stands in place of the number at the lowest value, 0, the count that excludes nobody.
    minVisitsSpinBox->setSpecialValueText(tr("every patient"));
    const QString minVisitsTip =
        tr("A patient with fewer HbA1c values is not classified: no verdict, no quadrant, and no "
           "part in the centres or the method agreement. Its results are still shown.");
    minVisitsSpinBox->setToolTip(minVisitsTip);
    auto *minVisitsLabel = new QLabel(tr("Minimum visits"));
    minVisitsLabel->setToolTip(minVisitsTip);
    minVisitsLabel->setBuddy(minVisitsSpinBox);
    includeLayout->addWidget(minVisitsLabel);
    includeLayout->addWidget(minVisitsSpinBox);

    auto *dialogLayout = new QVBoxLayout(this);
    dialogLayout->addWidget(methodGroup);
    dialogLayout->addWidget(centerGroup);
    dialogLayout->addWidget(offsetGroup);
    dialogLayout->addWidget(timeGroup);
    dialogLayout->addWidget(includeGroup);
    dialogLayout->addLayout(buttonRow);
    // Keeps the dialog at its size hint, so it grows and shrinks when setDatesKnown shows or hides
    // the note.
    dialogLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab through the controls top to bottom, as they stand on the screen.
    setTabOrder(convergenceComboBox, variabilityComboBox);
    // Each call places its second widget right after its first, so the pairs must link up; a
    // control added in the middle needs a call on either side.
    setTabOrder(variabilityComboBox, averageCheckBox);
    setTabOrder(averageCheckBox, medianCheckBox);
    setTabOrder(medianCheckBox, offsetSpinBox);
    setTabOrder(offsetSpinBox, timeAxisComboBox);
    setTabOrder(timeAxisComboBox, minVisitsSpinBox);
    setTabOrder(minVisitsSpinBox, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &SettingsDialog::okButtonClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A disabled combo box keeps its index, so Ok finds it equal to the stored axis and writes
// nothing.
void SettingsDialog::setDatesKnown(bool known)
{
    timeAxisComboBox->setEnabled(known);
    timeAxisNote->setVisible(!known);
}

void SettingsDialog::okButtonClicked()
{
    CConfig *config = CConfig::instance();
    // Set first, so that the save of saveValues writes it with the others.
    config->setMinimumVisits(minVisitsSpinBox->value());
    // All five parameters are qint32, so a swapped pair would still compile; the order is
    // convergence, variance, median, offset, show.
    config->saveValues(convergenceComboBox->currentIndex(),
                       variabilityComboBox->currentIndex(),
                       medianCheckBox->isChecked() ? 1 : 0,
                       offsetSpinBox->value(),
                       showInfoCheckBox->isChecked() ? 1 : 0);
    // Written only when changed, so that a file whose user never chose an axis keeps its layout.
    if (quint64(timeAxisComboBox->currentIndex()) != config->timeAxis())
        config->saveTimeAxis(timeAxisComboBox->currentIndex());
    done(QDialog::Accepted);
}
