// Compression into the SZDD form that the platform's LZ expansion
// (LZOpenFile, LZRead) reads: a 14-byte header, then LZSS over a 4096-byte
// window that starts filled with blanks.
#pragma once
#include <cstdint>
#include <vector>

// `lastChar` is the character the compressed name replaced by "_", which
// the header keeps.
std::vector<std::uint8_t> CompressSzdd(const std::vector<std::uint8_t>& data,
                                       char lastChar);
