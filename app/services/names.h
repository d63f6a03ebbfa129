// Checks of 8.3 file names, base directory names and directory masks. Each
// gives ResultOk or the number of the message that names the fault; the
// caller shows that message.
#pragma once
#include "core/results.h"

// The messages the checks name.
inline constexpr Result MsgFileNameTooLong = 370;       // "%s is too long"
inline constexpr Result MsgNoFileName = 371;
inline constexpr Result MsgFileNameNoStopTooLong = 372;  // over 8, no stop
inline constexpr Result MsgTooManyStops = 373;
inline constexpr Result MsgFirstPartTooLong = 374;
inline constexpr Result MsgFirstPartEmpty = 375;
inline constexpr Result MsgSecondPartTooLong = 376;
inline constexpr Result MsgInvalidFileChar = 377;
inline constexpr Result MsgInvalidMaskChar = 378;
inline constexpr Result MsgMaskHasDrive = 380;
inline constexpr Result MsgNoDirName = 382;
inline constexpr Result MsgDirWronglyFormatted = 383;
inline constexpr Result MsgInvalidDirChar = 384;
inline constexpr Result MsgDirMaskTooLong = 395;

// A file name or, with `wildcards`, a file mask: ResultOk or 370 to 377.
Result ValidateFileName(const char* name, bool wildcards);

// A base directory (a full path of 8.3 components): ResultOk, 382, 383, 384.
Result ValidateDirectoryName(const char* path);

// A directory mask: ResultOk, 378, 380, 395, or ResultMaskRejected for an
// empty mask, which has no message of its own.
Result ValidateDirMask(const char* mask);
