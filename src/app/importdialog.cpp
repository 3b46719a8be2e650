/*
 * Shows detected import options in controls, takes the user's changes back and previews what they
 * read. m_options holds the current choices: showOptions() writes them to the controls,
 * takeControls() and textChosen() read the controls back, and both directions end in refresh(),
 * which sizes the preview columns, words the status and decides whether the import may go ahead.
 * m_showing keeps the change signals quiet while code sets the controls. build() must run first in
 * a constructor, since it makes the controls and the preview model that the other methods use.
 */
#include "importdialog.h"

#include "importmodels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace labexport;

namespace {

// Selects the item whose data equals value; without a match the box keeps its current item, which
// for a column box just filled is "(none)". T follows from value, so enums are stored and looked
// up as int, and characters as QString.
template <typename T> void selectData(QComboBox *box, const T &value)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).value<T>() == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

ImportDialog::ImportDialog(const QString &fileName, const QByteArray &head, bool complete,
                           const Detection &detection, QWidget *parent)
    : QDialog(parent), m_workbook(false), m_head(head), m_complete(complete), m_options(detection.options),
      m_notes(detection.notes)
{
    build(fileName, QString());
    // The lines must be in the preview model before showOptions(), which fills the column boxes
    // from the model's column count and names.
    readSample();
    showOptions();
}

// The rows come ready split, so no bytes are kept and readSample() has nothing to do. Cutting the
// sample to kPreviewLines lets refresh() take a shorter one for the whole sheet.
ImportDialog::ImportDialog(const QString &fileName, const QString &sheetName, const QVector<SampleLine> &sample,
                           const ImportOptions &detected, const QStringList &notes, QWidget *parent)
    : QDialog(parent), m_workbook(true), m_sample(sample.mid(0, kPreviewLines)), m_options(detected), m_notes(notes)
{
    build(fileName, sheetName);
    previewModel->setLines(m_sample, true);
    showOptions();
}

