/*
 * Checks the settings dialog from both ends: what it shows for a given configuration file, and
 * what that file holds after the dialog is answered. A test writes the file first and builds the
 * dialog afterwards, because the stored values are already in the widgets when the constructor
 * returns. Tests that press a button go through runDialog(), which acts on the dialog from inside
 * its own event loop, and then compare the file byte for byte, some also the values held by
 * CConfig. The `_data` functions supply rows for the test of the same name, and the folder is
 * entered and left around each row.
 */
#include "cconfig.h"
#include "configfolder.h"
#include "settingsdialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedPointer>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

// Builds the expected file for the five basic keys, with two empty lines between sections and
// spaces around the equals signs. Each arg() fills the lowest marker left, so the order of the
// calls is the order of the keys: canonicalFile(2, 1, 0, 42, 1) gives Convergence 2, Variance 1,
// Median 0, Skip 42 and Show 1. Sections such as [Include] or [Time] have to be appended by the
// caller.
QByteArray canonicalFile(int convergence, int variance, int median, int skip, int show)
{
    return QStringLiteral("[Method]\nConvergence = %1\nVariance = %2\n\n\n[Result]\nMedian = %3\n"
                          "\n\n[Variable]\nSkip = %4\n\n\n[Info]\nShow = %5\n")
        .arg(convergence)
        .arg(variance)
        .arg(median)
        .arg(skip)
        .arg(show)
        .toLatin1();
}

QString labelText(QLayoutItem *item)
{
    // A missing item, or one that holds something other than a label, gives an empty string, so a
    // changed layout shows up as a failed text comparison and not as a crash.
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? label->text() : QString();
}

// Clicks where a user would: on the box itself. A check box wider than its text ignores
// clicks beside the text.
void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    // The style computes the indicator's place from the box's current size and state, in the box's
    // own coordinates, which are also what mouseClick() expects.
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// Runs the dialog as the main window does, with exec(), and lets `answer` act on it once it
// is up. A dialog that ignores the answer is closed with a result of its own, so the test
// fails instead of hanging.
int runDialog(SettingsDialog &dialog, const std::function<void()> &answer)
{
    // exec() blocks, so the answer has to be queued before it. A zero timer fires only once an
    // event loop runs, and exec() shows the dialog before it starts that loop, so the answer meets
    // a visible dialog.
    QTimer::singleShot(0, &dialog, [&dialog, answer] {
        answer();
        // Accepting or rejecting hides the dialog, so one still visible was not answered. The
        // result -1 differs from both Accepted (1) and Rejected (0), and the caller's comparison
        // fails.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    return dialog.exec();
}

// Marks every text looked up in the dialog's context, so that an untranslated text stands out.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *,
                      int) const override
    {
        // A null string tells Qt that this translator has no entry, so texts from other contexts
        // fall through to their usual lookup and stay unmarked.
        if (qstrcmp(context, "SettingsDialog") != 0)
            return QString();
        return QLatin1Char('<') + QString::fromUtf8(sourceText) + QLatin1Char('>');
    }
    // A QTranslator with no file loaded reports itself empty, and installTranslator() returns
    // false for an empty one. This override lets the installation succeed.
    bool isEmpty() const override { return false; }
};

}

// Qt Test runs the private slots in the order they are declared and pairs each `_data` slot with
// its test by name, so renaming one means renaming the other.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void widgetsAndTexts();
    void everyTextTranslated();
    void showInfoGroupStaysHidden();
    void initialState_data();
    void initialState();
    void exclusiveCenterPair();
    void okWithoutChanges_data();
    void okWithoutChanges();
    void okWritesChoices();
    void rejectWritesNothing_data();
    void rejectWritesNothing();
    void timeAxisOnlyWithDates_data();
    void timeAxisOnlyWithDates();
    void timeAxisWrittenWhenChanged_data();
    void timeAxisWrittenWhenChanged();

private:
    // Entered before and left after each test row. The "missing file" row builds its dialog
    // without writing anything, so it depends on no file being left over from the row before.
    ConfigFolder m_folder;
};

void TestSettingsDialog::init()
{
    m_folder.enter();
}

