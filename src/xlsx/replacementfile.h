#pragma once

#include <QByteArray>
#include <QString>

namespace xlsx {

// The file a save writes before it replaces its target: hidden beside the target (unnamed while
// the system allows, so that even a killed process leaves nothing behind), with the permissions of
// the file it replaces. commit() puts it in place of the target; until then, and whenever
// anything fails, the target stays as it was. Reasons are short texts for a message that names
// the file itself.
class ReplacementFile
{
public:
    explicit ReplacementFile(const QString &fileName);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    bool open(QString *reason);
    int descriptor() const { return m_fd; }
    // A name under which the open file can be opened again (by a library that wants a name).
    QByteArray reachableName() const;
    // Flushes the file to disk and renames it over the target.
    bool commit(QString *reason);

private:
    void discard();

    QString m_target;    // the file that is replaced, symbolic links resolved
    QString m_namedTemp; // the hidden file beside the target while it exists under a name
    int m_fd = -1;
    bool m_unnamed = false;
};

} // namespace xlsx