// Makes the controls and the layout for both kinds of source, with the lists whose items are fixed
// filled in. The column boxes stay empty here, because their items depend on the sample;
// fillColumnBoxes() adds them later.
void ImportDialog::build(const QString &fileName, const QString &sheetName)
{
    setWindowTitle(tr("Import laboratory export"));
    auto *layout = new QVBoxLayout(this);

    auto *fileLabel = new QLabel(sheetName.isEmpty()
                                     ? tr("File: %1").arg(QDir::toNativeSeparators(fileName))
                                     : tr("File: %1, sheet “%2”").arg(QDir::toNativeSeparators(fileName), sheetName));
    fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileLabel->setWordWrap(true);
    layout->addWidget(fileLabel);

    auto *choices = new QHBoxLayout;

    m_textGroup = new QGroupBox(tr("Text"));
    auto *text = new QFormLayout(m_textGroup);
    encodingBox = new QComboBox;
    for (Encoding encoding : allEncodings())
        encodingBox->addItem(encodingName(encoding), int(encoding));
    encodingBox->setToolTip(tr("How the file writes its letters. Windows-1250 and ISO-8859-2 are the Czech "
                               "code pages, Windows-1252 the Western European one."));
    text->addRow(tr("&Encoding:"), encodingBox);
    separatorBox = new QComboBox;
    // The data is a string of one character: showOptions() looks it up as a QString, and
    // textChosen() takes its first character back.
    separatorBox->addItem(tr("Semicolon (;)"), QString(QLatin1Char(';')));
    separatorBox->addItem(tr("Comma (,)"), QString(QLatin1Char(',')));
    separatorBox->addItem(tr("Tab"), QString(QLatin1Char('\t')));
    separatorBox->addItem(tr("Vertical bar (|)"), QString(QLatin1Char('|')));
    text->addRow(tr("&Field separator:"), separatorBox);
    decimalBox = new QComboBox;
    decimalBox->addItem(tr("Point (53.5)"), QString(QLatin1Char('.')));
    decimalBox->addItem(tr("Comma (53,5)"), QString(QLatin1Char(',')));
    text->addRow(tr("&Decimal separator:"), decimalBox);
    startLineBox = new QSpinBox;
    startLineBox->setRange(1, 1000000);
    startLineBox->setToolTip(tr("Lines above it (a title, notes) are not read."));
    text->addRow(tr("&Start at line:"), startLineBox);
    headerBox = new QCheckBox(tr("The first line read holds the &column names"));
    text->addRow(headerBox);
    choices->addWidget(m_textGroup);
    // The three fields are hidden rather than left out, because showOptions() and takeControls()
    // use them for a workbook too.
    if (m_workbook) {
        // A workbook's cells need no decoding or separators; only where the table starts.
        for (QWidget *field : {static_cast<QWidget *>(encodingBox), static_cast<QWidget *>(separatorBox),
                               static_cast<QWidget *>(decimalBox)}) {
            text->labelForField(field)->hide();
            field->hide();
        }
        m_textGroup->setTitle(tr("Rows"));
        startLineBox->setToolTip(tr("Rows above it (a title, notes) are not read."));
        // labelForField() returns a plain QWidget, so the text is set through the property and
        // needs no cast to QLabel.
        text->labelForField(startLineBox)->setProperty("text", tr("&Start at row:"));
        headerBox->setText(tr("The first row read holds the &column names"));
    }

    auto *columnsGroup = new QGroupBox(tr("Columns"));
    auto *columns = new QFormLayout(columnsGroup);
    idBox = new QComboBox;
    dateBox = new QComboBox;
    valueBox = new QComboBox;
    unitColumnBox = new QComboBox;
    columns->addRow(tr("&Patient ID:"), idBox);
    columns->addRow(tr("Da&te:"), dateBox);
    columns->addRow(tr("HbA1c &value:"), valueBox);
    columns->addRow(tr("U&nit:"), unitColumnBox);
    dateBox->setToolTip(tr("Without a date column each patient's values keep the order of the file."));
    unitColumnBox->setToolTip(tr("A column that gives each value's unit (mmol/mol or %); used when the unit "
                                 "below is \"From the unit column\"."));
    choices->addWidget(columnsGroup);

    auto *valuesGroup = new QGroupBox(tr("Values"));
    auto *values = new QFormLayout(valuesGroup);
    dateFormBox = new QComboBox;
    dateFormBox->addItem(tr("ISO 8601 (2026-12-18)"), int(DateForm::Iso));
    dateFormBox->addItem(tr("d.M.yyyy (18.12.2026)"), int(DateForm::DayMonthYear));
    dateFormBox->addItem(tr("M/d/yyyy (12/18/2026)"), int(DateForm::MonthDayYear));
    dateFormBox->addItem(tr("d/M/yyyy (18/12/2026)"), int(DateForm::DayMonthSlash));
    dateFormBox->addItem(tr("Excel serial number (46374)"), int(DateForm::ExcelSerial));
    dateFormBox->setToolTip(tr("A time after the date is allowed. Dates in ISO 8601 are read whatever the form."));
    values->addRow(tr("Date f&orm:"), dateFormBox);
    unitBox = new QComboBox;
    unitBox->addItem(tr("mmol/mol (IFCC)"), int(Unit::MmolPerMol));
    unitBox->addItem(tr("Percent (NGSP), converted to mmol/mol"), int(Unit::Percent));
    unitBox->addItem(tr("From the unit column"), int(Unit::PerLine));
    unitBox->setToolTip(tr("Percent becomes mmol/mol = 10.929 × (percent − 2.15). A unit written in the cell "
                           "(\"7,1 %\") counts for that value."));
    values->addRow(tr("&Unit of the values:"), unitBox);
    sameDayBox = new QComboBox;
    sameDayBox->addItem(tr("keep each, in the order of the file"), int(SameDay::Keep));
    sameDayBox->addItem(tr("mean of the same day"), int(SameDay::Mean));
    values->addRow(tr("Values of one d&ay:"), sameDayBox);
    choices->addWidget(valuesGroup);
    layout->addLayout(choices);

    notesLabel = new QLabel;
    notesLabel->setWordWrap(true);
    layout->addWidget(notesLabel);

    previewModel = new CImportPreview(this);
    previewView = new QTableView;
    previewView->setModel(previewModel);
    previewView->setSelectionMode(QAbstractItemView::NoSelection);
    previewView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewView->setWordWrap(false);
    previewView->verticalHeader()->setDefaultSectionSize(previewView->fontMetrics().height() + 6);
    previewView->setMinimumHeight(260);
    auto *previewLabel = new QLabel(tr("P&review of the first lines:"));
    previewLabel->setBuddy(previewView);
    layout->addWidget(previewLabel);
    layout->addWidget(previewView, 1);

    statusLabel = new QLabel;
    statusLabel->setWordWrap(true);
    // The status can include a reason() text of the preview; as plain text, a "<" in it is not
    // taken for markup.
    statusLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(statusLabel);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    importButton = buttons->button(QDialogButtonBox::Ok);
    importButton->setText(tr("&Import"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Besides the disabled button, this test ties accept() to the last result of refresh().
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_canImport)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected last, because adding the first item to a box already emits currentIndexChanged,
    // and the slots read boxes that would not exist yet. The encoding and the separator have a
    // slot of their own, since they change how the bytes are split into fields; the other controls
    // only change how those fields are read.
    for (QComboBox *box : {encodingBox, separatorBox})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { textChosen(); });
    for (QComboBox *box : {decimalBox, idBox, dateBox, valueBox, unitColumnBox, dateFormBox, unitBox, sameDayBox})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { takeControls(); });
    connect(startLineBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { takeControls(); });
    connect(headerBox, &QCheckBox::toggled, this, [this] { takeControls(); });

    resize(980, 680);
}

