// Writes a synthetic input workbook: a header row, then one row per patient with a string ID in
// column A and the HbA1c series from column B. Beside it, OUT.info records what the data take in
// memory, for the benchmarks' memory allowance.
//
// Usage: hba1c-bench-cohort N OUT.xlsx [--seed S] [--inline-strings]
//
// By default the IDs go to the shared string table, as a spreadsheet program saves them;
// --inline-strings writes them into the sheet itself (libxlsxwriter's constant-memory mode).
// The workbook is written beside OUT under a temporary name and renamed into place when complete,
// so an interrupted run never leaves a truncated cohort to be reused.

#include "cohort.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: hba1c-bench-cohort N OUT.xlsx [--seed S] [--inline-strings]\n");
    return 2;
}

bool check(lxw_error error, const char *what)
{
    if (error == LXW_NO_ERROR)
        return true;
    std::fprintf(stderr, "hba1c-bench-cohort: %s: %s\n", what, lxw_strerror(error));
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    char *end = nullptr;
    const unsigned long long patients = std::strtoull(argv[1], &end, 10);
    if (*end != '\0' || patients == 0 || patients > 1048575)
        return usage();
    const std::string target = argv[2];
    std::uint64_t seed = cohort::kDefaultSeed;
    bool inlineStrings = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (std::strcmp(argv[i], "--inline-strings") == 0)
            inlineStrings = true;
        else
            return usage();
    }

    const std::string temporary = target + ".part";
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook *workbook = workbook_new_opt(temporary.c_str(), &options);
    if (!workbook) {
        std::fprintf(stderr, "hba1c-bench-cohort: cannot create %s\n", temporary.c_str());
        return 1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Patients");

    bool ok = check(worksheet_write_string(sheet, 0, 0, "Patient ID", nullptr), "header");
    for (int i = 0; ok && i < cohort::kFullLength; ++i) {
        const std::string label = "HbA1c " + std::to_string(i + 1);
        ok = check(worksheet_write_string(sheet, 0, lxw_col_t(i + 1), label.c_str(), nullptr), "header");
    }

    cohort::Patient patient;
    cohort::Size size;
    for (unsigned long long p = 0; ok && p < patients; ++p) {
        cohort::makePatient(seed, p, &patient);
        cohort::account(patient, &size);
        const lxw_row_t row = lxw_row_t(p + 1);
        ok = check(worksheet_write_string(sheet, row, 0, patient.id.c_str(), nullptr), "ID");
        for (std::size_t i = 0; ok && i < patient.values.size(); ++i)
            ok = check(worksheet_write_number(sheet, row, lxw_col_t(i + 1), patient.values[i], nullptr), "value");
    }

    const lxw_error closed = workbook_close(workbook);
    if (!ok || !check(closed, "saving")) {
        std::remove(temporary.c_str());
        return 1;
    }

    const std::string infoName = target + ".info";
    std::FILE *info = std::fopen(infoName.c_str(), "w");
    if (!info) {
        std::fprintf(stderr, "hba1c-bench-cohort: cannot write %s\n", infoName.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    std::fprintf(info, "patients %llu\nvalues %llu\nid_characters %llu\nlongest %llu\ndata_bytes %llu\nseed %llu\n",
                 static_cast<unsigned long long>(size.patients), static_cast<unsigned long long>(size.values),
                 static_cast<unsigned long long>(size.idCharacters),
                 static_cast<unsigned long long>(size.longest),
                 static_cast<unsigned long long>(size.dataBytes()), static_cast<unsigned long long>(seed));
    const bool infoWritten = std::fclose(info) == 0;
    if (!infoWritten || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "hba1c-bench-cohort: cannot finish %s\n", target.c_str());
        std::remove(temporary.c_str());
        std::remove(infoName.c_str());
        return 1;
    }
    return 0;
}
