/*
 * Makes, reads, compares and removes directory trees for tests, and hands out scratch directories
 * and mapped drives. A tree is a flat list of entries with paths relative to a base: MakeTree
 * writes such a list to disk, ReadTree turns the disk back into one, and SameTree matches two
 * lists by upper-cased path. The disk itself is reached through the Disk calls. Scratch
 * directories lie under one root for the whole process, claimed on first use and removed at exit,
 * while each directory goes when its object does.
 */
#include "support/trees.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

namespace {

constexpr std::uint8_t kAttrBits = AttrReadOnly | AttrHidden | AttrSystem | AttrArchive;
// Contents beyond this are not compared byte by byte.
constexpr std::uint64_t kMaxCompared = 1u << 24;

// Either part may be empty, and a base that ends in a backslash, such as Z:\, gets no second one.
std::string Join(const std::string& base, const std::string& below) {
  if (below.empty()) return base;
  if (base.empty()) return below;
  if (base.back() == '\\') return base + below;
  return base + "\\" + below;
}

// Gives "A" for "A\B" and "" for a bare name, which is what ends the walks up through the parents.
std::string Parent(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string AttrText(std::uint8_t attr) {
  std::string text;
  if (attr & AttrReadOnly) text += 'R';
  if (attr & AttrHidden) text += 'H';
  if (attr & AttrSystem) text += 'S';
  if (attr & AttrArchive) text += 'A';
  return text.empty() ? "none" : text;
}

// Goes up until something exists, then makes the missing directories on the way back down. A file
// in the way gives false.
bool MakeDirs(const std::string& path) {
  bool directory = false;
  if (DiskExists(path, &directory)) return directory;
  std::string parent = Parent(path);
  // The climb stops at a bare drive such as "Z:", which cannot be made.
  if (!parent.empty() && parent.back() != ':' && !MakeDirs(parent)) return false;
  // Another process may have made the directory since the check above, so a failed attempt still
  // counts when the directory is there.
  return DiskMakeDir(path) || (DiskExists(path, &directory) && directory);
}

// The exact time wins over the packed one, which knows only steps of two seconds.
bool ToFileTicks(const TreeEntry& entry, FileTicks* utc) {
  return LocalToTicks(entry.hasExactTime ? entry.exactTime : UnpackDate(entry.time), utc);
}

testing::AssertionResult SetTime(const std::string& path, const TreeEntry& entry) {
  FileTicks utc;
  if (!ToFileTicks(entry, &utc))
    return testing::AssertionFailure() << "bad date for " << path;
  if (!DiskSetWriteTime(path, utc))
    return testing::AssertionFailure() << "cannot date " << path << ": " << DiskError();
  return testing::AssertionSuccess();
}

// Clearing the attributes fails when the file is new, so that result is not looked at; the write
// decides.
testing::AssertionResult WriteFileWithSize(const std::string& path,
                                           const std::string& content,
                                           std::uint64_t size) {
  // A file left read-only by an earlier make is replaced, not refused.
  DiskSetAttr(path, 0);
  if (!DiskWriteFile(path, content, size))
    return testing::AssertionFailure() << "cannot write " << path << ": " << DiskError();
  return testing::AssertionSuccess();
}

PackedDateTime FromFileTicks(FileTicks utc, SYSTEMTIME* exact) {
  *exact = TicksToLocal(utc);
  return PackDate(*exact);
}

testing::AssertionResult ReadContent(const std::string& path, std::string* content) {
  if (!DiskReadFile(path, content))
    return testing::AssertionFailure() << "cannot read " << path << ": " << DiskError();
  return testing::AssertionSuccess();
}

// Walks depth first and keeps paths relative to the base: "B.TXT" found below "A" is listed as
// "A\B.TXT". The first failure ends the whole walk, leaving in the tree what was read until then.
testing::AssertionResult ReadDir(const std::string& base, const std::string& below,
                                 const ReadOptions& options, Tree* tree) {
  std::string dir = Join(base, below);
  std::vector<DiskEntry> entries;
  if (!DiskList(dir, &entries))
    return testing::AssertionFailure() << "cannot list " << dir << ": " << DiskError();
  // The platform's order varies, so siblings are sorted to give the same list for the same tree.
  std::sort(entries.begin(), entries.end(), [](const DiskEntry& a, const DiskEntry& b) {
    return CompareDiskNames(a.name, b.name) < 0;
  });
  for (const DiskEntry& data : entries) {
    TreeEntry entry;
    entry.path = Join(below, data.name);
    entry.directory = data.directory;
    entry.attr = data.attr & kAttrBits;
    entry.time = FromFileTicks(data.writeTime, &entry.exactTime);
    entry.hasExactTime = true;
    entry.shortName = data.shortName;
    if (entry.directory) {
      // The directory goes in before its contents, and as a copy, because its path is still needed
      // for the descent.
      tree->push_back(entry);
      testing::AssertionResult inner = ReadDir(base, entry.path, options, tree);
      if (!inner) return inner;
      continue;
    }
    entry.size = data.size;
    // A file above the limit is listed with its size but without its bytes, and its content is
    // then not compared.
    entry.contentKnown = entry.size <= options.maxContent;
    if (entry.contentKnown) {
      testing::AssertionResult read =
          ReadContent(Join(base, entry.path), &entry.content);
      if (!read) return read;
    }
    tree->push_back(std::move(entry));
  }
  return testing::AssertionSuccess();
}

// Byte `at` of an entry's content: what was given, then zeros to its size.
char ByteAt(const TreeEntry& entry, std::uint64_t at) {
  return at < entry.content.size() ? entry.content[at] : '\0';
}

// Adds the directories that hold listed entries but are not listed.
Tree WithParents(const Tree& tree) {
  std::set<std::string> listed;
  for (const TreeEntry& entry : tree) listed.insert(UpperName(entry.path));
  Tree full = tree;
  for (const TreeEntry& entry : tree) {
    for (std::string parent = Parent(entry.path); !parent.empty();
         parent = Parent(parent)) {
      // The insert succeeds only for a name not seen before, so a parent shared by several entries
      // is added once.
      if (listed.insert(UpperName(parent)).second) full.push_back(Dir(parent));
    }
  }
  return full;
}

void CompareEntries(const TreeEntry& want, const TreeEntry& got, unsigned what,
                    std::vector<std::string>* faults) {
  auto fault = [&](const std::string& text) {
    faults->push_back("\"" + got.path + "\": " + text);
  };
  // The entries were matched without regard to case, so a difference in spelling has to be caught
  // here.
  if (want.path != got.path)
    fault("name case differs, expected \"" + want.path + "\"");
  if (want.directory != got.directory) {
    fault(got.directory ? "is a directory, expected a file"
                        : "is a file, expected a directory");
    // Once a file is held against a directory, the remaining comparisons would mean nothing.
    return;
  }
  if (what & CompareAttr) {
    // Where the disk cannot keep the archive bit clear, the bit is masked out on both sides.
    std::uint8_t shown = ArchiveBitKept() ? kAttrBits : kAttrBits & ~AttrArchive;
    std::uint8_t wantAttr = want.attr & shown;
    std::uint8_t gotAttr = got.attr & shown;
    if (wantAttr != gotAttr)
      fault("attributes " + AttrText(gotAttr) + ", expected " + AttrText(wantAttr));
  }
  unsigned timeBit = want.directory ? CompareDirTime : CompareTime;
  // A packed time of 0 stands for no date given, and then nothing is compared.
  if ((what & timeBit) && want.time != 0 && got.time != 0 && want.time != got.time)
    fault("date " + DateText(got.time) + ", expected " + DateText(want.time));
  if (want.directory) return;
  if ((what & CompareSize) && want.Size() != got.Size()) {
    fault("size " + std::to_string(got.Size()) + ", expected " +
          std::to_string(want.Size()));
    return;
  }
  // The sizes are checked again because the caller may not have asked for CompareSize; the byte
  // loop needs them equal. Files above 16 MiB (1 << 24) are passed over.
  if ((what & CompareContent) && want.contentKnown && got.contentKnown &&
      want.Size() == got.Size() && want.Size() <= kMaxCompared) {
    for (std::uint64_t at = 0; at < want.Size(); ++at) {
      if (ByteAt(want, at) != ByteAt(got, at)) {
        fault("content differs from byte " + std::to_string(at));
        // One fault for a file is enough; later bytes would only flood the message.
        break;
      }
    }
  }
}

// The process's scratch root, removed at exit.
struct RootHolder {
  std::string path;
  ~RootHolder() {
    // The path is empty when no root could be claimed, and there is nothing to remove.
    if (!path.empty()) RemoveTree(path);
  }
};

// Roots left by test processes that crashed; a day is far longer than any
// test runs.
void RemoveStaleRoots(const std::string& parent) {
  std::vector<DiskEntry> entries;
  if (!DiskList(parent, &entries)) return;
  const FileTicks now = DiskNow();
  const FileTicks day = 24ull * 60 * 60 * 10000000;  // in 100 ns steps
  for (const DiskEntry& entry : entries) {
    const std::string& name = entry.name;
    // Matches only names of the form ClaimRoot gives, DX and six upper-case hex digits such as
    // DX00A1FF, because other programs keep their files in the same parent.
    bool ours = name.size() == 8 && name.compare(0, 2, "DX") == 0 &&
                std::all_of(name.begin() + 2, name.end(), [](char c) {
                  return std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(
                      static_cast<unsigned char>(c));
                });
    // A root dated in the future is kept, as is one whose own date is less than a day old.
    if (ours && entry.directory && now > entry.writeTime + day)
      RemoveTree(Join(parent, name));
  }
}

std::string ClaimRoot() {
  std::string parent = DiskScratchParent();
  if (parent.empty()) return {};
  RemoveStaleRoots(parent);
  // Process ids repeat between Wine prefixes that share /tmp, so the name
  // is claimed by making it, with other numbers tried after the first. They
  // repeat from one run of the suite to the next too, and what a run keeps
  // by path (the last-run records in the prefix) must not meet a later
  // run's trees: the time is in the number as well.
  std::uint32_t seed =
      TestProcessId() * 0x10001u + static_cast<std::uint32_t>(DiskNow() / 10000000);
  for (std::uint32_t attempt = 0; attempt < 4096; ++attempt) {
    // The number is cut to the 24 bits that six hex digits hold. A seed of 0x12341234 gives
    // DX341234 first and DXD249AD next. The step is odd, so no number comes twice within the 4096
    // attempts.
    std::uint32_t number = (seed + attempt * 0x9E3779u) & 0xFFFFFFu;
    char name[16];
    std::snprintf(name, sizeof name, "DX%06lX", static_cast<unsigned long>(number));
    std::string path = Join(parent, name);
    // Making a directory succeeds for one process only, so success is the claim itself.
    if (DiskMakeDir(path)) return path;
    // When the name is still free after the failure, the parent refuses new directories and other
    // numbers would fare no better.
    if (!DiskExists(path)) return {};
  }
  return {};
}

}  // namespace

PackedDateTime PackDate(int year, int month, int day, int hour, int minute,
                        int second) {
  // Years outside 1980 to 2107 do not fit the seven bits and are moved to the nearest end of the
  // range.
  if (year < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
  if (year > 2107) {
    return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
           (59u << 5) | 29u;  // 2107-12-31 23:59:58
  }
  // From the top: 7 bits of year since 1980, 4 of month, 5 of day, 5 of hour, 6 of minute, 5 of
  // half seconds. 2024-03-05 10:20:30 packs as 44, 3, 5, 10, 20, 15, which is 0x5865528F. The
  // other fields are not checked, so an oversized one would spill into its neighbour.
  return (static_cast<PackedDateTime>(year - 1980) << 25) |
         (static_cast<PackedDateTime>(month) << 21) |
         (static_cast<PackedDateTime>(day) << 16) |
         (static_cast<PackedDateTime>(hour) << 11) |
         (static_cast<PackedDateTime>(minute) << 5) |
         static_cast<PackedDateTime>(second / 2);
}

PackedDateTime PackDate(const SYSTEMTIME& time) {
  return PackDate(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond);
}

// Undoes PackDate but for the odd second: 31 was stored as 15 and comes back as 30. The weekday
// and milliseconds stay 0.
SYSTEMTIME UnpackDate(PackedDateTime time) {
  SYSTEMTIME result{};
  result.wYear = static_cast<WORD>(1980 + (time >> 25));
  result.wMonth = static_cast<WORD>((time >> 21) & 0x0F);
  result.wDay = static_cast<WORD>((time >> 16) & 0x1F);
  result.wHour = static_cast<WORD>((time >> 11) & 0x1F);
  result.wMinute = static_cast<WORD>((time >> 5) & 0x3F);
  result.wSecond = static_cast<WORD>((time & 0x1F) * 2);
  return result;
}

std::string DateText(PackedDateTime time) {
  SYSTEMTIME t = UnpackDate(time);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear,
                t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

// Sets both forms of the date, so that the exact one is written to disk and the packed one is
// there for the comparison.
TreeEntry& TreeEntry::At(const SYSTEMTIME& local) {
  hasExactTime = true;
  exactTime = local;
  time = PackDate(local);
  return *this;
}

std::uint64_t TreeEntry::Size() const {
  // A test may give content alone, or a larger size that means trailing zeros; a size below the
  // content's length has no effect.
  return std::max<std::uint64_t>(size, content.size());
}

TreeEntry File(std::string path, std::string content) {
  TreeEntry entry;
  entry.path = std::move(path);
  entry.content = std::move(content);
  return entry;
}

TreeEntry Dir(std::string path) {
  TreeEntry entry;
  entry.path = std::move(path);
  entry.directory = true;
  return entry;
}

testing::AssertionResult MakeTree(const std::string& base, const Tree& entries) {
  if (!MakeDirs(base))
    return testing::AssertionFailure() << "cannot make " << base << ": " << DiskError();
  for (const TreeEntry& entry : entries) {
    std::string path = Join(base, entry.path);
    // A file needs only its parent, so directories that the tree does not list are made along the
    // way.
    std::string dir = entry.directory ? path : Parent(path);
    if (!MakeDirs(dir))
      return testing::AssertionFailure() << "cannot make " << dir << ": " << DiskError();
    if (entry.directory) continue;
    testing::AssertionResult written =
        WriteFileWithSize(path, entry.content, entry.Size());
    if (!written) return written;
  }
  // Dates and attributes once every entry is in place: a new child moves
  // its directory's date, and a read-only entry could not be dated after.
  for (int pass = 0; pass < 2; ++pass) {
    for (const TreeEntry& entry : entries) {
      // Pass 0 takes the files and pass 1 the directories.
      if (entry.directory != (pass == 1)) continue;
      std::string path = Join(base, entry.path);
      // An entry without a date keeps the one it got when it was made.
      if (entry.time != 0 || entry.hasExactTime) {
        testing::AssertionResult dated = SetTime(path, entry);
        if (!dated) return dated;
      }
      if (!DiskSetAttr(path, entry.attr & kAttrBits))
        return testing::AssertionFailure()
               << "cannot set attributes of " << path << ": " << DiskError();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult ReadTree(const std::string& base, Tree* tree,
                                  ReadOptions options) {
  tree->clear();
  bool directory = false;
  // A base that is missing or is a file fails here, so it cannot pass for an empty tree. The base
  // itself is not among the entries.
  if (!DiskExists(base, &directory) || !directory)
    return testing::AssertionFailure() << "no directory " << base;
  return ReadDir(base, "", options, tree);
}

// Crosses each entry found off the wanted ones; what is left at the end is missing. Faults are
// gathered, not stopped at the first, so that one failure shows the whole difference.
testing::AssertionResult SameTree(const Tree& expected, const Tree& actual,
                                  unsigned what) {
  std::map<std::string, const TreeEntry*> wanted;
  Tree full = WithParents(expected);
  // The map points into `full`, which must not change while it is used. Of two expected entries
  // whose paths differ only in case, the later one counts.
  for (const TreeEntry& entry : full) wanted[UpperName(entry.path)] = &entry;
  std::vector<std::string> faults;
  for (const TreeEntry& entry : actual) {
    auto match = wanted.find(UpperName(entry.path));
    if (match == wanted.end()) {
      faults.push_back("\"" + entry.path + "\": not expected");
      continue;
    }
    CompareEntries(*match->second, entry, what, &faults);
    // Without this a matched entry would be reported as missing too, and a second name equal but
    // for case would pass unnoticed.
    wanted.erase(match);
  }
  for (const auto& [key, entry] : wanted)
    faults.push_back("\"" + entry->path + "\": missing");
  if (faults.empty()) return testing::AssertionSuccess();
  testing::AssertionResult failure = testing::AssertionFailure();
  failure << "trees differ:";
  for (const std::string& fault : faults) failure << "\n  " << fault;
  return failure;
}

testing::AssertionResult TreeIs(const std::string& base, const Tree& expected,
                                unsigned what) {
  Tree actual;
  testing::AssertionResult read = ReadTree(base, &actual);
  if (!read) return read;
  return SameTree(expected, actual, what);
}

testing::AssertionResult SameTrees(const std::string& base1,
                                   const std::string& base2, unsigned what) {
  Tree one;
  Tree two;
  testing::AssertionResult read = ReadTree(base1, &one);
  if (!read) return read;
  read = ReadTree(base2, &two);
  if (!read) return read;
  // The first tree plays the expected part, so the messages word their faults as the second one's.
  return SameTree(one, two, what);
}

testing::AssertionResult RemoveTree(const std::string& path) {
  bool directory = false;
  // Nothing there is success, so a caller may clear a path without looking first.
  if (!DiskExists(path, &directory)) return testing::AssertionSuccess();
  // Read-only, hidden and system entries go too.
  std::uint8_t attr = 0;
  // The attributes are cleared before the removal because Windows refuses to delete a read-only
  // entry.
  if (DiskGetAttr(path, &attr) && (attr & (AttrReadOnly | AttrHidden | AttrSystem)))
    DiskSetAttr(path, 0);
  if (!directory) {
    if (!DiskDeleteFile(path))
      return testing::AssertionFailure() << "cannot delete " << path << ": " << DiskError();
    return testing::AssertionSuccess();
  }
  std::vector<DiskEntry> entries;
  // Children go first, since only an empty directory can be removed. A failed listing is not
  // reported here; if anything is inside, DiskRemoveDir then fails.
  if (DiskList(path, &entries)) {
    for (const DiskEntry& entry : entries) {
      testing::AssertionResult removed = RemoveTree(Join(path, entry.name));
      if (!removed) return removed;
    }
  }
  if (!DiskRemoveDir(path))
    return testing::AssertionFailure() << "cannot remove " << path << ": " << DiskError();
  return testing::AssertionSuccess();
}

testing::AssertionResult WriteFileText(const std::string& path,
                                       const std::string& content) {
  if (!MakeDirs(Parent(path)))
    return testing::AssertionFailure() << "cannot make " << Parent(path) << ": "
                                       << DiskError();
  return WriteFileWithSize(path, content, content.size());
}

// An empty file and a failed read both give ""; only *ok tells them apart.
std::string ReadFileText(const std::string& path, bool* ok) {
  std::string content;
  bool read = ReadContent(path, &content);
  if (ok) *ok = read;
  return read ? content : std::string();
}

bool PathExists(const std::string& path) {
  return DiskExists(path);
}

// Tries it out once for the process with a probe file: true when a cleared archive bit reads back
// clear. In the POSIX build AttrOf shows the bit on every file, so the answer there is false.
bool ArchiveBitKept() {
  static const bool kept = [] {
    const std::string& root = ScratchRoot();
    // With no root to try it in, the bit is taken as kept and stays in the comparison.
    if (root.empty()) return true;
    std::string probe = Join(root, "ARCHIVE.TST");
    std::uint8_t attr = 0;
    bool clear = WriteFileWithSize(probe, "", 0) && DiskSetAttr(probe, 0) &&
                 DiskGetAttr(probe, &attr) && !(attr & AttrArchive);
    DiskDeleteFile(probe);
    return clear;
  }();
  return kept;
}

const std::string& ScratchRoot() {
  // A function's static is made on the first call and destroyed at exit, so the root is claimed
  // only by tests that need one and its holder removes it.
  static RootHolder root{ClaimRoot()};
  return root.path;
}

ScratchDir::ScratchDir() {
  static std::atomic<unsigned> counter{0};
  const std::string& root = ScratchRoot();
  if (root.empty()) {
    error_ = "no scratch root under Z:\\tmp";
    return;
  }
  // The counter is atomic, so objects made on different threads get different names: S1, S2 and so
  // on.
  path_ = Join(root, "S" + std::to_string(++counter));
  testing::AssertionResult cleared = RemoveTree(path_);
  ok_ = cleared && DiskMakeDir(path_);
  if (!ok_) error_ = "cannot make " + path_ + ": " + DiskError();
}

ScratchDir::~ScratchDir() {
  // A directory that was never made leaves nothing to remove.
  if (!ok_) return;
  testing::AssertionResult removed = RemoveTree(path_);
  // An entry that cannot be removed is usually a file the code under test
  // left open.
  if (!removed) ADD_FAILURE() << removed.message();
}

std::string ScratchDir::Path(const std::string& below) const {
  return Join(path_, below);
}

// The directory is made before the letter is mapped to it; a failure of either step leaves ok_
// unset and its reason in error_.
MappedDrive::MappedDrive(char letter, const std::string& directory)
    : letter_(static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))),
      directory_(directory) {
  if (!MakeDirs(directory)) {
    error_ = "cannot make " + directory + ": " + DiskError();
    return;
  }
  ok_ = DiskMapDrive(letter_, directory, &error_);
}

MappedDrive::~MappedDrive() {
  // Unmaps only a letter that this object mapped, so one already in use by something else stays.
  if (!ok_) return;
  if (!DiskUnmapDrive(letter_, directory_))
    ADD_FAILURE() << "cannot unmap " << Root() << ": " << DiskError();
}
