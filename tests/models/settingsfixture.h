/*
 * Moves the process into a temporary folder for as long as the object lives. A test checks
 * isValid() and then calls use(), which writes the settings and drops the CConfig instance, so
 * that old values do not linger. The working folder and that instance belong to the whole process,
 * so two fixtures must not overlap.
 */
#pragma once

#include "cconfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Gives each test its own working folder with a config.ini of its choosing, and a store that
// has loaded it.
class SettingsFixture
{
public:
    SettingsFixture()
        : m_previous(QDir::currentPath()), m_entered(m_dir.isValid() && QDir::setCurrent(m_dir.path()))
    {
    }
    ~SettingsFixture()
    {
        // Drops the settings of this test before the former folder is current again.
        CConfig::resetInstance();
        QDir::setCurrent(m_previous);
    }
    SettingsFixture(const SettingsFixture &) = delete;
    SettingsFixture &operator=(const SettingsFixture &) = delete;

    bool isValid() const { return m_entered; }

    bool use(int convergence, int variance, int median, int skip = 3)
    {
        QFile file("config.ini");
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QString("[Method]\nConvergence = %1\nVariance = %2\n\n\n[Result]\nMedian = %3\n\n\n"
                           "[Variable]\nSkip = %4\n\n\n[Info]\nShow = 1\n")
                       .arg(convergence)
                       .arg(variance)
                       .arg(median)
                       .arg(skip)
                       .toLatin1());
        file.close();
        CConfig::resetInstance();
        return true;
    }

private:
    // Declared before m_entered, whose initializer needs the folder to exist, and destroyed only
    // after the destructor body has left it.
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_entered;
};
