#include "document.h"

#include "cellformats.h"
#include "cellstore.h"
#include "sheetchunks.h"
#include "sheetparser.h"
#include "zipentry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace xlsx {

using namespace detail;

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), int(text.size())); }

// A link from one part of the package to another. Sheets refer to it by id, load() selects by
// type, and an external target is passed over because it names nothing inside the archive.
struct Relationship
{
    QString id;
    QString type;
    QString target;
    bool external = false;
};

// The last segment of a relationship type names it in both the transitional and the Strict form.
bool hasType(const Relationship &relationship, const QString &name)
{
    // The slash is part of the comparison so that a type matches only on its whole last segment:
    // ".../worksheet" matches "worksheet", while ".../myworksheet" does not.
    return relationship.type.endsWith(QLatin1Char('/') + name);
}

// Collects the relationships of one .rels part in file order. It serves both the package's own
// list and the workbook's, so it keeps every type and leaves the choice to load().
class RelationshipsHandler final : public XmlHandler
{
public:
    std::vector<Relationship> relationships;

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        // The depth goes up before the tests, so the root element is at depth 1 and its children
        // at depth 2. endElement() undoes the step.
        ++depth_;
        if (depth_ == 1) {
            if (ns != XmlNamespace::PackageRelationships || name != "Relationships") {
                error = QCoreApplication::translate("Workbook", "It is not a relationships part.");
                return false;
            }
        } else if (depth_ == 2 && ns == XmlNamespace::PackageRelationships && name == "Relationship") {
            Relationship relationship;
            for (int i = 0; i < count; ++i) {
                // The attributes wanted here carry no namespace prefix; one of the same name from
                // another namespace must not overwrite them.
                if (attributes[i].ns != XmlNamespace::None)
                    continue;
                if (attributes[i].name == "Id")
                    relationship.id = toQString(attributes[i].value);
                else if (attributes[i].name == "Type")
                    relationship.type = toQString(attributes[i].value);
                else if (attributes[i].name == "Target")
                    relationship.target = toQString(attributes[i].value);
                else if (attributes[i].name == "TargetMode")
                    relationship.external = attributes[i].value == "External";
            }
            // An entry that lacks an attribute is kept with that field empty. Without a type it
            // matches no name in hasType().
            relationships.push_back(relationship);
        }
        return true;
    }
    bool endElement() override
    {
        --depth_;
        return true;
    }
    bool characters(std::string_view) override { return true; }

private:
    int depth_ = 0;
};

// One tab of the workbook. The entries stay in file order, which is what activeTab counts in, and
// relationshipId leads to the part that holds the sheet.
struct SheetEntry
{
    QString name;
    QString relationshipId;
};

// Takes from the workbook part the list of sheets, the active tab and the date system. It
// recognises elements by their depth and the section they stand in, so an element of the same name
// nested elsewhere is ignored.
class WorkbookHandler final : public XmlHandler
{
public:
    std::vector<SheetEntry> sheets;
    quint64 activeTab = 0;
    // Set only when the root element is wrong. It lets load() tell a part of another kind from a
    // workbook whose XML cannot be read, and choose its message accordingly.
    bool notAWorkbook = false;
    bool date1904 = false;

