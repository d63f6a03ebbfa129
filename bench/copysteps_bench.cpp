// Where a copy's time goes: copies the small files of the benchmark's tree
// ONE into fresh trees, once per way of copying, and times every file-system
// call by kind, so that each call a copy makes can be weighed against what
// the bare copy makes.
//
//   copysteps_bench <work directory> [files] [rounds] [tree]
//
// The work directory is the reconcile benchmark's (maketrees.py --large-mb).
// `files` (default 3000) are taken from the start of the tree's listing (ONE
// unless `tree` names another, e.g. LARGE); each way copies them into
// STEPS\S<n>, then updates them there once more. The ways:
//   bare      CreateFile source and destination, ReadFile/WriteFile,
//             SetFileTime, CloseHandle twice, SetFileAttributes by path;
//   previous  the calls the copy made before its last trim: a look for a
//             leftover temporary file once a directory, the probe of an
//             update's destination with its look for a read-only file, an
//             update renamed into place through a handle opened for that
//             once the copy's own was closed;
//   now       what the copy makes now: the probe without the look, the
//             temporary file made in one look at its name, every copy
//             renamed into place through the handle that wrote it.
// An update adds the probe of the destination (open, close) and the look at
// it before the replacement. The figures are ms per file of each call, from
// each way's best round. On a busy machine they move by half from round to
// round.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "benchclock.h"
#include "reconcile/copy.h"
#include "services/filesystem.h"

namespace {

// The temporary file of the copies timed here, beside the destination.
const char kTempName[] = "~DYXCOPY.TMP";


constexpr DWORD kBlock = CopyBufferSize;
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Entry {
  std::string below;
  bool dir = false;
  FILETIME time{};
  DWORD attr = 0;
};

// Directories first, then their files, up to `limit` files.
void List(const std::string& base, const std::string& below, std::size_t limit,
          std::size_t* files, std::vector<Entry>* entries) {
  WIN32_FIND_DATAA data;
  const std::string dir = below.empty() ? base : base + "\\" + below;
  HANDLE search = FindFirstFileA((dir + "\\*.*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> subs;
  do {
    if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, ".."))
      continue;
    const bool isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!isDir && *files >= limit) continue;
    Entry entry;
    entry.below = below.empty() ? data.cFileName : below + "\\" + data.cFileName;
    entry.dir = isDir;
    entry.time = data.ftLastWriteTime;
    entry.attr = data.dwFileAttributes;
    if (isDir) {
      subs.push_back(entry.below);
    } else {
      ++*files;
    }
    entries->push_back(entry);
  } while (FindNextFileA(search, &data));
  FindClose(search);
  for (const std::string& sub : subs) {
    if (*files >= limit) break;
    List(base, sub, limit, files, entries);
  }
}

// Seconds and calls by kind of call.
struct Costs {
  std::map<std::string, double> seconds;
  std::map<std::string, std::uint64_t> calls;
  template <typename F>
  auto Time(const char* kind, F f) {
    const double start = Now();
    auto result = f();
    seconds[kind] += Now() - start;
    ++calls[kind];
    return result;
  }
};

std::vector<char> buffer(kBlock);

std::string Parent(const std::string& path) {
  return path.substr(0, path.rfind('\\'));
}

bool CopyData(Costs* c, HANDLE in, HANDLE out) {
  DWORD got = kBlock;
  while (got == kBlock) {
    if (!c->Time("ReadFile", [&] {
          return ReadFile(in, buffer.data(), kBlock, &got, nullptr);
        }))
      return false;
    DWORD put = 0;
    if (!c->Time("WriteFile", [&] {
          return WriteFile(out, buffer.data(), got, &put, nullptr);
        }) ||
        put != got)
      return false;
  }
  return true;
}