void TestSettingsDialog::cleanup()
{
    m_folder.leave();
}

void TestSettingsDialog::widgetsAndTexts()
{
    writeConfig(kDefaultFile);
    SettingsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));

    auto *layout = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(layout);
    // This constraint ties the dialog's size to its contents; its effect, equal minimum and
    // maximum sizes, can be compared only after the window has been shown, at the end of this
    // test.
    QCOMPARE(layout->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(layout->count(), 6);
    QStringList groupTitles;
    // Only the first five items are groups. The sixth is the button row, a layout and not a
    // widget, and is examined separately below.
    for (int i = 0; i < 5; ++i) {
        auto *group = qobject_cast<QGroupBox *>(layout->itemAt(i)->widget());
        QVERIFY(group);
        groupTitles << group->title();
    }
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(groupTitles, (QStringList{"Method", "Center method", "Offset", "Time axis", "Include"}));

    auto *methodGroup = qobject_cast<QGroupBox *>(layout->itemAt(0)->widget());
    auto *methodLayout = qobject_cast<QVBoxLayout *>(methodGroup->layout());
    QVERIFY(methodLayout);
    QCOMPARE(methodLayout->count(), 2);
    QLayout *convergenceRow = methodLayout->itemAt(0)->layout();
    QLayout *variabilityRow = methodLayout->itemAt(1)->layout();
    QVERIFY(convergenceRow && variabilityRow);
    QCOMPARE(labelText(convergenceRow->itemAt(0)), QStringLiteral("Convergence"));
    QCOMPARE(convergenceRow->itemAt(1)->widget(), dialog.convergenceComboBox);
    QCOMPARE(labelText(variabilityRow->itemAt(0)), QStringLiteral("Variability"));
    QCOMPARE(variabilityRow->itemAt(1)->widget(), dialog.variabilityComboBox);
    QCOMPARE(convergenceRow->alignment(), Qt::AlignLeft);
    QCOMPARE(variabilityRow->alignment(), Qt::AlignLeft);

    // Returns the entries of a combo box, with a marker after an entry that carries user data. The
    // marker makes the list comparison fail, which holds the boxes to plain texts identified by
    // their index alone.
    auto items = [](const QComboBox *box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
            if (box->itemData(i).isValid())
                texts << QStringLiteral("(item data)");
        }
        return texts;
    };
    QCOMPARE(items(dialog.convergenceComboBox),
             (QStringList{"Median difference", "Linear least squares", "C*e^(k*x)"}));
    QCOMPARE(items(dialog.variabilityComboBox),
             (QStringList{"Standard deviation", "Difference standard deviation offset",
                          "Interquartile range"}));

    QLayout *centerLayout = layout->itemAt(1)->widget()->layout();
    QCOMPARE(centerLayout->count(), 2);
    QCOMPARE(centerLayout->itemAt(0)->widget(), dialog.averageCheckBox);
    QCOMPARE(centerLayout->itemAt(1)->widget(), dialog.medianCheckBox);
    QCOMPARE(dialog.averageCheckBox->text(), QStringLiteral("Average"));
    QCOMPARE(dialog.medianCheckBox->text(), QStringLiteral("Median"));

    QLayout *offsetLayout = layout->itemAt(2)->widget()->layout();
    QCOMPARE(offsetLayout->count(), 2);
    QCOMPARE(labelText(offsetLayout->itemAt(0)), QStringLiteral("Offset count"));
    QCOMPARE(offsetLayout->itemAt(1)->widget(), dialog.offsetSpinBox);
    QCOMPARE(dialog.offsetSpinBox->minimum(), 0);
    QCOMPARE(dialog.offsetSpinBox->maximum(), 99);

    QLayout *timeLayout = layout->itemAt(3)->widget()->layout();
    QCOMPARE(timeLayout->itemAt(0)->widget(), dialog.timeAxisComboBox);
    QCOMPARE(items(dialog.timeAxisComboBox),
             (QStringList{"Visit number (as defined)", "Years since the first visit"}));

    QLayout *includeLayout = layout->itemAt(4)->widget()->layout();
    QCOMPARE(includeLayout->count(), 2);
    QCOMPARE(labelText(includeLayout->itemAt(0)), QStringLiteral("Minimum visits"));
    QCOMPARE(includeLayout->itemAt(1)->widget(), dialog.minVisitsSpinBox);
    QCOMPARE(dialog.minVisitsSpinBox->minimum(), 0);
    QCOMPARE(dialog.minVisitsSpinBox->maximum(), 99);
    // A spin box shows its special text in place of the number when it stands at its minimum, so a
    // value of 0 reads "every patient".
    QCOMPARE(dialog.minVisitsSpinBox->specialValueText(), QStringLiteral("every patient"));
    QVERIFY(!dialog.minVisitsSpinBox->toolTip().isEmpty());

    QLayout *buttonRow = layout->itemAt(5)->layout();
    QVERIFY(qobject_cast<QHBoxLayout *>(buttonRow));
    QCOMPARE(buttonRow->alignment(), Qt::AlignRight);
    QCOMPARE(buttonRow->count(), 2);
    QCOMPARE(buttonRow->itemAt(0)->widget(), dialog.okButton);
    QCOMPARE(buttonRow->itemAt(1)->widget(), dialog.cancelButton);
    QCOMPARE(dialog.okButton->text(), QStringLiteral("Ok"));
    QCOMPARE(dialog.cancelButton->text(), QStringLiteral("Cancel"));

    // The check box is not in any of the six layout items, so its group is reached through its
    // parent widget.
    QCOMPARE(dialog.showInfoCheckBox->text(), QStringLiteral("Show info (above right table)"));
    auto *showInfoGroup = qobject_cast<QGroupBox *>(dialog.showInfoCheckBox->parentWidget());
    QVERIFY(showInfoGroup);
    QCOMPARE(showInfoGroup->title(), QStringLiteral("Show information"));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestSettingsDialog::everyTextTranslated()
{
    MarkingTranslator translator;
    // The translator is needed only while the constructor looks up its texts. It is removed before
    // the checks, so that a failing check, which returns at once, can't leave it installed when it
    // is destroyed.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    SettingsDialog dialog;
    QCoreApplication::removeTranslator(&translator);

    QStringList texts{dialog.windowTitle()};
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        texts << label->text();
    for (const QGroupBox *group : dialog.findChildren<QGroupBox *>())
        texts << group->title();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        texts << button->text();
    // Combo box entries are not child widgets, so findChildren() does not deliver them and they
    // are read from each box by index.
    for (const QComboBox *box : {dialog.convergenceComboBox, dialog.variabilityComboBox, dialog.timeAxisComboBox}) {
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    }
    texts << dialog.timeAxisComboBox->toolTip() << dialog.timeAxisComboBox->accessibleName();
    texts << dialog.minVisitsSpinBox->specialValueText() << dialog.minVisitsSpinBox->toolTip();

    // The sum is 1 window title, 5 labels, 6 group titles, 5 buttons and check boxes, 8 combo box
    // entries and 4 further texts of the time axis and minimum visits boxes. A text added to the
    // dialog changes this number; a fixed count also keeps the loop below from passing on texts
    // that were never collected.
    QCOMPARE(texts.size(), 29);
    for (const QString &text : texts)
        QVERIFY2(text.startsWith('<') && text.endsWith('>'), qPrintable(text));
}