    bool startElement(XmlNamespace ns, std::string_view name, const XmlAttribute *attributes, int count) override
    {
        ++depth_;
        const bool main = ns == XmlNamespace::Spreadsheet;
        if (depth_ == 1) {
            if (!main || name != "workbook") {
                notAWorkbook = true;
                error = QCoreApplication::translate("Workbook", "It is not a workbook.");
                return false;
            }
        } else if (depth_ == 2) {
            // Each child of the root sets both flags anew, so at most one section is open at a
            // time.
            inBookViews_ = main && name == "bookViews";
            inSheets_ = main && name == "sheets";
            if (main && name == "workbookPr") {
                for (int i = 0; i < count; ++i) {
                    if (attributes[i].ns == XmlNamespace::None && attributes[i].name == "date1904")
                        date1904 = attributes[i].value == "1" || attributes[i].value == "true";
                }
            }
        } else if (depth_ == 3 && inBookViews_ && main && name == "workbookView" && !seenView_) {
            // A workbook can list several views; the first decides the active tab, and later ones
            // are ignored even when the first names no tab.
            seenView_ = true;
            for (int i = 0; i < count; ++i) {
                if (attributes[i].ns == XmlNamespace::None && attributes[i].name == "activeTab")
                    activeTab = parseTab(attributes[i].value);
            }
        } else if (depth_ == 3 && inSheets_ && main && name == "sheet") {
            SheetEntry sheet;
            for (int i = 0; i < count; ++i) {
                if (attributes[i].ns == XmlNamespace::None && attributes[i].name == "name")
                    sheet.name = toQString(attributes[i].value);
                else if (attributes[i].ns == XmlNamespace::OfficeRelationships && attributes[i].name == "id")
                    sheet.relationshipId = toQString(attributes[i].value);
            }
            sheets.push_back(sheet);
        }
        return true;
    }
    bool endElement() override
    {
        // The depth is back at 1 when a child of the root closes, which ends whichever section was
        // open.
        if (--depth_ == 1)
            inBookViews_ = inSheets_ = false;
        return true;
    }
    bool characters(std::string_view) override { return true; }

private:
    // Reads a tab index made of decimal digits. Text with another character in it, such as "-1",
    // gives 0, the first tab, and so does empty text.
    static quint64 parseTab(std::string_view text)
    {
        quint64 value = 0;
        for (char c : text) {
            // The size is tested before the multiplication, so the value stays at or below
            // 10000009 and cannot overflow. "12345678" stands at 1234567 when its last digit comes
            // and gives 0.
            if (c < '0' || c > '9' || value > 1000000)
                return 0;
            value = value * 10 + quint64(c - '0');
        }
        return value;
    }

    int depth_ = 0;
    bool inBookViews_ = false;
    bool inSheets_ = false;
    bool seenView_ = false;
};

// A relationship target as a zip entry name: relative to the folder of the part that holds the
// relationship, or absolute from the package root when it starts with a slash.
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    // Targets are URI references, while the archive is searched by plain names, so
    // "my%20sheet.xml" has to become "my sheet.xml" first.
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    } else {
        // With "xl/workbook.xml" as the source, "worksheets/sheet1.xml" becomes
        // "xl/worksheets/sheet1.xml". A source without a slash gives -1, so left(0) adds nothing
        // and the target counts from the package root.
        const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
        path.prepend(sourcePart.left(slash + 1));
    }
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        // A step up removes the last folder gathered; at the root there is none left and the step
        // is dropped. "xl/../data/a.xml" ends as "data/a.xml".
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return segments.join(QLatin1Char('/'));
}

// The relationships of a part lie in a _rels folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels".
QString relationshipsPartOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Judges by control characters alone. Bytes from 0x80 up pass, so text in UTF-8 or an 8-bit
// encoding counts as text too. The answer only picks the wording of an error message.
bool looksLikeText(const QByteArray &head)
{
    for (char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f')
            return false;
    }
    return true;
}

} // namespace

// The loaded state behind Document. load() fills it once; after that the only changes are the
// cached extent and the rows that discardRowsBefore() releases.
struct Document::Private
{
    QString error;
    QString sheetName;
    QString activeTabName;
    bool readsActiveTab = false;
    bool loaded = false;
    bool cancelled = false;
    bool readDateCells = false;
    bool date1904 = false;
    // Keys made by cellKey(), which must be in ascending order because isDateCell() looks them up
    // with a binary search.
    std::vector<quint64> dateCells;
    // -1 means not worked out yet. Both extents are mutable because the const lastRow() fills them
    // on first use.
    mutable int lastRow = -1;
    mutable int lastColumn = 0;
    // Open only while the constructor runs.
    ZipArchive archive;
    ZipLimits limits;
    StringPool strings;
    CellStore cells;

    bool load(const QString &fileName, const ProgressCallback &progress);
    bool checkSignature(const QString &fileName);
    QString notAWorkbookMessage() const;
    qint64 findPart(const QString &name) const { return archive.find(name.toStdString()); }
    bool parsePart(const QString &name, XmlHandler &handler, QString *error) const;
    void loadDateCells(const QString &stylesPart, qint64 sheetIndex);
};

