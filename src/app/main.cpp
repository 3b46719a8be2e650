#include "mainwindow.h"

#include <QApplication>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // Looked up as czech_cs.qm in the working directory. Without it the texts stay English, so
    // the translator is installed either way.
    QTranslator translator;
    const bool loaded = translator.load(QStringLiteral("czech_cs"));
    Q_UNUSED(loaded)
    app.installTranslator(&translator);

    MainWindow window;
    window.show();
    return app.exec();
}
