#pragma once

#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class QToolButton;

// Beside "Filter IDs": the verdict (quadrant) and the ideal mark the patients shown must have, as
// two buttons that each open a list of choices. A button reads "Verdict" or "Ideal" while it lets
// every patient through, and names its choice otherwise. The choices carry the values that
// CPatientsFilter::setVerdict and setMark take.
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
    void showChoice(QToolButton *button, QActionGroup *group, const QString &title);

    QActionGroup *verdicts = nullptr;
    QActionGroup *marks = nullptr;
};