// A workbook whose styles cannot be read still has its cells: they read as plain numbers then.
void Document::Private::loadDateCells(const QString &stylesPart, qint64 sheetIndex)
{
    // One flag per cell style, filled from the styles part and then used to judge the cells of the
    // sheet.
    std::vector<bool> dateStyles;
    QString why;
    const qint64 stylesIndex = findPart(stylesPart);
    std::unique_ptr<ByteSource> styles = stylesIndex >= 0 ? archive.openEntry(stylesIndex, limits, {}, &why) : nullptr;
    if (!styles || !parseDateStyles(*styles, &dateStyles, &why))
        return;
    // The sheet is opened again from the archive, without a progress callback: the caller hears
    // nothing of this pass and cannot cancel it.
    const SourceOpener open = [&](QString *openError) { return archive.openEntry(sheetIndex, limits, {}, openError); };
    // A pass that breaks off may have left part of the list. Clearing it keeps dates from showing
    // in the upper rows and plain numbers below them.
    if (!parseDateCells(open, dateStyles, &dateCells, &why))
        dateCells.clear();
}

// Looks at the file before the zip reader does, so that the common mistakes (a wrong path, a
// folder, an old .xls, a CSV file) each get a message that tells the user what to do.
bool Document::Private::checkSignature(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists()) {
        error = QCoreApplication::translate("Workbook", "The file does not exist.");
        return false;
    }
    if (info.isDir()) {
        error = QCoreApplication::translate("Workbook", "It is a folder, not a file.");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("Workbook", "The file cannot be opened (%1).").arg(file.errorString());
        return false;
    }
    const QByteArray head = file.read(512);
    if (head.isEmpty()) {
        // An empty read has two causes: a file of size 0, or a read that failed on a file that has
        // content.
        error = file.size() == 0 ? QCoreApplication::translate("Workbook", "The file is empty (0 bytes).")
                                 : QCoreApplication::translate("Workbook", "The file cannot be read (%1).").arg(file.errorString());
        return false;
    }
    // A password-protected workbook is wrapped in the same container as an old .xls file, so one
    // signature stands for both and the message has to name both.
    if (head.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
        error = QCoreApplication::translate("Workbook", "It is an old binary Excel workbook (.xls) or a password-protected workbook, which this program "
                   "cannot read. Open it in your spreadsheet program, remove any password and save it as an Excel "
                   "workbook (.xlsx).");
        return false;
    }
    // These two letters start a zip archive. Whether the rest of the archive is sound is left to
    // archive.open().
    if (!head.startsWith("PK")) {
        error = looksLikeText(head)
            ? QCoreApplication::translate("Workbook", "It is a text file (for example CSV), not an Excel workbook. Open it in your spreadsheet program "
                 "and save it as an Excel workbook (.xlsx).")
            : QCoreApplication::translate("Workbook", "It is not an Excel workbook (.xlsx): the file is not a zip archive.");
        return false;
    }
    return true;
}

// Chooses the message for a zip archive without a workbook. It looks for entries by name, so the
// archive must already be open.
QString Document::Private::notAWorkbookMessage() const
{
    const qint64 mimetype = findPart(QStringLiteral("mimetype"));
    if (mimetype >= 0 || findPart(QStringLiteral("content.xml")) >= 0) {
        return QCoreApplication::translate("Workbook", "It is an OpenDocument file (for example .ods), not an Excel workbook. Open it in your spreadsheet "
                  "program and save it as an Excel workbook (.xlsx).");
    }
    return QCoreApplication::translate("Workbook", "It is a zip archive but holds no Excel workbook. Save the data from your spreadsheet program as an "
              "Excel workbook (.xlsx).");
}

// Parses one named part into the handler. The name is not checked here: the callers make sure with
// findPart() that the entry exists. What the handler gathered before a failure stays in it, which
// is how load() still sees notAWorkbook.
bool Document::Private::parsePart(const QString &name, XmlHandler &handler, QString *partError) const
{
    const qint64 index = findPart(name);
    QString why;
    std::unique_ptr<ByteSource> source = archive.openEntry(index, limits, {}, &why);
    if (source && parseXmlExpat(*source, handler, &why))
        return true;
    *partError = QCoreApplication::translate("Workbook", "Its part %1 cannot be read. %2").arg(name, why);
    return false;
}

