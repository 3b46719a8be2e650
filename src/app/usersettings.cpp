/*
 * Opens the default QSettings, or returns null without an organization name.
 */
#include "usersettings.h"

#include <QCoreApplication>
#include <QSettings>

std::unique_ptr<QSettings> userSettings()
{
    if (QCoreApplication::organizationName().isEmpty())
        return nullptr;
    return std::make_unique<QSettings>();
}
