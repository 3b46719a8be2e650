#include "codec.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace xlsx::detail {

namespace {

// HBA1C_CODEC=zlib in the environment runs a build with ISA-L on zlib instead, so that the tests
// and the benchmarks can take both roads with the same programs.
Codec initialCodec()
{
    const char *asked = std::getenv("HBA1C_CODEC");
    if (asked && std::strcmp(asked, "zlib") == 0)
        return Codec::Zlib;
    return isalBuiltIn() ? Codec::Isal : Codec::Zlib;
}

std::atomic<Codec> chosen{initialCodec()};

} // namespace

Codec codec() { return chosen.load(std::memory_order_relaxed); }

void setCodec(Codec value) { chosen.store(isalBuiltIn() ? value : Codec::Zlib, std::memory_order_relaxed); }

} // namespace xlsx::detail
