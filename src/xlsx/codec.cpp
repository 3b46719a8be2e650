#include "codec.h"

#include <atomic>

namespace xlsx::detail {

namespace {
std::atomic<Codec> chosen{isalBuiltIn() ? Codec::Isal : Codec::Zlib};
}

Codec codec() { return chosen.load(std::memory_order_relaxed); }

void setCodec(Codec value) { chosen.store(isalBuiltIn() ? value : Codec::Zlib, std::memory_order_relaxed); }

} // namespace xlsx::detail