// Decodes and splits the kept bytes again with the encoding and separator in m_options, so a
// caller sets these first. The model gets the new lines but still has its old options until
// showOptions() passes on the current ones.
void ImportDialog::readSample()
{
    if (m_workbook)
        return;
    m_sample = sampleText(m_head, m_complete, m_options.encoding, m_options.separator, kPreviewLines);
    previewModel->setLines(m_sample, false);
}

// Builds the lists of the four column boxes anew from the preview. This loses their selection and
// emits change signals, so callers hold m_showing and select the columns again afterwards. The
// data is the column's index from 0, with -1 for "(none)", while the label counts from 1: column 0
// named "ID" shows as "1: ID".
void ImportDialog::fillColumnBoxes()
{
    const int count = previewModel->fieldColumns();
    for (QComboBox *box : {idBox, dateBox, valueBox, unitColumnBox}) {
        box->clear();
        box->addItem(tr("(none)"), -1);
        for (int column = 0; column < count; ++column) {
            // May be the text of a data cell where there is no header. It is put in as the last
            // argument, so a "%1" inside it stays text.
            const QString name = previewModel->columnName(column);
            box->addItem(name.isEmpty() ? tr("Column %1").arg(column + 1) : tr("%1: %2").arg(column + 1).arg(name),
                         column);
        }
    }
}

void ImportDialog::setOptions(const ImportOptions &options)
{
    // Compared before m_options is overwritten, since afterwards no difference would be left to
    // see. A workbook has no bytes to split again.
    const bool resample = !m_workbook && (options.encoding != m_options.encoding || options.separator != m_options.separator);
    m_options = options;
    if (resample)
        readSample();
    showOptions();
}

// Copies m_options into the controls without changing it. The order matters: the model needs the
// options before fillColumnBoxes() can ask it for names, which depend on the start line and the
// header, and the column boxes need their items before a column can be selected.
void ImportDialog::showOptions()
{
    // Without this the first control to change would call takeControls(), which would overwrite
    // m_options with the controls not set yet.
    m_showing = true;
    selectData(encodingBox, int(m_options.encoding));
    selectData(separatorBox, QString(m_options.separator));
    selectData(decimalBox, QString(m_options.decimal));
    // Compared as 64-bit numbers before the cast to int, so a start line beyond the box's range
    // shows as 1000000.
    startLineBox->setValue(int(std::min<qint64>(m_options.startLine, startLineBox->maximum())));
    headerBox->setChecked(m_options.header);
    previewModel->setOptions(m_options);
    fillColumnBoxes();
    selectData(idBox, m_options.idColumn);
    selectData(dateBox, m_options.dateColumn);
    selectData(valueBox, m_options.valueColumn);
    selectData(unitColumnBox, m_options.unitColumn);
    selectData(dateFormBox, int(m_options.dateForm));
    selectData(unitBox, int(m_options.unit));
    selectData(sameDayBox, int(m_options.sameDay));
    m_showing = false;
    // Called once at the end, so the widths and the status are worked out for the complete set of
    // choices.
    refresh();
}

