/*
 * Checks the groups graph in two ways. Prepared cohorts are painted onto a recording device, and
 * the texts it caught are compared with those each row wants present or absent; then 5000 patients
 * are painted into a real image and its dark pixels are counted. The data rows fix both the
 * patients and the centre, so that the expected quadrant counts can be worked out by hand. A first
 * test makes sure that all this runs without a widgets application.
 */
#include "groupsgraph.h"
#include "recordingdevice.h"

#include <QGuiApplication>
#include <QImage>
#include <QtTest>

Q_DECLARE_METATYPE(PatientScores)
Q_DECLARE_METATYPE(QVector<PatientScores>)

namespace {

PatientScores patient(const QString &id, const MethodTriple &convergence, const MethodTriple &variability)
{
    PatientScores scores;
    scores.id = id;
    scores.convergence = convergence;
    scores.variability = variability;
    return scores;
}

} // namespace

// The groups graph drawn as the batch command draws it for a report: no window, only a painter.
class TestGroupsGraph : public QObject
{
    Q_OBJECT
private slots:
    // The expected texts, such as "33.3 %" and "0.3", are compared literally. A number formatted
    // through the default locale would otherwise follow the machine's settings and could come out
    // as "33,3".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void noWidgets();
    void picture_data();
    void picture();
    void intoAnImage();
};

void TestGroupsGraph::noWidgets()
{
    // A Gui application is all the drawing needs.
    QVERIFY(qobject_cast<QGuiApplication *>(QCoreApplication::instance()));
    // QTEST_MAIN creates a QApplication as soon as the test is built with Qt Widgets, so this
    // fails if that dependency creeps in. Asking by class name needs no widgets header.
    QVERIFY(!QCoreApplication::instance()->inherits("QApplication"));
}

void TestGroupsGraph::picture_data()
{
    QTest::addColumn<QVector<PatientScores>>("scores");
    QTest::addColumn<PatientScores>("centre");
    QTest::addColumn<int>("convergence");
    QTest::addColumn<int>("variability");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The middle value of each triple is 9 for everybody, so methods 0 and 2 give usable spreads.
    // With method 0 about the centre (2, 4.5), P1 at (1, 4) lies below in both values, while P2 at
    // (3, 5) and P3 at (2.5, 4.75) lie above: 1 of 3 is 33.3 %, 2 of 3 are 66.7 %.
    const QVector<PatientScores> cohort{patient("P1", {{1, 9, 0.5}}, {{4, 9, 1}}),
                                        patient("P2", {{3, 9, 0.1}}, {{5, 9, 3}}),
                                        patient("P3", {{2.5, 9, 0.2}}, {{4.75, 9, 2}})};
    QTest::newRow("median difference against standard deviation")
        << cohort << patient(QString(), {{2, 9, 0.3}}, {{4.5, 9, 2.5}}) << 0 << 0
        << QStringList{"P1", "P2", "P3", "B/W", "W/W", "B/B", "W/B", "1 · 33.3 %", "2 · 66.7 %",
                       "Convergence: Median difference", "Variability: Standard deviation",
                       "Left out for want of a value: 0"}
        << QStringList{};
    QTest::newRow("the centre of the methods shown")
        << cohort << patient(QString(), {{2, 9, 0.3}}, {{4.5, 9, 2.5}}) << 2 << 2
        << QStringList{"P1", "P2", "P3", "0.3", "2.5", "Convergence: C*e^(k*x)",
                       "Variability: Interquartile range"}
        << QStringList{"Nothing to place: no patient has a value for both methods"};
    // A triple ends at index 2, so method 3 has no value for anyone: all three patients are
    // counted as left out.
    QTest::newRow("a method out of range places nobody")
        << cohort << patient(QString(), {{2, 9, 0.3}}, {{4.5, 9, 2.5}}) << 3 << 0
        << QStringList{"Nothing to place: no patient has a value for both methods",
                       "Left out for want of a value: 3"}
        << QStringList{"P1", "P2", "P3"};
    QTest::newRow("a centre without a number")
        << cohort << patient(QString(), {{kNotANumber, 9, 0.3}}, {{4.5, 9, 2.5}}) << 0 << 0
        << QStringList{"Nothing to place: the population has no centre for these methods"}
        << QStringList{"P1"};
}

void TestGroupsGraph::picture()
{
    QFETCH(QVector<PatientScores>, scores);
    QFETCH(PatientScores, centre);
    QFETCH(int, convergence);
    QFETCH(int, variability);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    RecordingDevice device(QSize(700, 400));
    QPainter painter(&device);
    drawGroupsGraph(&painter, QSizeF(700, 400), scores, centre, convergence, variability);
    painter.end();
    const QStringList texts = device.texts();
    // The list is searched for whole texts, not parts of them: "0.3" is not satisfied by a longer
    // text that contains it.
    for (const QString &text : present)
        QVERIFY2(texts.contains(text), qPrintable(text + QLatin1String(" not in ") + texts.join(QLatin1String("; "))));
    for (const QString &text : absent)
        QVERIFY2(!texts.contains(text), qPrintable(text));
    for (const RecordedText &text : device.engine.texts) {
        // Finiteness is asked first because comparisons with NaN are false, so a containment test
        // built on them may not notice such a position.
        QVERIFY(std::isfinite(text.position.x()) && std::isfinite(text.position.y()));
        QVERIFY2(QRectF(0, 0, 700, 400).contains(text.position), qPrintable(text.text));
    }
}

void TestGroupsGraph::intoAnImage()
{
    QVector<PatientScores> scores;
    // Convergence runs from -48 to 48 and variability from 0 to 44, so the centre (0, 22) is in
    // the middle of both. Patient 100 gets 100 % 97 - 48 = -45 and 100 % 89 * 0.5 = 5.5. As 97 and
    // 89 share no factor and their product exceeds 5000, no two patients coincide.
    for (int i = 0; i < 5000; ++i)
        scores.append(patient(QString::number(i), {{i % 97 - 48.0, 0, 0}}, {{i % 89 * 0.5, 0, 0}}));
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawGroupsGraph(&painter, QSizeF(800, 600), scores, patient(QString(), {{0, 0, 0}}, {{22, 0, 0}}), 0, 0);
    painter.end();
    // The points darken the plane about the centre.
    int dark = 0;
    // A border of 100 pixels is left out of the count. Of the 240,000 pixels inside, more than
    // 1000 must be dark, which asks for a visible cloud without fixing the size of a point.
    for (int y = 100; y < 500; ++y)
        for (int x = 100; x < 700; ++x)
            dark += image.pixelColor(x, y).lightness() < 200 ? 1 : 0;
    QVERIFY2(dark > 1000, qPrintable(QString::number(dark)));
}

QTEST_MAIN(TestGroupsGraph)
#include "tst_groupsgraph.moc"
