// The constant added to the checksum of "Setup.inf". The setup program and
// the distribution builder both take it from here, so the two cannot drift.
#pragma once
#include <cstdint>

inline constexpr std::uint16_t InfChecksumAddend = 0x5D16;