HANDLE OpenSource(Costs* c, const std::string& from) {
  return c->Time("CreateFile source", [&] {
    return CreateFileA(from.c_str(), GENERIC_READ | FILE_READ_ATTRIBUTES,
                       kShareAll, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  });
}

bool Bare(Costs* c, const std::string& from, const std::string& to,
          const Entry& e) {
  HANDLE in = OpenSource(c, from);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = c->Time("CreateFile destination", [&] {
    return CreateFileA(to.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  });
  bool ok = out != INVALID_HANDLE_VALUE && CopyData(c, in, out);
  ok = ok && c->Time("SetFileTime", [&] {
         return SetFileTime(out, nullptr, nullptr, &e.time);
       });
  if (out != INVALID_HANDLE_VALUE)
    c->Time("CloseHandle destination", [&] { return CloseHandle(out); });
  c->Time("CloseHandle source", [&] { return CloseHandle(in); });
  return ok && c->Time("SetFileAttributes", [&] {
           return SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
         });
}

// Renames an open file; `replace` lets it take an existing file's place.
bool RenameByHandle(HANDLE file, const std::string& to, bool replace) {
  WCHAR wide[MAX_PATH];
  const int length =
      MultiByteToWideChar(CP_ACP, 0, to.c_str(), -1, wide, MAX_PATH);
  if (length <= 0) return false;
  std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) +
                                   static_cast<std::size_t>(length) *
                                       sizeof(WCHAR));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  info->ReplaceIfExists = replace;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>((length - 1) * sizeof(WCHAR));
  std::memcpy(info->FileName, wide, static_cast<std::size_t>(length) * sizeof(WCHAR));
  return SetFileInformationByHandle(file, FileRenameInfo, info,
                                    static_cast<DWORD>(block.size())) != FALSE;
}

// The copy as it was before, call for call (the layer's calls timed
// whole): the look for a leftover once a directory, the probe with its look
// for a read-only destination, and an update renamed over the destination
// through a handle opened for that after the copy's was closed.
bool Previous(Costs* c, const std::string& from, const std::string& to,
              const Entry& e, bool update, bool firstInDir) {
  const std::string temp = Parent(to) + "\\" + kTempName;
  HANDLE in = OpenSource(c, from);
  if (in == INVALID_HANDLE_VALUE) return false;
  if (update) {
    FileHandle probe = c->Time("OpenExistingFile probe (layer)", [&] {
      return OpenExistingFile(to.c_str(), FileAccess::Write);
    });
    if (probe == NoFile) return false;
    c->Time("CloseHandle probe", [&] { return CloseHandle(probe); });
  }
  if (firstInDir) {
    std::uint8_t attr = 0;
    c->Time("GetFileAttributes temp (leftover?), once a directory",
            [&] { return GetFileAttributeByte(temp.c_str(), &attr); });
  }
  FileHandle out = c->Time("CreateNewFile temp (layer)",
                           [&] { return CreateNewFile(temp.c_str()); });
  bool ok = out != NoFile && CopyData(c, in, out);
  c->Time("CloseHandle source", [&] { return CloseHandle(in); });
  const PackedDateTime when = PackFileTime(e.time);
  ok = ok && c->Time("SetFileDateTime (layer)",
                     [&] { return SetFileDateTime(out, when); });
  if (!update && ok) {
    ok = c->Time("rename through the handle",
                 [&] { return RenameByHandle(out, to, false); });
  }
  if (out != NoFile)
    c->Time("CloseHandle temp", [&] { return CloseHandle(out); });
  if (update) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ok = ok && c->Time("GetFileAttributesEx destination (as scanned?)", [&] {
           return GetFileAttributesExA(to.c_str(), GetFileExInfoStandard,
                                       &data);
         });
    HANDLE again = c->Time("CreateFile temp for its rename", [&] {
      return CreateFileA(temp.c_str(), DELETE | SYNCHRONIZE, kShareAll,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
    });
    ok = ok && again != INVALID_HANDLE_VALUE &&
         c->Time("rename through the handle, replacing",
                 [&] { return RenameByHandle(again, to, true); });
    if (again != INVALID_HANDLE_VALUE)
      c->Time("CloseHandle temp for its rename",
              [&] { return CloseHandle(again); });
  }
  return ok;
}

