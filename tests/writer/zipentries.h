#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <zip.h>

#include <utility>
#include <vector>

// Every entry of a zip file in the order of its directory, each inflated by libzip, which checks
// its CRC when read to the end; what went wrong, if anything, in problem.
inline std::vector<std::pair<QString, QByteArray>> zipEntries(const QString &fileName, QString *problem)
{
    std::vector<std::pair<QString, QByteArray>> parts;
    int status = 0;
    zip_t *archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &status);
    if (!archive) {
        *problem = QStringLiteral("%1 is not a zip file (libzip error %2)").arg(fileName).arg(status);
        return parts;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray content(int(stat.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        char extra;
        if (!file || zip_fread(file, content.data(), stat.size) != zip_int64_t(stat.size) || zip_fread(file, &extra, 1) != 0)
            *problem = QStringLiteral("%1: entry %2 cannot be read: %3")
                           .arg(fileName, QString::fromUtf8(stat.name),
                                QString::fromUtf8(file ? zip_file_strerror(file) : zip_strerror(archive)));
        if (file)
            zip_fclose(file);
        parts.emplace_back(QString::fromUtf8(stat.name), content);
    }
    zip_discard(archive);
    return parts;
}
