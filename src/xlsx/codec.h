#pragma once

namespace xlsx::detail {

// The library that inflates the zip entries read and deflates the ones written. Both produce
// and accept plain deflate streams, so a file is the same to every reader whichever wrote it;
// ISA-L is several times faster, zlib is there on every platform. A build configured with
// HBA1C_ZLIB_ONLY has zlib alone.
enum class Codec { Zlib, Isal };

// Whether this build has ISA-L.
constexpr bool isalBuiltIn()
{
#ifdef HBA1C_ZLIB_ONLY
    return false;
#else
    return true;
#endif
}

// The codec used from now on: ISA-L where built in (unless HBA1C_CODEC=zlib is set), else zlib. Tests run both on the same files;
// setting Isal in a build without it keeps zlib. Not to be changed while a file is being read or
// written.
Codec codec();
void setCodec(Codec codec);

} // namespace xlsx::detail
