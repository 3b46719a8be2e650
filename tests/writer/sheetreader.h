/*
 * Reads single cells back from a named sheet of a written workbook and compares them with expected
 * values. SheetReaders builds a SheetReader on the first request for a sheet; that copies the
 * workbook, makes the sheet active inside the copy's zip archive and opens the copy with
 * xlsx::Document. A failure on the way is kept as text in m_error. sameCell() then judges a value
 * that was read and explains a mismatch.
 */
#pragma once

#include "document.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <map>
#include <memory>

// Reads one named sheet of a written workbook through our reader, which reads the active sheet:
// it makes a copy of the workbook in which that sheet is the active one.
class SheetReader
{
public:
    SheetReader(const QString &fileName, const QString &sheetName)
    {
        const QString copy = m_dir.filePath(QStringLiteral("copy.xlsx"));
        if (!QFile::copy(fileName, copy)) {
            m_error = QStringLiteral("cannot copy %1").arg(fileName);
            return;
        }
        if (!activate(copy, sheetName))
            return;
        m_document = std::make_unique<xlsx::Document>(copy);
        if (!m_document->isLoaded())
            m_error = m_document->errorString();
    }

    bool isLoaded() const { return m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    // Without a document the result is an invalid QVariant, which sameCell() accepts for an empty
    // cell, so check isLoaded() first.
    QVariant read(int row, int column) const { return m_document ? m_document->read(row, column) : QVariant(); }

private:
    bool activate(const QString &path, const QString &sheetName)
    {
        int status = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), 0, &status);
        if (!archive) {
            m_error = QStringLiteral("not a zip archive");
            return false;
        }
        const char *entry = "xl/workbook.xml";
        zip_stat_t stat;
        zip_file_t *file = zip_stat(archive, entry, 0, &stat) == 0 ? zip_fopen(archive, entry, 0) : nullptr;
        QByteArray xml(file ? int(stat.size) : 0, '\0');
        const bool read = file && zip_fread(file, xml.data(), stat.size) == zip_int64_t(stat.size);
        if (file)
            zip_fclose(file);
        const QString text = QString::fromUtf8(xml);
        const QRegularExpression sheetTag(QStringLiteral("<sheet [^>]*name=\"([^\"]*)\""));
        int index = -1;
        int position = 0;
        // Counts the tags from 0 in file order, as activeTab does. The names are compared in
        // escaped form, because the XML holds the ampersand of Convergence&Variability as &amp;.
        for (auto it = sheetTag.globalMatch(text); it.hasNext(); ++position) {
            if (it.next().captured(1) == sheetName.toHtmlEscaped())
                index = position;
        }
        if (!read || index < 0) {
            zip_discard(archive);
            m_error = QStringLiteral("no sheet \"%1\"").arg(sheetName);
            return false;
        }
        QString changed = text;
        // An attribute may occur only once in a tag, so an old activeTab goes before the new one
        // is put in.
        changed.remove(QRegularExpression(QStringLiteral(" activeTab=\"\\d+\"")));
        changed.replace(QStringLiteral("<workbookView "), QStringLiteral("<workbookView activeTab=\"%1\" ").arg(index));
        // libzip does not copy this buffer and reads it when zip_close() writes the archive, so
        // the bytes must stay alive until then.
        m_buffer = changed.toUtf8();
        zip_source_t *source = zip_source_buffer(archive, m_buffer.constData(), zip_uint64_t(m_buffer.size()), 0);
        if (!source || zip_file_add(archive, entry, source, ZIP_FL_OVERWRITE) < 0 || zip_close(archive) != 0) {
            if (source)
                zip_source_free(source);
            zip_discard(archive);
            m_error = QStringLiteral("cannot rewrite the workbook part");
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QByteArray m_buffer;
    std::unique_ptr<xlsx::Document> m_document;
    QString m_error;
};

// Compares a cell read back with what the workbook must hold there: an invalid QVariant for an
// empty cell, a double for a number, a QString for a text.
inline bool sameCell(const QVariant &actual, const QVariant &expected, QString *why)
{
    auto describe = [](const QVariant &v) {
        return v.isValid() ? QStringLiteral("%1 (%2)").arg(v.toString(), QString::fromLatin1(v.typeName()))
                           : QStringLiteral("empty");
    };
    // The type must agree as well as the value, so the text 1 does not equal the number 1. The
    // tolerance is absolute up to 1 and relative above: 1e-12 for 1/3, 1e-9 for 1000.
    bool same = false;
    if (!expected.isValid())
        same = !actual.isValid();
    else if (expected.userType() == QMetaType::Double)
        same = actual.userType() == QMetaType::Double
               && qAbs(actual.toDouble() - expected.toDouble()) <= 1e-12 * qMax(1.0, qAbs(expected.toDouble()));
    else
        same = actual.userType() == QMetaType::QString && actual.toString() == expected.toString();
    if (!same)
        *why = QStringLiteral("expected %1, read %2").arg(describe(expected), describe(actual));
    return same;
}

// The sheets of one workbook file, each read once however many of its cells are checked.
class SheetReaders
{
public:
    // Call this before the first lookup: readers already made keep the file they were built from.
    void setFile(const QString &fileName) { m_file = fileName; }
    SheetReader &operator()(const QString &name)
    {
        // A new name gets a null pointer here, which is then filled. A reader that failed is kept
        // too, so later cells of that sheet report the same error.
        auto &reader = m_sheets[name];
        if (!reader)
            reader = std::make_unique<SheetReader>(m_file, name);
        return *reader;
    }

private:
    QString m_file;
    std::map<QString, std::unique_ptr<SheetReader>> m_sheets;
};
