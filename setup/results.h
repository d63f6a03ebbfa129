// The setup program's own result codes. They are not the main program's:
// the two programs share nothing at run time.
#pragma once
#include <cstdint>

using SetupResult = std::uint16_t;

inline constexpr SetupResult SetupOk = 501;
// A step failed; on the Init page, the fatal end.
inline constexpr SetupResult SetupFailure = 502;
inline constexpr SetupResult SetupCancel = 503;
inline constexpr SetupResult WindowsIs95 = 504;
inline constexpr SetupResult WindowsIsNT = 505;
inline constexpr SetupResult InfMissing = 506;
inline constexpr SetupResult InfWrongVersion = 507;
inline constexpr SetupResult FileUnreadable = 508;
inline constexpr SetupResult FileCorrupted = 509;
inline constexpr SetupResult InfFaulty = 510;
inline constexpr SetupResult SetupRetry = 511;
inline constexpr SetupResult SetupFailed = 512;
inline constexpr SetupResult DirMissing = 513;
inline constexpr SetupResult DirExists = 514;
inline constexpr SetupResult DriveMissing = 515;
