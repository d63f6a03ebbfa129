// Checks of file names, base directory names and directory masks, as a
// long-name file system allows them. Each gives ResultOk or the number of
// the message that names the fault; the caller shows that message (numbers
// named in resources/resource.h).
#pragma once
#include "core/results.h"

// A file name or, with `wildcards`, a file mask: ResultOk, 370, 371, 373
// or 377.
Result ValidateFileName(const char* name, bool wildcards);

// A base directory (a full path, long or 8.3 components): ResultOk, 382,
// 383, 384.
Result ValidateDirectoryName(const char* path);

// A directory mask: ResultOk, 378, 380, 395, or ResultMaskRejected for an
// empty mask, which has no message of its own.
Result ValidateDirMask(const char* mask);
