#pragma once

#include <QWidget>

class QComboBox;

// Beside "Filter IDs": the verdict (quadrant) and the ideal mark the patients shown must have.
// The choices carry the values that CPatientsFilter::setVerdict and setMark take.
class FilterChoices : public QWidget
{
    Q_OBJECT
public:
    explicit FilterChoices(QWidget *parent = nullptr);

    QComboBox *verdictBox = nullptr;
    QComboBox *markBox = nullptr;

    int verdict() const;
    int mark() const;

signals:
    void verdictChosen(int quadrant);
    void markChosen(int mark);
};