// Reads the controls back into m_options, apart from the encoding and separator, which
// textChosen() handles. It has to run directly from a signal, because sender() tells which box
// changed. Choosing column 3 as the unit column while the unit is Percent switches the unit to
// PerLine; choosing "(none)" leaves the unit alone, and refresh() then asks for a column if it is
// still PerLine.
void ImportDialog::takeControls()
{
    if (m_showing)
        return;
    // The box is filled in build() and not cleared later, so it has a current item and the string
    // a first character.
    m_options.decimal = decimalBox->currentData().toString().at(0);
    m_options.startLine = startLineBox->value();
    m_options.header = headerBox->isChecked();
    m_options.idColumn = idBox->currentData().toInt();
    m_options.dateColumn = dateBox->currentData().toInt();
    m_options.valueColumn = valueBox->currentData().toInt();
    m_options.unitColumn = unitColumnBox->currentData().toInt();
    m_options.dateForm = DateForm(dateFormBox->currentData().toInt());
    m_options.unit = Unit(unitBox->currentData().toInt());
    m_options.sameDay = SameDay(sameDayBox->currentData().toInt());
    // Choosing a unit column means reading each line's unit from it.
    if (sender() == unitColumnBox && m_options.unitColumn >= 0)
        m_options.unit = Unit::PerLine;
    previewModel->setOptions(m_options);
    // The names in the column boxes come from the header line, which may have moved.
    m_showing = true;
    fillColumnBoxes();
    selectData(idBox, m_options.idColumn);
    selectData(dateBox, m_options.dateColumn);
    selectData(valueBox, m_options.valueColumn);
    selectData(unitColumnBox, m_options.unitColumn);
    // The unit may have been switched above, so its box must follow.
    selectData(unitBox, int(m_options.unit));
    m_showing = false;
    refresh();
}

// A new separator splits the lines anew: the columns are found again for them. A new encoding
// only reads the same fields with other letters, so the choices stay.
void ImportDialog::textChosen()
{
    if (m_showing)
        return;
    const QChar separator = separatorBox->currentData().toString().at(0);
    // Compared before m_options takes the new separator, which would make the two equal.
    const bool split = separator != m_options.separator;
    m_options.encoding = Encoding(encodingBox->currentData().toInt());
    m_options.separator = separator;
    // Comes before the detection, which must see the lines as the new separator splits them.
    readSample();
    if (!split) {
        showOptions();
        return;
    }
    // Detection works on a copy that starts with the new encoding and separator. The notes are
    // emptied first, as they told of the former split.
    ImportOptions detected = m_options;
    m_notes.clear();
    detectLayout(m_sample, true, &detected, &m_notes);
    // How values of one day are treated and which day counts as today do not depend on the
    // separator, so both keep their values whatever detection writes.
    detected.sameDay = m_options.sameDay;
    detected.today = m_options.today;
    m_options = detected;
    showOptions();
}

QString ImportDialog::statusText() const { return statusLabel->text(); }

