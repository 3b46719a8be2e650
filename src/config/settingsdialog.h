#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget *parent = nullptr);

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
    QSpinBox *minVisitsSpinBox = nullptr;
};