bool Document::Private::load(const QString &fileName, const ProgressCallback &progress)
{
    if (!checkSignature(fileName) || !archive.open(fileName, &error))
        return false;

    QString workbookPart;
    if (findPart(QStringLiteral("_rels/.rels")) >= 0) {
        RelationshipsHandler rootRelationships;
        if (!parsePart(QStringLiteral("_rels/.rels"), rootRelationships, &error))
            return false;
        for (const Relationship &relationship : rootRelationships.relationships) {
            if (!relationship.external && hasType(relationship, QStringLiteral("officeDocument"))) {
                workbookPart = resolveTarget(QString(), relationship.target);
                break;
            }
        }
    }
    if (workbookPart.isEmpty() || findPart(workbookPart) < 0) {
        // Some writers leave out the package relationships; the workbook then sits at its usual place.
        workbookPart = QStringLiteral("xl/workbook.xml");
        if (findPart(workbookPart) < 0) {
            error = notAWorkbookMessage();
            return false;
        }
    }

    WorkbookHandler workbook;
    if (!parsePart(workbookPart, workbook, &error)) {
        if (workbook.notAWorkbook)
            error = notAWorkbookMessage();
        return false;
    }
    date1904 = workbook.date1904;
    if (workbook.sheets.empty()) {
        error = QCoreApplication::translate("Workbook", "The workbook has no sheets.");
        return false;
    }

    const QString relationshipsPart = relationshipsPartOf(workbookPart);
    if (findPart(relationshipsPart) < 0) {
        error = QCoreApplication::translate("Workbook", "The file is damaged: the list of the workbook's sheets (%1) is missing.").arg(relationshipsPart);
        return false;
    }
    RelationshipsHandler workbookRelationships;
    if (!parsePart(relationshipsPart, workbookRelationships, &error))
        return false;
    auto relationshipById = [&](const QString &id) -> const Relationship * {
        for (const Relationship &relationship : workbookRelationships.relationships) {
            if (relationship.id == id && !relationship.external)
                return &relationship;
        }
        return nullptr;
    };

    // The active tab counts every sheet, chart sheets too; the current worksheet is the active
    // one when that is a worksheet, else the first worksheet.
    const SheetEntry *chosen = nullptr;
    QString sheetPart;
    auto worksheetPart = [&](const SheetEntry &sheet) {
        const Relationship *relationship = relationshipById(sheet.relationshipId);
        return relationship && hasType(*relationship, QStringLiteral("worksheet"))
            ? resolveTarget(workbookPart, relationship->target)
            : QString();
    };
    const SheetEntry &active = workbook.activeTab < workbook.sheets.size()
        ? workbook.sheets[size_t(workbook.activeTab)]
        : workbook.sheets.front();
    activeTabName = active.name;
    sheetPart = worksheetPart(active);
    if (!sheetPart.isEmpty())
        chosen = &active;
    for (size_t i = 0; !chosen && i < workbook.sheets.size(); ++i) {
        sheetPart = worksheetPart(workbook.sheets[i]);
        if (!sheetPart.isEmpty())
            chosen = &workbook.sheets[i];
    }
    if (!chosen) {
        error = QCoreApplication::translate("Workbook", "The workbook has no worksheet, only other kinds of sheets.");
        return false;
    }
    sheetName = chosen->name;
    readsActiveTab = chosen == &active;

    for (const Relationship &relationship : workbookRelationships.relationships) {
        if (relationship.external || !hasType(relationship, QStringLiteral("sharedStrings")))
            continue;
        const QString stringsPart = resolveTarget(workbookPart, relationship.target);
        const qint64 index = findPart(stringsPart);
        if (index < 0) {
            error = QCoreApplication::translate("Workbook", "The file is damaged: its shared texts (%1) are missing.").arg(stringsPart);
            return false;
        }
        QString why;
        const SourceOpener openStrings = [&](QString *openError) {
            return archive.openEntry(index, limits, {}, openError);
        };
        if (!parseSharedStrings(openStrings, &strings, &why)) {
            error = QCoreApplication::translate("Workbook", "Its part %1 cannot be read. %2").arg(stringsPart, why);
            return false;
        }
        break;
    }

    const qint64 sheetIndex = findPart(sheetPart);
    if (sheetIndex < 0) {
        error = QCoreApplication::translate("Workbook", "The file is damaged: the sheet “%1” (%2) is missing.").arg(sheetName, sheetPart);
        return false;
    }
    int lastPercent = -1;
    const InflateProgress inflateProgress = [&](quint64 done, quint64 total) {
        if (!progress || total == 0)
            return true;
        const int percent = int(std::min<quint64>(100, done * 100 / total));
        if (percent == lastPercent)
            return true;
        lastPercent = percent;
        if (!progress(percent)) {
            cancelled = true;
            return false;
        }
        return true;
    };
    const SourceOpener open = [&](QString *why) {
        lastPercent = -1;
        return archive.openEntry(sheetIndex, limits, inflateProgress, why);
    };
    QString why;
    // A large sheet is parsed on several cores; whatever that leaves open, the serial parse
    // settles as it always has, from a fresh stream.
    bool parsed = false;
    if (archive.declaredSize(sheetIndex) >= sheetChunking().minBytes) {
        switch (parseSheetXmlInChunks(open, &strings, &cells, &why)) {
        case ChunkedResult::Done:
            parsed = true;
            break;
        case ChunkedResult::SourceFailed:
            if (cancelled) {
                error = QCoreApplication::translate("Workbook", "Reading was cancelled.");
                return false;
            }
            break;
        case ChunkedResult::Declined:
            break;
        }
    }
    if (!parsed && !parseSheetXml(open, &strings, &cells, &why)) {
        error = cancelled ? QCoreApplication::translate("Workbook", "Reading was cancelled.")
                          : QCoreApplication::translate("Workbook", "The sheet “%1” (%2) cannot be read. %3").arg(sheetName, sheetPart, why);
        return false;
    }
    if (readDateCells) {
        for (const Relationship &relationship : workbookRelationships.relationships) {
            if (!relationship.external && hasType(relationship, QStringLiteral("styles"))) {
                loadDateCells(resolveTarget(workbookPart, relationship.target), sheetIndex);
                break;
            }
        }
    }
    return true;
}

