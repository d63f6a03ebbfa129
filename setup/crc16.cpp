/*
 * Computes the CRC a byte at a time from a 256-entry table built at compile time, with one entry
 * for each value of the top byte.
 */
#include "crc16.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t value = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      value = static_cast<std::uint16_t>((value & 0x8000) ? (value << 1) ^ 0x1021
                                                          : value << 1);
    }
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

}  // namespace

std::uint16_t Crc16Update(std::uint16_t crc, const void* bytes,
                          std::size_t length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < length; ++i) {
    // The top byte leaves the register and, combined with the input byte, picks the entry that
    // stands for its eight single-bit steps.
    crc = static_cast<std::uint16_t>((crc << 8) ^ kTable[((crc >> 8) ^ p[i]) & 0xFF]);
  }
  return crc;
}

std::uint16_t Crc16Text(const char* text) {
  return Crc16(text, std::strlen(text));
}
