#include "mainwindow.h"

MainWindow::MainWindow()
{
    setWindowTitle(tr("Glycated Hemoglobin"));
}