// The copy as it is now, call for call (the layer's calls timed whole):
// every copy, new or update, takes its place through the handle that wrote
// it before that is closed.
bool Current(Costs* c, const std::string& from, const std::string& to,
             const Entry& e, bool update) {
  const std::string temp = Parent(to) + "\\" + kTempName;
  HANDLE in = OpenSource(c, from);
  if (in == INVALID_HANDLE_VALUE) return false;
  if (update &&
      !c->Time("ProbeExistingFile destination (layer: open, close)", [&] {
        return ProbeExistingFile(to.c_str(), FileAccess::Write);
      }))
    return false;
  FileHandle out = c->Time("CreateNewFile temp (layer)",
                           [&] { return CreateNewFile(temp.c_str()); });
  bool ok = out != NoFile && CopyData(c, in, out);
  c->Time("CloseHandle source", [&] { return CloseHandle(in); });
  const PackedDateTime when = PackFileTime(e.time);
  ok = ok && c->Time("SetFileDateTime (layer)",
                     [&] { return SetFileDateTime(out, when); });
  if (update) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    ok = ok && c->Time("GetFileAttributesEx destination (as scanned?)", [&] {
           return GetFileAttributesExA(to.c_str(), GetFileExInfoStandard,
                                       &data);
         });
  }
  ok = ok && c->Time(update ? "rename through the handle, replacing"
                            : "rename through the handle",
                     [&] { return RenameByHandle(out, to, update); });
  if (out != NoFile)
    c->Time("CloseHandle temp", [&] { return CloseHandle(out); });
  return ok;
}

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA((dir + "\\*.*").c_str(), &data);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!std::strcmp(data.cFileName, ".") || !std::strcmp(data.cFileName, ".."))
        continue;
      const std::string path = dir + "\\" + data.cFileName;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &data));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

struct Way {
  const char* name;
  int kind;  // 0 bare, 1 previous, 2 now
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: copysteps_bench <work directory> [files] [rounds] [tree]\n");
    return 2;
  }
  const std::string work = argv[1];
  const std::size_t limit =
      argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 3000;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::string from = work + "\\" + (argc > 4 ? argv[4] : "ONE");
  const std::string out = work + "\\STEPS";
  std::size_t files = 0;
  std::vector<Entry> entries;
  List(from, "", limit, &files, &entries);
  if (files == 0) {
    std::fprintf(stderr, "no tree under %s: make it with maketrees.py\n",
                 work.c_str());
    return 1;
  }
  RemoveTree(out);
  CreateDirectoryA(out.c_str(), nullptr);
  const Way ways[] = {{"bare", 0}, {"previous", 1}, {"now", 2}};
  // Best total per way and phase, and the per-call costs of that round.
  struct Figure {
    double total = 1e30;
    Costs costs;
  };
  std::map<std::string, Figure> best;
  int attempt = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Way& way : ways) {
      const std::string dest = out + "\\S" + std::to_string(++attempt);
      CreateDirectoryA(dest.c_str(), nullptr);
      for (int phase = 0; phase < 2; ++phase) {
        const bool update = phase == 1;
        Costs costs;
        std::string lastDir;
        const double start = Now();
        for (const Entry& e : entries) {
          const std::string target = dest + "\\" + e.below;
          if (e.dir) {
            if (!update) {
              costs.Time("CreateDirectory",
                         [&] { return CreateDirectoryA(target.c_str(), nullptr); });
            }
            continue;
          }
          const std::string source = from + "\\" + e.below;
          const bool ok =
              way.kind == 0   ? Bare(&costs, source, target, e)
              : way.kind == 1 ? Previous(&costs, source, target, e, update,
                                         Parent(target) != lastDir)
                              : Current(&costs, source, target, e, update);
          lastDir = Parent(target);
          if (!ok) {
            std::fprintf(stderr, "%s %s failed at %s (error %lu)\n", way.name,
                         update ? "update" : "new copy", target.c_str(),
                         GetLastError());
            return 1;
          }
        }
        const double total = Now() - start;
        const std::string key =
            std::string(way.name) + (update ? " update" : " new copy");
        std::printf("round %d: %-18s %8.1f ms\n", round + 1, key.c_str(),
                    total * 1e3);
        std::fflush(stdout);
        Figure& figure = best[key];
        if (total < figure.total) {
          figure.total = total;
          figure.costs = costs;
        }
      }
      RemoveTree(dest);
    }
  }
  RemoveTree(out);

  std::printf("\n%zu files, best of %d rounds; ms per file\n", files, rounds);
  for (const char* phase : {" new copy", " update"}) {
    for (const Way& way : ways) {
      const std::string key = std::string(way.name) + phase;
      const Figure& figure = best[key];
      std::printf("\n%-50s %8.3f\n", key.c_str(), figure.total * 1e3 / files);
      for (const auto& [kind, seconds] : figure.costs.seconds) {
        std::printf("  %-48s %8.3f  (%llu calls)\n", kind.c_str(),
                    seconds * 1e3 / files,
                    static_cast<unsigned long long>(figure.costs.calls.at(kind)));
      }
    }
  }
  return 0;
}
