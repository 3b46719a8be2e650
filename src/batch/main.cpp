#include "batch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A report draws text and pictures into a PDF, which takes a graphical application; nothing else
// the command does needs one. --report anywhere before "--" asks for it.
bool reportAsked(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--report") == 0 || std::strncmp(argv[i], "--report=", 9) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // A graphical application takes its own options (-platform, -display, ...) out of the
    // arguments; the command reads them as they were given, whichever application runs.
    const std::vector<QByteArray> given(argv + 1, argv + argc);
    std::unique_ptr<QCoreApplication> app;
    if (reportAsked(argc, argv)) {
        // Drawn off screen: no display needed, none used.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QStringList arguments;
    for (const QByteArray &argument : given)
        arguments << QString::fromLocal8Bit(argument);
    return batch::run(arguments);
}
