// The methods and centre the settings choose: their names, and the centre a result graph uses.
#include "methodchoice.h"

#include "cconfig.h"

#include <QCoreApplication>

// Turns the method numbers of the settings into labels and into the centre that a result graph is
// drawn against. methodIndex takes every number above 1 as 2, and the name functions do the same
// in their default branch, so a number such as 7 is labelled and looked up as the last method
// alike. graphCentres reads the settings at each call.
std::size_t methodIndex(quint64 method)
{
    return method < 2 ? static_cast<std::size_t>(method) : 2;
}

QString convergenceMethodName(quint64 method)
{
    switch (method) {
    case 0:
        return QCoreApplication::translate("MainWindow", "Median difference");
    case 1:
        return QCoreApplication::translate("MainWindow", "Linear least squares");
    default:
        return QCoreApplication::translate("MainWindow", "C*e^(k*x)");
    }
}

QString convergenceMethodName(quint64 method, bool perYear)
{
    const QString name = convergenceMethodName(method);
    return perYear ? QCoreApplication::translate("MainWindow", "%1 per year").arg(name) : name;
}

QString variabilityMethodName(quint64 method)
{
    switch (method) {
    case 0:
        return QCoreApplication::translate("MainWindow", "Standard deviation");
    case 1:
        return QCoreApplication::translate("MainWindow", "Difference standard deviation offset");
    default:
        return QCoreApplication::translate("MainWindow", "Interquartile range");
    }
}

// Only 1 means the median, the same test as in graphCentres, so label and centre agree.
QString centerMethodName(quint64 useMedian)
{
    return useMedian == 1 ? QCoreApplication::translate("MainWindow", "Median")
                          : QCoreApplication::translate("MainWindow", "Average");
}

GraphCentres graphCentres(const PatientScores &medianCenter, const PatientScores &averageCenter)
{
    const CConfig *config = CConfig::instance();
    const PatientScores &centre = config->useMedian() == 1 ? medianCenter : averageCenter;
    const std::size_t convergence = methodIndex(config->convergenceMethod());
    const std::size_t variability = methodIndex(config->varianceMethod());
    // The values follow the member order of GraphCentres. All four are double, so a swapped pair
    // would still compile.
    return {double(convergence), double(variability), centre.convergence[convergence],
            centre.variability[variability]};
}
