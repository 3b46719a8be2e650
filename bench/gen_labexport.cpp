// Writes a synthetic laboratory export as a Czech laboratory system writes one: UTF-8, ";" between
// fields, decimal commas, dates as 18.12.2026, one HbA1c measurement per line with its unit, the
// lines in the order of the sample dates (so that each patient's values lie scattered through the
// file). LINES / 25 patients of 25 visits each, 2 to 5 months apart; the values a random walk of the
// patient's own between 30 and 120 mmol/mol, to 0.1. Beside it, OUT.info records what the values,
// dates and IDs take in memory (8 bytes per value, 8 per date, 2 per ID character).
//
// Usage: hba1c-bench-labexport LINES OUT.csv [--seed S]
//
// Written beside OUT under a temporary name and renamed into place when complete.

#include "cohort.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kVisits = 25;

int usage()
{
    std::fprintf(stderr, "usage: hba1c-bench-labexport LINES OUT.csv [--seed S]\n");
    return 2;
}

// Days since 1970-01-01 to the civil date (H. Hinnant's algorithm).
void civil(long days, int *year, unsigned *month, unsigned *day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(yoe + era * 400 + (*month <= 2));
}

struct Line
{
    int day;
    std::uint32_t patient;
    std::uint16_t tenths; // the value in tenths of mmol/mol
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    char *end = nullptr;
    const unsigned long long lines = std::strtoull(argv[1], &end, 10);
    if (*end != '\0' || lines < kVisits || lines > 100000000ULL)
        return usage();
    const std::string target = argv[2];
    std::uint64_t seed = cohort::kDefaultSeed;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            return usage();
    }

    const std::uint32_t patients = static_cast<std::uint32_t>(lines / kVisits);
    std::vector<Line> all;
    all.reserve(static_cast<size_t>(patients) * kVisits);
    const int firstDay = 16436; // 2015-01-01
    for (std::uint32_t p = 0; p < patients; ++p) {
        cohort::Random random(seed ^ (p * 0xD1B54A32D192ED03ULL + 0x2545F4914F6CDD1DULL));
        int day = firstDay + static_cast<int>(random.next() % 365);
        double value = 40.0 + 50.0 * random.uniform();
        const double drift = -0.6 + 0.9 * random.uniform();
        for (int v = 0; v < kVisits; ++v) {
            value += drift + 3.0 * random.normal();
            if (value < cohort::kLowest)
                value = 2 * cohort::kLowest - value;
            if (value > cohort::kHighest)
                value = 2 * cohort::kHighest - value;
            all.push_back({day, p, static_cast<std::uint16_t>(value * 10 + 0.5)});
            day += 60 + static_cast<int>(random.next() % 91);
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Line &a, const Line &b) { return a.day < b.day; });

    const std::string temporary = target + ".part";
    std::FILE *out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::perror(temporary.c_str());
        return 1;
    }
    static char buffer[1 << 20];
    std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
    std::fputs("Pacient;Datum odb\xC4\x9Bru;V\xC3\xBDsledek;Jednotka\n", out);
    for (const Line &line : all) {
        int year;
        unsigned month, day;
        civil(line.day, &year, &month, &day);
        std::fprintf(out, "%s;%u.%u.%d;%u,%u;mmol/mol\n", cohort::patientId(line.patient).c_str(), day, month, year,
                     line.tenths / 10u, line.tenths % 10u);
    }
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::perror(target.c_str());
        return 1;
    }

    const unsigned long long values = static_cast<unsigned long long>(patients) * kVisits;
    const unsigned long long idBytes = static_cast<unsigned long long>(patients) * cohort::patientId(0).size() * 2;
    std::FILE *info = std::fopen((target + ".info").c_str(), "w");
    if (!info)
        return 1;
    std::fprintf(info, "lines %llu\npatients %u\nvalues %llu\ndata_bytes %llu\n", values, patients, values,
                 values * 8 + values * 8 + idBytes);
    return std::fclose(info) == 0 ? 0 : 1;
}