void TestSettingsDialog::showInfoGroupStaysHidden()
{
    writeConfig(kDefaultFile);
    // Created on the heap because the test deletes it itself, to see that the group goes with it.
    auto *dialog = new SettingsDialog;
    QPointer<QWidget> group = dialog->showInfoCheckBox->parentWidget();
    QVERIFY(group);
    QCOMPARE(group->parentWidget(), dialog);
    // The group is a child of the dialog but absent from its layout: the parent owns it, while it
    // takes up no room.
    QCOMPARE(dialog->layout()->indexOf(group), -1);

    // Showing a window also shows its children unless they were hidden explicitly, so visibility
    // says something only after this call.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QVERIFY(!group->isVisible());
    QVERIFY(!dialog->showInfoCheckBox->isVisible());
    // Though hidden, the box still carries the stored Show value.
    QVERIFY(dialog->showInfoCheckBox->isChecked());

    delete dialog;
    // QPointer turns null when its object is destroyed, which proves that deleting the dialog
    // deleted the group too.
    QVERIFY(group.isNull());
}

void TestSettingsDialog::initialState_data()
{
    // The column names must match the QFETCH names in initialState(), and each row gives its
    // values in this order. Keys that a row's file leaves out are expected to read as 0, which for
    // Median means that Average is checked.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("convergence");
    QTest::addColumn<int>("variance");
    QTest::addColumn<bool>("median");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("minVisits");

    QTest::newRow("default file") << kDefaultFile << 0 << 0 << true << 3 << true << 0;
    QTest::newRow("minimum visits 2")
        << QByteArray(kDefaultFile + "\n\n[Include]\nMinVisits = 2\n") << 0 << 0 << true << 3 << true << 2;
    // The spin box ends at 99, so a larger stored value is shown as 99.
    QTest::newRow("minimum visits 150 shows 99")
        << QByteArray("[Include]\nMinVisits=150\n") << 0 << 0 << false << 0 << false << 99;
    // Section and key are in lower case here, so names must be matched without regard to case. A
    // negative minimum becomes 0, whereas a negative offset further down ends at 99.
    QTest::newRow("minimum visits -1 means none")
        << QByteArray("[include]\nminvisits=-1\n") << 0 << 0 << false << 0 << false << 0;
    QTest::newRow("minimum visits nan means none")
        << QByteArray("[Include]\nMinVisits=nan\n") << 0 << 0 << false << 0 << false << 0;
    QTest::newRow("empty file") << QByteArray() << 0 << 0 << false << 0 << false << 0;
    QTest::newRow("convergence 2, variance 1, average")
        << QByteArray("[Method]\nConvergence=2\nVariance=1\n[Result]\nMedian=0\n") << 2 << 1
        << false << 0 << false << 0;
    QTest::newRow("convergence 1, variance 2, median")
        << QByteArray("[Method]\nConvergence=1\nVariance=2\n[Result]\nMedian=1\n") << 1 << 2
        << true << 0 << false << 0;
    // A value other than 0 and 1 is brought to 1, so Median=2 selects the median and not the
    // average.
    QTest::newRow("median 2 repaired to median")
        << QByteArray("[Result]\nMedian=2\n") << 0 << 0 << true << 0 << false << 0;
    QTest::newRow("offset 99") << QByteArray("[Variable]\nSkip=99\n") << 0 << 0 << false << 99
                               << false << 0;
    QTest::newRow("offset 150 shows 99")
        << QByteArray("[Variable]\nSkip=150\n") << 0 << 0 << false << 99 << false << 0;
    // 4294967301 is 4294967296 + 5. Cut down to 32 bits it would become a plausible 5; the
    // expected 99 shows that the value has to be limited before it is narrowed.
    QTest::newRow("offset 2^32 + 5 shows 99")
        << QByteArray("[Variable]\nSkip=4294967301\n") << 0 << 0 << false << 99 << false << 0;
    // Values that are no usable count, -1 and nan, land at the upper end of the range and not at
    // 0.
    QTest::newRow("offset -1 shows 99")
        << QByteArray("[Variable]\nSkip=-1\n") << 0 << 0 << false << 99 << false << 0;
    QTest::newRow("offset nan shows 99")
        << QByteArray("[Variable]\nSkip=nan\n") << 0 << 0 << false << 99 << false << 0;
    QTest::newRow("show 0 unchecked") << QByteArray("[Info]\nShow=0\n") << 0 << 0 << false << 0
                                      << false << 0;
    // The fraction does not matter here: 1.7 counts as set.
    QTest::newRow("show 1.7 checked") << QByteArray("[Info]\nShow=1.7\n") << 0 << 0 << false
                                      << 0 << true << 0;
    QTest::newRow("show 5 repaired to 1, checked")
        << QByteArray("[Info]\nShow=5\n") << 0 << 0 << false << 0 << true << 0;
}