Document::Document(const QString &fileName) : Document(fileName, ProgressCallback()) {}

Document::Document(const QString &fileName, const ProgressCallback &progress) : Document(fileName, progress, Cells) {}

Document::Document(const QString &fileName, const ProgressCallback &progress, Option option) : d(new Private)
{
    d->readDateCells = option == DateCells;
    d->loaded = d->load(fileName, progress);
    // Everything needed has been copied into memory by now, so the file is not held open for the
    // life of the document.
    d->archive.close();
    if (!d->loaded) {
        // A load can fail halfway through the sheet. The part already read is dropped, while the
        // message and any names found remain.
        d->strings.clear();
        d->cells = CellStore();
    }
}

// Defined here, where Private is a complete type, which the unique_ptr needs in order to delete
// it.
Document::~Document() = default;

bool Document::isLoaded() const { return d->loaded; }

QString Document::errorString() const { return d->error; }

bool Document::wasCancelled() const { return d->cancelled; }

QString Document::sheetName() const { return d->sheetName; }

QString Document::activeTabName() const { return d->activeTabName; }

bool Document::readsActiveTab() const { return d->readsActiveTab; }

void Document::discardRowsBefore(int row) { d->cells.releaseRowsBefore(row); }

bool Document::isDateCell(int row, int column) const
{
    // Checked before the conversion to unsigned, where a negative number would turn into a large
    // one.
    if (row < 1 || column < 1 || quint32(row) > kMaxRows || quint32(column) > kMaxColumns)
        return false;
    return std::binary_search(d->dateCells.begin(), d->dateCells.end(), cellKey(quint32(row), quint32(column)));
}

bool Document::uses1904Dates() const { return d->date1904; }

int Document::lastRow() const
{
    // One pass over the cells finds both extents. They start from 0, which stays the answer for a
    // sheet without cells.
    if (d->lastRow < 0) {
        d->lastRow = 0;
        d->cells.forEach([this](quint32 row, quint32 column, quint64) {
            d->lastRow = std::max(d->lastRow, int(row));
            d->lastColumn = std::max(d->lastColumn, int(column));
        });
    }
    return d->lastRow;
}

int Document::lastColumn() const
{
    // Called for its side effect: it fills lastColumn if that has not happened yet.
    lastRow();
    return d->lastColumn;
}

QVariant Document::read(int row, int column) const
{
    if (!d->loaded)
        return QVariant();
    const quint64 *value = d->cells.find(row, column);
    if (!value)
        return QVariant();
    // The stored value carries its own kind. A string holds an index into the pool, and what is
    // neither string nor boolean is a number. Error cells have no branch of their own.
    if (cell::isString(*value))
        return d->strings.at(cell::stringIndex(*value));
    if (cell::isBoolean(*value))
        return cell::boolean(*value) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return cell::number(*value);
}

} // namespace xlsx
