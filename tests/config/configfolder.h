#pragma once

#include "cconfig.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// The settings store reads and writes config.ini in the working folder, so every test gets a
// temporary folder of its own: no test sees another's file, nor the one of whoever runs them.

const QByteArray kDefaultFile = "[Method]\nConvergence = 0\nVariance = 0\n\n\n"
                                "[Result]\nMedian = 1\n\n\n"
                                "[Variable]\nSkip = 3\n\n\n"
                                "[Info]\nShow = 1\n";

const QString kFile = QStringLiteral("config.ini");

inline void writeConfig(const QByteArray &content)
{
    QFile file(kFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
}

inline QByteArray readConfig()
{
    QFile file(kFile);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

class ConfigFolder
{
public:
    // From init(), so that a folder that cannot be made fails the test about to run.
    void enter()
    {
        m_previousDir = QDir::currentPath();
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
        CConfig::resetInstance();
        CConfig::setWritable(true);
    }

    void leave()
    {
        CConfig::resetInstance();
        QDir::setCurrent(m_previousDir);
        m_dir.reset();
    }

    QString path() const { return m_dir->path(); }

private:
    QScopedPointer<QTemporaryDir> m_dir;
    QString m_previousDir;
};
