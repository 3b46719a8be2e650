#include "batch.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return batch::run(QCoreApplication::arguments().mid(1));
}
