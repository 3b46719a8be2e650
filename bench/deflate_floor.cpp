// The floor under writing a workbook of cells: the sheets' XML, already in memory, compressed by
// zlib at the level libxlsxwriter uses (6), in blocks of 1 MiB on all the processors this process
// may run on, each block primed with the 32 KiB before it (as pigz does), so the output is as
// small as one stream's. Nothing else: no XML to generate, no zip container, no file. Each sheet
// of the given workbook is inflated (not timed), then compressed (timed); the times add up.
//
// Usage: hba1c-bench-deflate-floor IN.xlsx [--threads T]
// Prints "floor_ms X", "xml_bytes N", "deflated_bytes N" and "threads T".

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

constexpr std::size_t kBlock = 1024 * 1024;
constexpr std::size_t kWindow = 32768;

int processorsAvailable()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

bool inflateEntry(zip_t *archive, zip_uint64_t index, std::string *out)
{
    zip_stat_t stat;
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return false;
    out->resize(stat.size);
    zip_file_t *file = zip_fopen_index(archive, index, 0);
    if (!file)
        return false;
    const bool ok = zip_fread(file, out->data(), stat.size) == zip_int64_t(stat.size);
    zip_fclose(file);
    return ok;
}

// Compresses the whole text in blocks on threads; returns the compressed bytes (0 on failure).
std::size_t compress(const std::string &xml, int threads)
{
    const std::size_t blocks = std::max<std::size_t>(1, (xml.size() + kBlock - 1) / kBlock);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        z_stream z{};
        if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            failed = true;
            return;
        }
        std::string out;
        for (std::size_t b = next++; b < blocks; b = next++) {
            const std::size_t begin = b * kBlock;
            const std::size_t end = std::min(xml.size(), begin + kBlock);
            deflateReset(&z);
            if (begin > 0) {
                const std::size_t from = begin > kWindow ? begin - kWindow : 0;
                deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(xml.data() + from), uInt(begin - from));
            }
            out.resize(deflateBound(&z, uLong(end - begin)) + 64);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(xml.data() + begin));
            z.avail_in = uInt(end - begin);
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = uInt(out.size());
            const bool last = b + 1 == blocks;
            const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            if ((last && result != Z_STREAM_END) || (!last && result != Z_OK) || z.avail_in != 0)
                failed = true;
            total += out.size() - z.avail_out;
        }
        deflateEnd(&z);
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread &thread : pool)
        thread.join();
    return failed ? 0 : total.load();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--threads") == 0)) {
        std::fprintf(stderr, "usage: hba1c-bench-deflate-floor IN.xlsx [--threads T]\n");
        return 2;
    }
    const int threads = argc == 4 ? std::max(1, std::atoi(argv[3])) : processorsAvailable();
    int status = 0;
    zip_t *archive = zip_open(argv[1], ZIP_RDONLY, &status);
    if (!archive) {
        std::fprintf(stderr, "hba1c-bench-deflate-floor: cannot open %s\n", argv[1]);
        return 1;
    }
    double seconds = 0;
    std::size_t xmlBytes = 0;
    std::size_t deflated = 0;
    std::string xml;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), 0);
        if (!name || std::strncmp(name, "xl/worksheets/", 14) != 0)
            continue;
        if (!inflateEntry(archive, zip_uint64_t(i), &xml)) {
            std::fprintf(stderr, "hba1c-bench-deflate-floor: cannot read %s\n", name);
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::size_t size = compress(xml, threads);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (size == 0) {
            std::fprintf(stderr, "hba1c-bench-deflate-floor: zlib failed on %s\n", name);
            return 1;
        }
        xmlBytes += xml.size();
        deflated += size;
    }
    zip_discard(archive);
    std::printf("floor_ms %.3f\nxml_bytes %zu\ndeflated_bytes %zu\nthreads %d\n", seconds * 1000, xmlBytes, deflated,
                threads);
    return 0;
}
