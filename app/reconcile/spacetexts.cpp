/*
 * Turns a drive-space record's cluster counts into display text and picks the matching string ids.
 * ReadSpaceRow formats its four figures with the record's one cluster size, while header and
 * summary depend on the shared run state.
 */
#include "reconcile/spacetexts.h"

#include <cstdio>

#include "resources/resource.h"
#include "scan/runstate.h"
#include "scan/space.h"

namespace {

constexpr double kKilobyte = 1024.0;
constexpr double kMegabyte = 1048576.0;

}  // namespace

void FormatSpaceNumber(char* dest, std::size_t destSize, std::int32_t clusters,
                       std::uint32_t clusterSize) {
  if (destSize == 0) return;
  // Without the cast the 32-bit product would be unsigned and wrap; -2 clusters of 2048 bytes must
  // give -4096, shown as "-4.0K".
  const double value = static_cast<double>(clusters) * clusterSize;
  // Negative figures of any size fail this test and stay in kilobytes.
  if (value > kMegabyte) {
    std::snprintf(dest, destSize, "%#1.1fM", value / kMegabyte);
  } else {
    std::snprintf(dest, destSize, "%1.1fK", value / kKilobyte);
  }
}

int SpaceHeaderText(int column) {
  switch (column) {
    case 1: return IDS_SPACE_FREE_AT_START;
    case 2: return IDS_SPACE_NEEDED;
    case 3:
      return RunOutcome == RunReconciled ? IDS_SPACE_ACTUALLY_USED
                                         : IDS_SPACE_WOULD_BE_USED;
    case 4: return IDS_SPACE_LEFT;
  }
  return 0;
}

int SpaceSummaryText() {
  switch (RunOutcome) {
    case RunCancelled: return IDS_RUN_CANCELLED;
    case RunFailed: return IDS_RUN_ERROR;
    case RunReconciled: return IDS_RUN_RECONCILED;
  }
  // Reached only for the remaining outcomes, so a cancelled, failed or reconciled run takes
  // precedence over the space verdict.
  return InsufficientSpace != 0 ? IDS_SPACE_INSUFFICIENT : IDS_SPACE_ENOUGH;
}

Result ReadSpaceRow(HWND owner, MemHandle record, SpaceRowTexts* row) {
  SpaceRecord* space = nullptr;
  Result result =
      LockGlobalMemory(owner, "SpaceBoxDisplayItem (1)", record, &space);
  // After a failed lock the row is left unwritten and there is nothing to unlock.
  if (result != ResultOk) return result;
  SpaceRecordName(*space, row->Drive, sizeof row->Drive);
  const std::uint32_t size = space->ClusterSize;
  FormatSpaceNumber(row->FreeAtStart, sizeof row->FreeAtStart,
                    space->FreeAtStart, size);
  FormatSpaceNumber(row->SpaceNeeded, sizeof row->SpaceNeeded,
                    space->SpaceNeeded, size);
  FormatSpaceNumber(row->SpaceUsed, sizeof row->SpaceUsed, space->SpaceUsed,
                    size);
  FormatSpaceNumber(row->SpaceLeft, sizeof row->SpaceLeft, space->SpaceLeft,
                    size);
  row->EnoughSpace = space->EnoughSpace;
  return UnlockGlobalMemory(owner, "SpaceBoxDisplayItem (2)", record);
}
