#include "patient.h"

#include <QtTest>

#include <cmath>

// The shared types start out empty: no values, no ideal quadrant, no results.
class TestSmoke : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        PatientRecord record;
        QVERIFY(record.values.isEmpty());
        QCOMPARE(record.idealKvadrant, -1);
        PatientScores scores;
        for (double v : scores.convergence)
            QVERIFY(std::isnan(v));
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "tst_smoke.moc"
