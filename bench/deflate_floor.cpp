// The floor under writing a workbook of cells: the sheets' XML, already in memory, compressed in
// blocks of 1 MiB on all the processors this process may run on, each block primed with the 32 KiB
// before it (as pigz does), so the output is as small as one stream's. Nothing else: no XML to
// generate, no zip container, no file. Each sheet of the given workbook is inflated (not timed),
// then compressed (timed); the times add up. The codec is the streaming writer's: zlib at its
// level and search (--codec zlib, the default), or ISA-L at its highest level, 3 (--codec isal, in
// a build with ISA-L), the floor a writer on ISA-L would have.
//
// Usage: hba1c-bench-deflate-floor IN.xlsx [--threads T] [--codec isal|zlib]
// Prints "floor_ms X", "xml_bytes N", "deflated_bytes N", "threads T" and "codec C LEVEL".

#include "blockdeflater.h"
#include "codec.h"

#include <zip.h>
#include <zlib.h>

#ifndef HBA1C_ZLIB_ONLY
#include <isa-l/igzip_lib.h>
#endif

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
constexpr std::size_t kWindow = xlsx::detail::kDeflateWindow;
constexpr xlsx::detail::SheetDeflateTuning kZlib = xlsx::detail::kSheetDeflate;
constexpr int kIsalLevel = 3;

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

// Runs work on the given number of threads and waits for them.
template<typename Work>
void onThreads(int threads, Work work)
{
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(work);
    for (std::thread &thread : pool)
        thread.join();
}

// Compresses the whole text in blocks on threads; returns the compressed bytes (0 on failure).
std::size_t compressZlib(const std::string &xml, int threads)
{
    const std::size_t blocks = std::max<std::size_t>(1, (xml.size() + kBlock - 1) / kBlock);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        z_stream z{};
        if (deflateInit2(&z, kZlib.level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            failed = true;
            return;
        }
        std::string out;
        for (std::size_t b = next++; b < blocks; b = next++) {
            const std::size_t begin = b * kBlock;
            const std::size_t end = std::min(xml.size(), begin + kBlock);
            deflateReset(&z);
            deflateTune(&z, kZlib.goodLength, kZlib.maxLazy, kZlib.niceLength, kZlib.maxChain);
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
    onThreads(threads, work);
    return failed ? 0 : total.load();
}

#ifndef HBA1C_ZLIB_ONLY
std::size_t compressIsal(const std::string &xml, int threads)
{
    const std::size_t blocks = std::max<std::size_t>(1, (xml.size() + kBlock - 1) / kBlock);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> total{0};
    std::atomic<bool> failed{false};
    constexpr std::size_t levelBuffers[] = {0, ISAL_DEF_LVL1_DEFAULT, ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};
    auto work = [&] {
        isal_zstream z;
        isal_deflate_init(&z);
        std::vector<std::uint8_t> levelBuffer(levelBuffers[kIsalLevel]);
        // Room for the whole block: ISA-L falls back on stored blocks where it cannot compress.
        std::string out(kBlock + kBlock / 8 + 65536, '\0');
        for (std::size_t b = next++; b < blocks; b = next++) {
            const std::size_t begin = b * kBlock;
            const std::size_t end = std::min(xml.size(), begin + kBlock);
            const bool last = b + 1 == blocks;
            isal_deflate_reset(&z);
            z.level = kIsalLevel;
            z.level_buf = levelBuffer.data();
            z.level_buf_size = std::uint32_t(levelBuffer.size());
            z.end_of_stream = last ? 1 : 0;
            z.flush = last ? NO_FLUSH : SYNC_FLUSH;
            if (begin > 0) {
                const std::size_t from = begin > kWindow ? begin - kWindow : 0;
                isal_deflate_set_dict(&z, reinterpret_cast<std::uint8_t *>(const_cast<char *>(xml.data() + from)),
                                      std::uint32_t(begin - from));
            }
            z.next_in = reinterpret_cast<std::uint8_t *>(const_cast<char *>(xml.data() + begin));
            z.avail_in = std::uint32_t(end - begin);
            z.next_out = reinterpret_cast<std::uint8_t *>(out.data());
            z.avail_out = std::uint32_t(out.size());
            const int result = isal_deflate(&z);
            if (result != COMP_OK || z.avail_in != 0 || z.avail_out == 0
                || (last && z.internal_state.state != ZSTATE_END))
                failed = true;
            total += out.size() - z.avail_out;
        }
    };
    onThreads(threads, work);
    return failed ? 0 : total.load();
}
#endif

} // namespace

int main(int argc, char **argv)
{
    constexpr bool isalBuilt = xlsx::detail::isalBuiltIn();
    bool isal = false;
    int threads = processorsAvailable();
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; i += 2) {
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            usage = true;
        else if (std::strcmp(argv[i], "--threads") == 0)
            threads = std::max(1, std::atoi(value));
        else if (std::strcmp(argv[i], "--codec") == 0 && std::strcmp(value, "zlib") == 0)
            isal = false;
        else if (std::strcmp(argv[i], "--codec") == 0 && std::strcmp(value, "isal") == 0 && isalBuilt)
            isal = true;
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: hba1c-bench-deflate-floor IN.xlsx [--threads T] [--codec isal|zlib]\n");
        return 2;
    }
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
#ifdef HBA1C_ZLIB_ONLY
        const std::size_t size = compressZlib(xml, threads);
#else
        const std::size_t size = isal ? compressIsal(xml, threads) : compressZlib(xml, threads);
#endif
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (size == 0) {
            std::fprintf(stderr, "hba1c-bench-deflate-floor: %s failed on %s\n", isal ? "ISA-L" : "zlib", name);
            return 1;
        }
        xmlBytes += xml.size();
        deflated += size;
    }
    zip_discard(archive);
    std::printf("floor_ms %.3f\nxml_bytes %zu\ndeflated_bytes %zu\nthreads %d\ncodec %s %d\n", seconds * 1000, xmlBytes,
                deflated, threads, isal ? "isal" : "zlib", isal ? kIsalLevel : kZlib.level);
    return 0;
}
