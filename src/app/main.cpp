#include "mainwindow.h"
#include "translationfile.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

// Where the installation puts the translation, relative to the program's folder; the install
// rules define it from the install folders in use.
#ifndef HBA1C_TRANSLATIONS_DIR
#define HBA1C_TRANSLATIONS_DIR "../share/hba1c/translations"
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Names the user's own settings of the program (where the window was left), apart from
    // config.ini.
    QCoreApplication::setOrganizationName(QStringLiteral("hba1c"));

    // czech_cs in the working directory, else the installed one for a Czech system. Without
    // either the texts stay English, so the translator is installed either way.
    QTranslator translator;
    loadTranslation(&translator, QCoreApplication::applicationDirPath(),
                    QStringLiteral(HBA1C_TRANSLATIONS_DIR), QLocale::system().language());
    app.installTranslator(&translator);

    MainWindow window;
    window.show();

    // The application object has taken out the options that are Qt's own; the rest name
    // workbooks. They open once the event loop runs, so the window is on the screen first.
    const QStringList workbooks = QCoreApplication::arguments().mid(1);
    if (!workbooks.isEmpty())
        QTimer::singleShot(0, &window, [&window, workbooks] { window.openAtStart(workbooks); });
    return app.exec();
}
