#pragma once

#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

// Beside "Filter IDs": the verdict (quadrant) and the ideal mark the patients shown must have, as
// two buttons, "Verdict" and "Ideal", that each open a list of choices, the one in force checked.
// A button that narrows the list stays pressed, and its tooltip names its choice; the row keeps
// the room of the ID field. The choices carry the values that CPatientsFilter::setVerdict and
// setMark take.
class FilterChoices : public QWidget
{
    Q_OBJECT
public:
    explicit FilterChoices(QWidget *parent = nullptr);

    QToolButton *verdictButton = nullptr;
    QToolButton *markButton = nullptr;

    int verdict() const;
    int mark() const;

signals:
    void verdictChosen(int quadrant);
    void markChosen(int mark);

private:
    QToolButton *makeButton(const QString &title, const QList<QPair<QString, int>> &choices,
                            QActionGroup **group);
    void showChoice(QToolButton *button, QActionGroup *group);

    QActionGroup *verdicts = nullptr;
    QActionGroup *marks = nullptr;
};
