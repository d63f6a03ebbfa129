// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, most
// significant bit first, no reflection, no final exclusive-or), which
// "Setup.inf" records for every distribution file and for its own values.
// The distribution builder computes it with this same code.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr std::uint16_t Crc16Start = 0xFFFF;

// Continues a CRC over more bytes; start with Crc16Start.
std::uint16_t Crc16Update(std::uint16_t crc, const void* bytes,
                          std::size_t length);

inline std::uint16_t Crc16(const void* bytes, std::size_t length) {
  return Crc16Update(Crc16Start, bytes, length);
}

// The CRC of a text, without its terminator.
std::uint16_t Crc16Text(const char* text);
