// The floor under reading a workbook: find the active sheet's zip entry and inflate it in chunks,
// throwing the bytes away. No XML is looked at beyond the few attributes that name the sheet.
//
// Usage: hba1c-bench-inflate [--isal] [--shared-strings] IN.xlsx
// Prints the entry's name and its inflated size; with --shared-strings the shared string table is
// inflated too (its size is printed either way, for the report). libzip inflates with zlib; with
// --isal the entry is read raw from libzip and inflated by ISA-L (its CRC-32 computed, not
// checked), in a build that has ISA-L.

#include <zip.h>
#ifndef HBA1C_ZLIB_ONLY
#include <isa-l/igzip_lib.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool readWhole(zip_t *archive, const char *name, std::string *text)
{
    zip_file_t *file = zip_fopen(archive, name, 0);
    if (!file)
        return false;
    char buffer[16384];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        text->append(buffer, static_cast<std::size_t>(got));
    zip_fclose(file);
    return got == 0;
}

// The value of attribute name within the tag that starts at position start, or empty.
std::string attribute(const std::string &xml, std::size_t start, const std::string &name)
{
    const std::size_t close = xml.find('>', start);
    const std::string key = " " + name + "=\"";
    const std::size_t at = xml.find(key, start);
    if (at == std::string::npos || at > close)
        return {};
    const std::size_t from = at + key.size();
    const std::size_t to = xml.find('"', from);
    return to == std::string::npos ? std::string() : xml.substr(from, to - from);
}

// The active sheet's part name through workbook.xml (activeTab, sheet r:id) and its relationships;
// the first sheet when anything is missing.
std::string activeSheetPart(zip_t *archive)
{
    const std::string fallback = "xl/worksheets/sheet1.xml";
    std::string workbook;
    std::string relations;
    if (!readWhole(archive, "xl/workbook.xml", &workbook) ||
        !readWhole(archive, "xl/_rels/workbook.xml.rels", &relations))
        return fallback;

    int active = 0;
    const std::size_t view = workbook.find("<workbookView");
    if (view != std::string::npos) {
        const std::string tab = attribute(workbook, view, "activeTab");
        if (!tab.empty())
            active = std::stoi(tab);
    }
    std::size_t sheet = workbook.find("<sheet ");
    for (int i = 0; i < active && sheet != std::string::npos; ++i)
        sheet = workbook.find("<sheet ", sheet + 1);
    if (sheet == std::string::npos)
        return fallback;
    const std::string id = attribute(workbook, sheet, "r:id");

    for (std::size_t at = relations.find("<Relationship "); at != std::string::npos;
         at = relations.find("<Relationship ", at + 1)) {
        if (attribute(relations, at, "Id") != id)
            continue;
        const std::string target = attribute(relations, at, "Target");
        if (target.empty())
            return fallback;
        return target[0] == '/' ? target.substr(1) : "xl/" + target;
    }
    return fallback;
}

#ifndef HBA1C_ZLIB_ONLY
zip_int64_t inflateEntryIsal(zip_t *archive, const char *name)
{
    zip_file_t *file = zip_fopen(archive, name, ZIP_FL_COMPRESSED);
    if (!file)
        return -1;
    std::vector<unsigned char> input(128 * 1024);
    std::vector<unsigned char> output(256 * 1024);
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    state->crc_flag = ISAL_GZIP_NO_HDR;
    zip_int64_t total = 0;
    bool ok = true;
    while (state->block_state != ISAL_BLOCK_FINISH) {
        if (state->avail_in == 0) {
            const zip_int64_t got = zip_fread(file, input.data(), input.size());
            if (got <= 0) {
                ok = false;
                break;
            }
            state->next_in = input.data();
            state->avail_in = static_cast<uint32_t>(got);
        }
        state->next_out = output.data();
        state->avail_out = static_cast<uint32_t>(output.size());
        if (isal_inflate(state.get()) < 0) {
            ok = false;
            break;
        }
        total += static_cast<zip_int64_t>(output.size() - state->avail_out);
    }
    zip_fclose(file);
    return ok ? total : -1;
}
#endif

bool useIsal = false;

// Inflates one entry in chunks and returns its size, or -1.
zip_int64_t inflateEntry(zip_t *archive, const char *name)
{
#ifndef HBA1C_ZLIB_ONLY
    if (useIsal)
        return inflateEntryIsal(archive, name);
#endif
    zip_file_t *file = zip_fopen(archive, name, 0);
    if (!file)
        return -1;
    std::vector<char> buffer(256 * 1024);
    zip_int64_t total = 0;
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer.data(), buffer.size())) > 0)
        total += got;
    zip_fclose(file);
    return got == 0 ? total : -1;
}

} // namespace

int main(int argc, char **argv)
{
    const char *path = nullptr;
    bool sharedStrings = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shared-strings") == 0)
            sharedStrings = true;
        else if (std::strcmp(argv[i], "--isal") == 0)
            useIsal = true;
        else
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: hba1c-bench-inflate [--isal] [--shared-strings] IN.xlsx\n");
        return 2;
    }
#ifdef HBA1C_ZLIB_ONLY
    if (useIsal) {
        std::fprintf(stderr, "hba1c-bench-inflate: this build has no ISA-L\n");
        return 2;
    }
#endif
    int error = 0;
    zip_t *archive = zip_open(path, ZIP_RDONLY, &error);
    if (!archive) {
        std::fprintf(stderr, "hba1c-bench-inflate: cannot open %s (libzip error %d)\n", path, error);
        return 1;
    }
    const std::string part = activeSheetPart(archive);
    const zip_int64_t sheetBytes = inflateEntry(archive, part.c_str());
    if (sheetBytes < 0) {
        std::fprintf(stderr, "hba1c-bench-inflate: cannot inflate %s\n", part.c_str());
        zip_close(archive);
        return 1;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool hasStrings = zip_stat(archive, "xl/sharedStrings.xml", 0, &stat) == 0;
    zip_int64_t stringBytes = hasStrings ? static_cast<zip_int64_t>(stat.size) : 0;
    if (hasStrings && sharedStrings)
        stringBytes = inflateEntry(archive, "xl/sharedStrings.xml");
    zip_close(archive);
    std::printf("%s %lld\nxl/sharedStrings.xml %lld\n", part.c_str(), static_cast<long long>(sheetBytes),
                static_cast<long long>(stringBytes));
    return 0;
}
