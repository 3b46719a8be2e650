#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

    // The time axis can be chosen only for data that carry visit dates; without them (the default)
    // the choice stands greyed out with a note, and Ok keeps what is stored.
    void setDatesKnown(bool known);

public slots:
    void okButtonClicked();

public:
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QComboBox *convergenceComboBox = nullptr;
    QComboBox *variabilityComboBox = nullptr;
    QCheckBox *averageCheckBox = nullptr;
    QCheckBox *medianCheckBox = nullptr;
    QCheckBox *showInfoCheckBox = nullptr;
    QSpinBox *offsetSpinBox = nullptr;
    // Item index = the setting [Time] Axis: 0 visit number, 1 years since the first visit.
    QComboBox *timeAxisComboBox = nullptr;
    QLabel *timeAxisNote = nullptr;
    QSpinBox *minVisitsSpinBox = nullptr;
};