void TestSettingsDialog::initialState()
{
    QFETCH(QByteArray, content);
    QFETCH(int, convergence);
    QFETCH(int, variance);
    QFETCH(bool, median);
    QFETCH(int, offset);
    QFETCH(bool, show);
    QFETCH(int, minVisits);

    writeConfig(content);
    SettingsDialog dialog;
    QCOMPARE(dialog.convergenceComboBox->currentIndex(), convergence);
    QCOMPARE(dialog.variabilityComboBox->currentIndex(), variance);
    QCOMPARE(dialog.medianCheckBox->isChecked(), median);
    // The two boxes must mirror each other from the start, so the rows need no column of their own
    // for the average.
    QCOMPARE(dialog.averageCheckBox->isChecked(), !median);
    QCOMPARE(dialog.offsetSpinBox->value(), offset);
    QCOMPARE(dialog.showInfoCheckBox->isChecked(), show);
    QCOMPARE(dialog.minVisitsSpinBox->value(), minVisits);
}

void TestSettingsDialog::exclusiveCenterPair()
{
    writeConfig(kDefaultFile);
    SettingsDialog dialog;
    // The window is shown before clicking so that the layout has given the boxes their real sizes,
    // from which clickCheckBox() works out where to click.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox *average = dialog.averageCheckBox;
    QCheckBox *median = dialog.medianCheckBox;
    QVERIFY(median->isChecked());

    clickCheckBox(average);
    QVERIFY(average->isChecked());
    QVERIFY(!median->isChecked());

    // A second click on the checked box must not clear it; otherwise neither centre method would
    // be chosen.
    clickCheckBox(average);
    QVERIFY(average->isChecked());
    QVERIFY(!median->isChecked());

    clickCheckBox(median);
    QVERIFY(median->isChecked());
    QVERIFY(!average->isChecked());

    clickCheckBox(median);
    QVERIFY(median->isChecked());
    QVERIFY(!average->isChecked());
}

