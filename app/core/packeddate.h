// The MS-DOS file date (high 16 bits) and time (low 16 bits) in one number,
// compared as unsigned.
#pragma once
#include <cstdint>

using PackedDateTime = std::uint32_t;
