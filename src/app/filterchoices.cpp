/*
 * Offers two buttons with drop-down lists of exclusive choices and reports each pick by signal.
 * The constructor lists the labels and values, makeButton turns each list into a menu with an
 * action group, and the checked action of that group is the only record of the choice. After a
 * pick the button's look is refreshed first, and the signal then carries the value read back from
 * the group. An entry with the value 0 is checked at the start and counts as not narrowing.
 */
#include "filterchoices.h"

#include "patientsfilter.h"
#include "patientsmodel.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

// The value of the checked entry of group.
int chosen(const QActionGroup *group)
{
    const QAction *checked = group->checkedAction();
    // With nothing checked the answer is 0, the same as for an entry that does not narrow.
    return checked ? checked->data().toInt() : 0;
}

} // namespace

FilterChoices::FilterChoices(QWidget *parent) : QWidget(parent)
{
    QList<QPair<QString, int>> verdictChoices{{tr("All verdicts"), 0}};
    // These values share one list with quadrants 1 to 4, added below, so they must differ from
    // those for a receiver to tell them apart.
    QList<QPair<QString, int>> markChoices{{tr("All marks"), int(CPatientsFilter::AllMarks)},
                                           {tr("Marked"), int(CPatientsFilter::AnyMark)},
                                           {tr("Not marked"), int(CPatientsFilter::NoMark)}};
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        const QString letters = CPatientsModel::quadrantLetters(quadrant);
        verdictChoices.append({tr("Verdict %1").arg(letters), quadrant});
        markChoices.append({tr("Ideal %1").arg(letters), quadrant});
    }

    // makeButton also sets the group members, so it must run before showChoice and the
    // connections, which use them.
    verdictButton = makeButton(tr("Verdict"), verdictChoices, &verdicts);
    markButton = makeButton(tr("Ideal"), markChoices, &marks);
    showChoice(verdictButton, verdicts);
    showChoice(markButton, marks);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(verdictButton);
    layout->addWidget(markButton);

    // The group's triggered signal comes from activating an entry, not from setChecked, so the
    // initial choice is not announced.
    connect(verdicts, &QActionGroup::triggered, this, [this] {
        showChoice(verdictButton, verdicts);
        emit verdictChosen(verdict());
    });
    connect(marks, &QActionGroup::triggered, this, [this] {
        showChoice(markButton, marks);
        emit markChosen(mark());
    });
}

QToolButton *FilterChoices::makeButton(const QString &title,
                                       const QList<QPair<QString, int>> &choices,
                                       QActionGroup **group)
{
    // Created without a parent; adding it to the layout in the constructor makes it a child of
    // this widget.
    auto *button = new QToolButton;
    button->setText(title);
    button->setAccessibleName(title);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Checked while it narrows the list, so that a narrowed list shows at a glance.
    button->setCheckable(true);
    // setMenu does not take ownership, so the button is made the parent; menu and group are
    // deleted with it.
    auto *menu = new QMenu(button);
    *group = new QActionGroup(button);
    for (const auto &choice : choices) {
        QAction *action = menu->addAction(choice.first);
        action->setCheckable(true);
        action->setData(choice.second);
        (*group)->addAction(action);
        // The group is exclusive by default, so a later pick unchecks this entry.
        if (choice.second == 0)
            action->setChecked(true);
    }
    button->setMenu(menu);
    return button;
}

void FilterChoices::showChoice(QToolButton *button, QActionGroup *group)
{
    const bool narrowing = chosen(group) != 0;
    const QString choice = group->checkedAction() ? group->checkedAction()->text() : QString();
    // Set from the group every time, so the pressed look follows the choice and not the clicks on
    // the button.
    button->setChecked(narrowing);
    button->setAccessibleDescription(choice);
    button->setToolTip(group == verdicts
                           ? tr("Shows only the patients whose verdict (method results) places "
                                "them in one quadrant. Now: %1.")
                                 .arg(choice)
                           : tr("Shows only the patients with one ideal quadrant mark, with any "
                                "mark or with none. Now: %1.")
                                 .arg(choice));
}

int FilterChoices::verdict() const { return chosen(verdicts); }
int FilterChoices::mark() const { return chosen(marks); }