// Derives what the user sees from m_options and the states in the preview model, so the model must
// have the current options before this runs. It changes neither the options nor the model.
void ImportDialog::refresh()
{
    notesLabel->setText(m_notes.join(QLatin1Char('\n')));
    notesLabel->setVisible(!m_notes.isEmpty());
    // Wide enough for the table's own lines: a title above it must not make its column wide.
    const QFontMetrics metrics(previewView->font());
    QFont boldFont = previewView->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    for (int column = 0; column < previewModel->columnCount(); ++column) {
        int width = 0;
        // A header text has two lines, such as "2" above "Date", so the wider of them counts and
        // not their sum.
        for (const QString &part : previewModel->headerData(column, Qt::Horizontal).toString().split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(part) + 16);
        for (int row = 0; row < previewModel->rowCount(); ++row) {
            if (column > 0 && previewModel->state(row) == CImportPreview::LineState::BeforeStart)
                continue;
            const QString text = previewModel->index(row, column).data().toString();
            // The model shows the header line in bold, which takes more room than the normal font.
            const bool header = previewModel->state(row) == CImportPreview::LineState::Header;
            width = std::max(width, (header ? bold : metrics).horizontalAdvance(text) + 12);
        }
        // Longer texts are cut off at the cap, so one long cell cannot push the other columns out
        // of view.
        previewView->setColumnWidth(column, std::min(width, column == 0 ? 260 : 320));
    }

    QString status;
    bool ok = false;
    // The unit column counts only while units are read from it; with one unit for all values it
    // may coincide with another column.
    const std::array<int, 4> chosen{m_options.idColumn, m_options.dateColumn, m_options.valueColumn,
                                    m_options.unit == Unit::PerLine ? m_options.unitColumn : -1};
    bool distinct = true;
    for (size_t i = 0; i < chosen.size(); ++i) {
        // Columns not chosen are -1 and never clash: 0, -1, 2, -1 is distinct, whereas 0, -1, 0,
        // -1 is not, for the ID and the value share column 0.
        for (size_t j = i + 1; j < chosen.size(); ++j)
            distinct = distinct && (chosen[i] < 0 || chosen[i] != chosen[j]);
    }
    // The tests go from the most basic choice on, and the first that fails gives the message. The
    // lines are counted only once the columns are settled.
    if (m_options.idColumn < 0) {
        status = tr("Choose the column of the patient IDs.");
    } else if (m_options.valueColumn < 0) {
        status = tr("Choose the column of the HbA1c values.");
    } else if (!distinct) {
        status = tr("The patient ID, the date, the value and the unit must each have a column of their own.");
    } else if (m_options.unit == Unit::PerLine && m_options.unitColumn < 0) {
        status = tr("Choose the unit column, or one unit for all values.");
    } else {
        int read = 0;
        int leftOut = 0;
        int firstLeftOut = -1;
        for (int row = 0; row < previewModel->rowCount(); ++row) {
            switch (previewModel->state(row)) {
            case CImportPreview::LineState::Read:
                ++read;
                break;
            case CImportPreview::LineState::LeftOut:
                if (firstLeftOut < 0)
                    firstLeftOut = row;
                ++leftOut;
                break;
            // Header, blank and skipped lines count neither as read nor as left out.
            default:
                break;
            }
        }
        // A sample that reaches kPreviewLines may have more behind it, so even a file of exactly
        // 200 lines is reported as "the first 200 lines". A text must also have been handed over
        // complete.
        const bool whole = m_workbook ? previewModel->rowCount() < kPreviewLines
                                      : m_complete && m_sample.size() < kPreviewLines;
        // Needs a valid row, so it is used only where leftOut is above 0 and firstLeftOut is
        // therefore set. The number is the line's place in the source, not its row in the preview.
        const auto where = [this](int row) {
            const qint64 number = previewModel->lines().at(row).line;
            return m_workbook ? tr("row %1: %2").arg(number).arg(previewModel->reason(row))
                              : tr("line %1: %2").arg(number).arg(previewModel->reason(row));
        };
        if (read == 0 && leftOut == 0) {
            status = tr("The preview holds nothing to read after the column names.");
        } else if (read == 0) {
            status = tr("Nothing in the preview reads with these choices; %1").arg(where(firstLeftOut));
        } else {
            // One line that reads is enough; lines left out are reported but do not block the
            // import. The count of "first lines" takes in header and blank lines, so it can exceed
            // read and left out together.
            ok = true;
            if (whole && leftOut == 0)
                status = tr("The whole file: %1 read, none left out.").arg(read);
            else if (whole)
                status = tr("The whole file: %1 read, %2 left out (first %3)").arg(read).arg(leftOut).arg(where(firstLeftOut));
            else if (leftOut == 0)
                status = tr("The first %1 lines: %2 read, none left out.").arg(previewModel->rowCount()).arg(read);
            else
                status = tr("The first %1 lines: %2 read, %3 left out (first %4)")
                             .arg(previewModel->rowCount())
                             .arg(read)
                             .arg(leftOut)
                             .arg(where(firstLeftOut));
        }
    }
    statusLabel->setText(status);
    m_canImport = ok;
    importButton->setEnabled(ok);
}
