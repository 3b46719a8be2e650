#pragma once

#include <QLineEdit>

// A one-line search field: Esc clears what it holds (and, when it is empty already, goes on to
// the window as usual).
class FilterField : public QLineEdit
{
    Q_OBJECT
public:
    explicit FilterField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
