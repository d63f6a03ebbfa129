// Result codes returned by every routine of the program's logic. Codes are
// compared for equality only; a caller passes on any code it does not handle.
#pragma once
#include <cstdint>

using Result = std::uint16_t;

inline constexpr Result ResultOk = 501;
inline constexpr Result ResultFatal = 502;
inline constexpr Result ResultCancel = 503;
inline constexpr Result ResultStop = 504;
inline constexpr Result ResultBadScript = 508;
inline constexpr Result ResultNoScript = 509;
inline constexpr Result ResultDriveError = 510;
inline constexpr Result ResultNoDrive = 511;
inline constexpr Result ResultDirExists = 512;
inline constexpr Result ResultNoDir = 513;
inline constexpr Result ResultEntryFound = 514;
inline constexpr Result ResultFileMissing = 515;
inline constexpr Result ResultNoMoreEntries = 516;
inline constexpr Result ResultMatch = 517;
inline constexpr Result ResultNoMatch = 518;
inline constexpr Result ResultNo = 519;
inline constexpr Result ResultYesToAll = 520;
inline constexpr Result ResultYes = 521;
inline constexpr Result ResultTaskDisabled = 521;  // same code as ResultYes
inline constexpr Result ResultTaskEnabled = 522;
inline constexpr Result ResultNoArgument = 524;
inline constexpr Result ResultTooManyArguments = 525;
inline constexpr Result ResultNoParent = 526;
inline constexpr Result ResultParentOk = 527;
inline constexpr Result ResultNotListed = 528;
inline constexpr Result ResultViewerRefused = 530;
inline constexpr Result ResultNotLogFile = 531;
inline constexpr Result ResultRetry = 532;
inline constexpr Result ResultNewLogFile = 533;
inline constexpr Result ResultNoLogging = 534;
inline constexpr Result ResultOverwriteLog = 535;
inline constexpr Result ResultUnknownEvent = 536;
inline constexpr Result ResultVerifyFailed = 537;
inline constexpr Result ResultMaskRejected = 538;
inline constexpr Result ResultDirExcluded = 539;
inline constexpr Result ResultListUnchanged = 541;
inline constexpr Result ResultNoActiveTask = 549;
inline constexpr Result ResultNoMemory = 550;

// The name of a result code ("ResultOk"), or nullptr for a number that is
// not one (input checks return message numbers instead).
const char* ResultName(Result code);
