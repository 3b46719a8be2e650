#include "filterchoices.h"

#include "patientsfilter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

FilterChoices::FilterChoices(QWidget *parent) : QWidget(parent)
{
    const QString quadrants[] = {tr("Kvadrant 1 (W/W)"), tr("Kvadrant 2 (B/W)"),
                                 tr("Kvadrant 3 (B/B)"), tr("Kvadrant 4 (W/B)")};

    verdictBox = new QComboBox;
    verdictBox->addItem(tr("All"), 0);
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        verdictBox->addItem(quadrants[quadrant - 1], quadrant);
    verdictBox->setToolTip(tr("Shows only the patients whose verdict (method results) places "
                              "them in this quadrant."));

    markBox = new QComboBox;
    markBox->addItem(tr("All"), int(CPatientsFilter::AllMarks));
    markBox->addItem(tr("Marked"), int(CPatientsFilter::AnyMark));
    markBox->addItem(tr("Not marked"), int(CPatientsFilter::NoMark));
    for (int quadrant = 1; quadrant <= 4; ++quadrant)
        markBox->addItem(quadrants[quadrant - 1], quadrant);
    markBox->setToolTip(tr("Shows only the patients with this ideal quadrant mark."));

    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *verdictLabel = new QLabel(tr("&Verdict:"));
    verdictLabel->setBuddy(verdictBox);
    auto *markLabel = new QLabel(tr("I&deal:"));
    markLabel->setBuddy(markBox);
    layout->addRow(verdictLabel, verdictBox);
    layout->addRow(markLabel, markBox);

    connect(verdictBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit verdictChosen(verdict()); });
    connect(markBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { emit markChosen(mark()); });
}

int FilterChoices::verdict() const { return verdictBox->currentData().toInt(); }
int FilterChoices::mark() const { return markBox->currentData().toInt(); }
