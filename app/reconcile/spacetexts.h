// The texts of the drive-space records as the statistics show them: the
// figures of each record's row, the column headers and the summary line.
// The dialog "ShowSpace" and the console runner's report both use them.
#pragma once
#include "core/platform.h"

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "core/results.h"

// Room for one formatted figure ("-2097152.0K" and far more).
inline constexpr std::size_t SpaceNumberSize = 32;

// A number of clusters as the dialog shows it: the bytes (counted as a
// double, so any 32-bit figure fits) in megabytes with one decimal ("1.0M")
// when above 1048576, otherwise in kilobytes ("1024.0K", "-4.0K").
void FormatSpaceNumber(char* dest, std::size_t destSize,
                       std::int32_t clusters, std::uint32_t clusterSize);

// What one row shows, read from its space record.
struct SpaceRowTexts {
  char Drive[MAX_PATH];  // the letter and ":", or the record's base directory
  char FreeAtStart[SpaceNumberSize];
  char SpaceNeeded[SpaceNumberSize];
  char SpaceUsed[SpaceNumberSize];
  char SpaceLeft[SpaceNumberSize];
  std::uint16_t EnoughSpace;
};

// Locks the record (with the tags of SpaceBoxDisplayItem), forms its texts
// and unlocks it. ResultOk or ResultFatal.
Result ReadSpaceRow(HWND owner, MemHandle record, SpaceRowTexts* row);

// String-table text of the header above figure column 1 to 4: the third
// names the space actually used once a reconciliation has run.
int SpaceHeaderText(int column);

// String-table text of the summary line, from RunOutcome and
// InsufficientSpace.
int SpaceSummaryText();
