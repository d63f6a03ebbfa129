// The log file's own section-and-key writer. It leaves the file exactly as
// the platform's profile-string writer would (sections in the order made, a
// new key at the end of its section, a key written again replaced where it
// stands, every line ended by CR LF, no blank lines), but the platform's
// writer reads and rewrites the whole file for every key, so a run's cost
// would grow with the square of its entries. This one keeps the file's lines
// in memory and writes only from the first byte that changes: appending to
// the last section costs the new line alone. Each write is on disk (written,
// not flushed) when the call returns. Whenever the file is not known line for line (first use,
// changed by someone else, a value the platform would alter on its next
// reading, a file in another encoding), the write goes through the platform
// writer and the lines are read back from what it wrote.
#pragma once
#include <cstddef>
#include <cstdint>

// Writes `value` under `key` in `section` of `file` (a full path). False when
// the file could not be written. With `keepOpen` the file stays open for the
// next write, until ReleaseLogFile: opening and closing it costs more than
// an entry, so a run keeps it open while its entries come one after another.
bool WriteLogValue(const char* section, const char* key, const char* value,
                   const char* file, bool keepOpen = false);

// Closes the file if a write kept it open (every kind of sharing allowed,
// but a file held open cannot be removed or replaced by name); the next
// write opens it again.
void ReleaseLogFile();

// Drops what the writer knows of the file and lets go of it, after it has
// been replaced or emptied behind the writer's back.
void ForgetLogLines();

namespace logwriter_testing {
// Every write also goes through the platform writer into `path` (nullptr
// stops it), and ForgetLogLines empties that file, so a test can compare the
// two files byte for byte after every write.
void MirrorTo(const char* path);
// Bytes written to disk so far: what the fast writes wrote, plus the whole
// file for each write left to the platform.
std::uint64_t BytesWritten();
}  // namespace logwriter_testing
