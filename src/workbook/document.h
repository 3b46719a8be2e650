#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace xlsx {

// A workbook opened for reading. read() looks at the current worksheet: the workbook's active
// sheet, else the first. Rows and columns count from 1.
class Document
{
public:
    explicit Document(const QString &fileName);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // False when the file could not be read as a workbook; errorString() then says why.
    bool isLoaded() const;
    QString errorString() const;

    // An empty cell gives an invalid QVariant (empty text, number 0); a numeric cell its double;
    // a text cell its QString.
    QVariant read(int row, int column) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace xlsx