void TestSettingsDialog::okWithoutChanges_data()
{
    // When `present` is false no file is written and `content` is ignored; `after` is the whole
    // file expected once Ok has been pressed.
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("after");

    // The default file has no MinVisits and no Axis key, and accepting must not add them while
    // their values stay 0.
    QTest::newRow("default file rewritten as it was") << true << kDefaultFile << kDefaultFile;
    // The values survive but the layout does not: Ok rewrites the file with the standard spacing.
    QTest::newRow("compact file rewritten with the same values")
        << true
        << QByteArray("[Method]\nConvergence=1\nVariance=2\n[Result]\nMedian=0\n"
                      "[Variable]\nSkip=7\n[Info]\nShow=1\n")
        << canonicalFile(1, 2, 0, 7, 1);
    // The copy is needed because replace() changes the array it is called on. The offset is saved
    // as the spin box shows it, so 150 turns into 99 even though the user touched nothing.
    QTest::newRow("offset 150 saved as 99")
        << true << QByteArray(kDefaultFile).replace("Skip = 3", "Skip = 150")
        << canonicalFile(0, 0, 1, 99, 1);
    QTest::newRow("show 0 written as 0")
        << true << QByteArray(kDefaultFile).replace("Show = 1", "Show = 0")
        << canonicalFile(0, 0, 1, 3, 0);
    QTest::newRow("show 5 repaired at load, written as 1")
        << true << QByteArray(kDefaultFile).replace("Show = 1", "Show = 5")
        << canonicalFile(0, 0, 1, 3, 1);
    QTest::newRow("absent keys written as 0 at the end of the file")
        << true << QByteArray("[Method]\nConvergence=2\n")
        << canonicalFile(2, 0, 0, 0, 0);
    QTest::newRow("missing file") << false << QByteArray() << canonicalFile(0, 0, 0, 0, 0);
    // A file written before the setting existed keeps its layout; one that has it keeps it.
    QTest::newRow("minimum visits kept where it stands")
        << true << QByteArray("[Include]\nMinVisits = 3\n[Method]\nConvergence=1\n")
        << QByteArray("[Include]\nMinVisits = 3\n\n\n[Method]\nConvergence = 1\nVariance = 0\n\n\n"
                      "[Result]\nMedian = 0\n\n\n[Variable]\nSkip = 0\n\n\n[Info]\nShow = 0\n");
    // A 0 is written back when the key was already in the file, unlike in the default file, where
    // the absent key stays absent.
    QTest::newRow("minimum visits 0 kept when present")
        << true << QByteArray(kDefaultFile + "\n\n[Include]\nMinVisits = 0\n")
        << QByteArray(kDefaultFile + "\n\n[Include]\nMinVisits = 0\n");
}

