/*
 * Reports the size, time and attributes of files, cuts and flushes open ones, and respells paths
 * between the program's form and the Linux one. Work on a path goes through the drive mapping
 * first, while work on a handle goes straight to its descriptor. Path results are built in a
 * std::string and handed to the caller's buffer by one shared helper, which refuses a result that
 * does not fit instead of cutting it short. Failures return false with a Win32 error number
 * recorded. The only state carried between calls is an open file's position, which a seek sets and
 * a cut then uses.
 */
#include "services/filedetails.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/posix/hostpaths.h"
#include "services/posix/nativefile.h"

namespace {

// The terminator needs room too: 259 characters fit a buffer of 260, 260 do not. A result that is
// too long leaves an empty string, never a partial path that could name another file.
bool Copy(const std::string& text, char* dest, std::size_t destSize) {
  if (text.size() >= destSize) {
    if (destSize > 0) dest[0] = '\0';
    return FailWithError(ERROR_FILENAME_EXCED_RANGE);
  }
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return true;
}

// Reads errno, so it must run directly after the failed call, before anything else can change it.
bool Failed() { return FailWithError(ErrorOfErrno(errno, false)); }

}  // namespace

// The stat follows links, so a link reports its target's facts. It also yields the spelling found
// on disk, which the attribute lookup needs to read the hidden and system bits.
bool ReadPathFacts(const char* path, FileFacts* facts) {
  struct stat info;
  std::string host;
  if (!StatProgramPath(path, &info, &host)) return false;
  facts->Attr = AttributesOfEntry(host, info);
  facts->Size = S_ISDIR(info.st_mode) ? 0 : static_cast<std::uint64_t>(info.st_size);
  facts->WriteTime = TicksOfTime(info.st_mtim);
  return true;
}

// A handle gives size and time only; Attr is set to 0, not looked up.
bool ReadOpenFileFacts(FileHandle file, FileFacts* facts) {
  struct stat info;
  if (fstat(FileDescriptor(file), &info) != 0) return Failed();
  facts->Size = static_cast<std::uint64_t>(info.st_size);
  facts->WriteTime = TicksOfTime(info.st_mtim);
  facts->Attr = 0;
  return true;
}

bool SeekFile(FileHandle file, std::uint64_t offset) {
  return lseek(FileDescriptor(file), static_cast<off_t>(offset), SEEK_SET) >= 0 ||
         Failed();
}

// The end moves to the current position, so seek first. A position past the old end lengthens the
// file with zeros.
bool CutFileHere(FileHandle file) {
  const int descriptor = FileDescriptor(file);
  const off_t here = lseek(descriptor, 0, SEEK_CUR);
  return (here >= 0 && ftruncate(descriptor, here) == 0) || Failed();
}

// WriteToFile keeps no buffer of its own, so only the kernel's data is left to push out.
bool FlushFile(FileHandle file) { return fsync(FileDescriptor(file)) == 0 || Failed(); }

// The file is created, closed and left empty to reserve its name. It is made under the Linux path,
// but dest receives the program path.
bool MakeTemporaryFile(const char* directory, const char* prefix, char* dest,
                       std::size_t destSize) {
  // As the platform names them: the prefix, four hexadecimal digits, .TMP.
  std::string base;
  if (!MapProgramPath(directory, &base)) return Copy(std::string(), dest, 0);
  std::string full;
  FullProgramPath(directory, &full);
  if (full.back() != '\\') full += '\\';
  if (base.back() != '/') base += '/';
  // Starting from the process number keeps processes apart: 70000 is 0x11170, so the first try
  // ends in 1170.TMP.
  unsigned start = static_cast<unsigned>(getpid()) & 0xFFFF;
  for (unsigned n = 0; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "%.3s%04X.TMP", prefix,
                  (start + n) & 0xFFFF ? (start + n) & 0xFFFF : 1);
    // O_EXCL makes the check and the creation one step, so two processes cannot both take a name.
    const int descriptor = open((base + name).c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
      if (errno == EEXIST) continue;
      if (destSize > 0) dest[0] = '\0';
      return FailWithError(ErrorOfErrno(errno, true));
    }
    close(descriptor);
    if (Copy(full + name, dest, destSize)) return true;
    // The caller never learns this name, so the file would be left behind.
    unlink((base + name).c_str());
    return false;
  }
  if (destSize > 0) dest[0] = '\0';
  return FailWithError(ERROR_FILE_EXISTS);
}

bool MakeFullPathName(const char* path, char* dest, std::size_t destSize,
                      std::size_t* nameOffset) {
  std::string full;
  if (!FullProgramPath(path, &full)) {
    if (destSize > 0) dest[0] = '\0';
    return FailWithError(ERROR_PATH_NOT_FOUND);
  }
  if (!Copy(full, dest, destSize)) return false;
  if (nameOffset != nullptr) {
    const std::size_t slash = full.rfind('\\');
    *nameOffset = slash == std::string::npos ? full.size() : slash + 1;
  }
  return true;
}

bool MakeShortPathName(const char* path, char* dest, std::size_t destSize) {
  std::string full;
  if (!FullProgramPath(path, &full)) return Copy(std::string(), dest, 0);
  // Each component by its 8.3 name, as a search of its directory gives it.
  std::string shortPath = full.substr(0, 3);
  std::string longPath = shortPath;
  std::size_t start = 3;
  while (start < full.size()) {
    std::size_t end = full.find('\\', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    FindState state;
    DirEntry entry;
    const bool found =
        FindFirstEntry((longPath + part).c_str(), SearchAllEntries, &state, &entry);
    // Needed after a failed search as well, since FindFirstEntry may already have allocated its
    // state.
    EndFind(&state);
    if (!found) return Copy(std::string(), dest, 0);
    if (longPath.back() != '\\') longPath += '\\';
    if (shortPath.back() != '\\') shortPath += '\\';
    longPath += entry.FullName;
    shortPath += entry.ShortName;
    start = end + 1;
  }
  return Copy(shortPath, dest, destSize);
}

// A name that does not exist still succeeds, as the mapping only tries for its spelling on disk.
bool MakeHostPath(const char* path, char* dest, std::size_t destSize) {
  std::string host;
  if (!MapProgramPath(path, &host)) return Copy(std::string(), dest, 0);
  return Copy(host, dest, destSize);
}

bool MakeProgramPath(const char* hostPath, char* dest, std::size_t destSize) {
  std::string text = hostPath;
  const bool windowsForm = text.size() >= 2 && text[1] == ':';
  if (windowsForm || text.find('/') == std::string::npos) {
    // A program path, or a bare name: taken against the current directory.
    std::string full;
    if (!FullProgramPath(hostPath, &full)) return Copy(std::string(), dest, 0);
    return Copy(full, dest, destSize);
  }
  if (text[0] != '/') {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return Copy(std::string(), dest, 0);
    std::string absolute = here;
    absolute += '/';
    absolute += text;
    text = absolute;
  }
  // "." and ".." as the shell would resolve them, runs of "/" as one.
  std::string plain;
  std::size_t start = 1;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    // Works on the text alone: /home/u/../x//y becomes /home/x/y, and ".." at the root stays
    // there.
    if (part == "..") {
      const std::size_t slash = plain.rfind('/');
      plain.resize(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      plain += '/';
      plain += part;
    }
    start = end + 1;
  }
  if (plain.empty()) plain.push_back('/');
  std::string program;
  if (!ProgramPathOfHost(plain, &program)) {
    if (destSize > 0) dest[0] = '\0';
    return FailWithError(ERROR_PATH_NOT_FOUND);
  }
  return Copy(program, dest, destSize);
}
