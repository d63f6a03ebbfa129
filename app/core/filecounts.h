// The six counters kept per sub-directory, per task and for all tasks.
#pragma once
#include <cstdint>

enum FileCountIndex {
  CountTotal = 0,
  CountCopied,          // copied or updated
  CountExcluded,
  CountExcludedByUser,
  CountErrored,
  CountUpToDate,
  FileCountKinds
};

// 32-bit, so a run is not stopped at 32767 files.
using FileCounter = std::uint32_t;