void TestSettingsDialog::okWithoutChanges()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, after);

    if (present)
        writeConfig(content);
    SettingsDialog dialog;
    // The spy must be connected before exec() runs, or the signal would be missed.
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    const int result =
        runDialog(dialog, [&dialog] { QTest::mouseClick(dialog.okButton, Qt::LeftButton); });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(readConfig(), after);
}

void TestSettingsDialog::okWritesChoices()
{
    writeConfig(kDefaultFile);
    SettingsDialog dialog;

    const int result = runDialog(dialog, [&dialog] {
        dialog.convergenceComboBox->setCurrentIndex(2);
        dialog.variabilityComboBox->setCurrentIndex(1);
        // Checking Average clears Median through the exclusive pair, which is why Median is
        // expected as 0 below.
        clickCheckBox(dialog.averageCheckBox);
        dialog.offsetSpinBox->setValue(42);
        dialog.minVisitsSpinBox->setValue(2);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });

    QCOMPARE(result, int(QDialog::Accepted));
    // The default file has no [Include] section, so the changed minimum is appended after the five
    // basic keys. Show stays 1, carried through by the hidden check box.
    QCOMPARE(readConfig(), canonicalFile(2, 1, 0, 42, 1) + "\n\n[Include]\nMinVisits = 2\n");
    // The values in memory must follow the file. The expected numbers are wrapped in quint64
    // because QCOMPARE wants both sides to have the same type.
    const CConfig *config = CConfig::instance();
    QCOMPARE(config->convergenceMethod(), quint64(2));
    QCOMPARE(config->varianceMethod(), quint64(1));
    QCOMPARE(config->useMedian(), quint64(0));
    QCOMPARE(config->offsetCount(), quint64(42));
    QCOMPARE(config->showInfo(), quint64(1));
    QCOMPARE(config->minimumVisits(), quint64(2));
}

void TestSettingsDialog::rejectWritesNothing_data()
{
    // The number selects the branch in rejectWritesNothing(): 0 presses Cancel, 1 presses Escape
    // and any other value closes the window.
    QTest::addColumn<int>("way");
    QTest::newRow("cancel button") << 0;
    QTest::newRow("escape key") << 1;
    QTest::newRow("window closed") << 2;
}

void TestSettingsDialog::rejectWritesNothing()
{
    QFETCH(int, way);

    // Written in the compact form on purpose useful to this test: even a save with unchanged
    // values would add spaces and empty lines and so be noticed.
    const QByteArray content = "[Method]\nConvergence=1\nVariance=2\n[Result]\nMedian=1\n"
                               "[Variable]\nSkip=7\n[Info]\nShow=1\n";
    writeConfig(content);
    SettingsDialog dialog;
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    const int result = runDialog(dialog, [&dialog, way] {
        // Each choice differs from the stored one (1 to 0, 2 to 0, median to average, 7 to 50, 0
        // to 5), so a value that leaks into the file or into CConfig is seen.
        dialog.convergenceComboBox->setCurrentIndex(0);
        dialog.variabilityComboBox->setCurrentIndex(0);
        clickCheckBox(dialog.averageCheckBox);
        dialog.offsetSpinBox->setValue(50);
        dialog.minVisitsSpinBox->setValue(5);
        if (way == 0) {
            QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        } else if (way == 1) {
            // Keys go to the widget with the focus, as they would from a keyboard, and reach the
            // dialog when that widget leaves them unhandled. Without a focus widget the dialog
            // gets the key directly.
            QWidget *focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, Qt::Key_Escape);
        } else {
            // Closing a visible QDialog rejects it, so this way must give the same result and
            // signal as the Cancel button.
            dialog.close();
        }
    });

    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(readConfig(), content);
    const CConfig *config = CConfig::instance();
    QCOMPARE(config->convergenceMethod(), quint64(1));
    QCOMPARE(config->varianceMethod(), quint64(2));
    QCOMPARE(config->useMedian(), quint64(1));
    QCOMPARE(config->offsetCount(), quint64(7));
    QCOMPARE(config->minimumVisits(), quint64(0));
}


void TestSettingsDialog::timeAxisOnlyWithDates_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("datesKnown");
    QTest::addColumn<int>("shown");

    // `shown` follows the stored axis alone, while `datesKnown` decides only whether the box can
    // be used: a stored 1 stays selected even when it is greyed.
    QTest::newRow("no axis stored, no dates") << kDefaultFile << false << 0;
    QTest::newRow("no axis stored, dates") << kDefaultFile << true << 0;
    QTest::newRow("years stored, no dates: shown greyed") << QByteArray("[Time]\nAxis=1\n") << false << 1;
    QTest::newRow("years stored, dates") << QByteArray("[Time]\nAxis=1\n") << true << 1;
    // The axis may also be stored as a word, here with a capital letter, and it selects the same
    // entry as 1.
    QTest::newRow("the word years") << QByteArray("[Time]\nAxis = Years\n") << true << 1;
    QTest::newRow("axis 2 repaired to visit") << QByteArray("[Time]\nAxis=2\n") << true << 0;
}

void TestSettingsDialog::timeAxisOnlyWithDates()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, datesKnown);
    QFETCH(int, shown);

    writeConfig(content);
    SettingsDialog dialog;
    // The box starts disabled, whatever the file says, until setDatesKnown() reports that there
    // are dates.
    QVERIFY(!dialog.timeAxisComboBox->isEnabled());
    dialog.setDatesKnown(datesKnown);
    // isVisible() is false for a child of a window that is not shown, so the note can be judged
    // only after this.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.timeAxisComboBox->currentIndex(), shown);
    QCOMPARE(dialog.timeAxisComboBox->isEnabled(), datesKnown);
    QCOMPARE(dialog.timeAxisNote->isVisible(), !datesKnown);
}

void TestSettingsDialog::timeAxisWrittenWhenChanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QByteArray>("after");

    // Axis is absent and the choice equals its default of 0, so no [Time] section appears.
    QTest::newRow("visit kept: the file keeps its five keys") << kDefaultFile << 0 << kDefaultFile;
    QTest::newRow("years chosen: a section at the end")
        << kDefaultFile << 1 << kDefaultFile + QByteArray("\n\n[Time]\nAxis = 1\n");
    // Once the key exists, going back to 0 is written out and the section stays. The single empty
    // line before it in the input becomes two when the file is rewritten.
    QTest::newRow("back to visit")
        << kDefaultFile + QByteArray("\n[Time]\nAxis = 1\n") << 0
        << kDefaultFile + QByteArray("\n\n[Time]\nAxis = 0\n");
    // The word already means 1, so choosing 1 is no change and the user's spelling is kept.
    QTest::newRow("the word years kept as it stands")
        << kDefaultFile + QByteArray("\n[Time]\nAxis = years\n") << 1
        << kDefaultFile + QByteArray("\n\n[Time]\nAxis = years\n");
}

void TestSettingsDialog::timeAxisWrittenWhenChanged()
{
    QFETCH(QByteArray, content);
    QFETCH(int, chosen);
    QFETCH(QByteArray, after);

    writeConfig(content);
    SettingsDialog dialog;
    // Makes the box usable, as it is when a person chooses an axis.
    dialog.setDatesKnown(true);
    const int result = runDialog(dialog, [&dialog, chosen] {
        dialog.timeAxisComboBox->setCurrentIndex(chosen);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(readConfig(), after);
    // Holds for the spelled-out word too: "years" in the file reads back as 1.
    QCOMPARE(CConfig::instance()->timeAxis(), quint64(chosen));
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
