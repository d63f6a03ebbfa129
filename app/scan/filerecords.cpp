#include "scan/filerecords.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "core/memory.h"
#include "scan/recordcodes.h"
#include "scan/subdirs.h"
#include "services/namecase.h"

namespace {

// Records live in fixed chunks, so adding one never moves the others and a
// large tree never copies the whole store to grow it.
constexpr FileIndex kChunkRecords = 4096;
// Full names live in a pool of fixed chunks; a name never straddles two. An
// offset is chunk * kPoolChunk + position; offset 0 is the empty name.
constexpr std::size_t kPoolChunk = 65536;
constexpr std::size_t kMaxPoolChunks = (std::size_t{1} << 32) / kPoolChunk;

struct Store {
  std::vector<FileRecord*> chunks;
  std::vector<char*> pool;
  std::size_t poolUsed = 0;  // bytes used in the last pool chunk
  FileIndex count = 0;
  int locks = 0;
  // Changes whenever the store is emptied, so an index of an old list is
  // never taken for one of a new list with the same head.
  unsigned generation = 0;
};

Store store;

FileRecord* RecordAt(FileIndex index) {
  FileIndex slot = index - 1;
  return &store.chunks[slot / kChunkRecords][slot % kChunkRecords];
}

// Makes room for `bytes` in the pool's last chunk; false when memory runs
// out, with nothing changed.
bool ReservePool(std::size_t bytes) {
  if (!store.pool.empty() && store.poolUsed + bytes <= kPoolChunk) return true;
  if (store.pool.size() >= kMaxPoolChunks) return false;
  char* chunk = static_cast<char*>(std::calloc(kPoolChunk, 1));
  if (chunk == nullptr) return false;
  try {
    store.pool.push_back(chunk);
  } catch (const std::bad_alloc&) {
    std::free(chunk);
    return false;
  }
  // The first byte of the pool is the empty name that offset 0 stands for.
  store.poolUsed = store.pool.size() == 1 ? 1 : 0;
  return true;
}

// Copies a name into room made by ReservePool and gives its offset.
std::uint32_t AppendPool(const char* name, std::size_t length) {
  std::size_t chunk = store.pool.size() - 1;
  std::uint32_t offset =
      static_cast<std::uint32_t>(chunk * kPoolChunk + store.poolUsed);
  std::memcpy(store.pool[chunk] + store.poolUsed, name, length);
  store.pool[chunk][store.poolUsed + length] = '\0';
  store.poolUsed += length + 1;
  return offset;
}

// Stores `name` for a record unless the pool already holds it at `offset`.
// False when memory runs out.
bool StoreName(const char* name, std::uint32_t* offset, std::uint32_t reuse) {
  const char* existing =
      store.pool.empty() ? "" : store.pool[reuse / kPoolChunk] + reuse % kPoolChunk;
  if (std::strcmp(existing, name) == 0) {
    *offset = reuse;
    return true;
  }
  std::size_t length = std::strlen(name);
  if (!ReservePool(length + 1)) return false;
  *offset = AppendPool(name, length);
  return true;
}

// The entry's full name; a file system that gives none leaves the 8.3 name.
const char* EntryFullName(const DirEntry* entry) {
  return entry->FullName[0] ? entry->FullName : entry->ShortName;
}

}  // namespace

struct FileNameIndex::Impl {
  bool built = false;
  FileIndex head = 0;
  unsigned generation = 0;
  ListNames names;
};

FileNameIndex::FileNameIndex() = default;
FileNameIndex::~FileNameIndex() = default;

void FileNameIndex::Reset() {
  if (impl_) {
    impl_->built = false;
    impl_->names.Clear();
  }
}

void ListNames::Clear() {
  order_.clear();
  byName_.clear();
}

bool ListNames::Find(const std::string& upperFull, std::uint32_t* id) const {
  auto found = byName_.find(upperFull);
  if (found == byName_.end()) return false;
  *id = found->second;
  return true;
}

bool ListNames::Append(ListOrderKey key, std::uint32_t id) {
  std::uint32_t previous = 0;
  return Place(std::move(key), id, true, 0, &previous);
}

bool ListNames::Insert(ListOrderKey key, std::uint32_t id, std::uint32_t none,
                       std::uint32_t* previous) {
  return Place(std::move(key), id, false, none, previous);
}

bool ListNames::Place(ListOrderKey key, std::uint32_t id, bool last,
                      std::uint32_t none, std::uint32_t* previous) {
  Order::iterator position;
  try {
    auto named = byName_.emplace(key.upperFull, id).first;
    try {
      position = last ? order_.emplace_hint(order_.end(), std::move(key), id)
                      : order_.emplace(std::move(key), id).first;
    } catch (const std::bad_alloc&) {
      byName_.erase(named);
      throw;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  *previous = position == order_.begin() ? none : std::prev(position)->second;
  return true;
}

int CompareListNames(const char* fullA, const char* upperFullA,
                     const char* fullB, const char* upperFullB) {
  int order = CompareNames(fullA, fullB);
  if (order != 0) return order;
  return std::strcmp(upperFullA, upperFullB);
}

bool MakeListSortKey(const char* fullName, std::string* sortKey) {
  return MakeNameSortKey(fullName, sortKey);
}

bool MakeUpperFullName(const char* fullName, std::string* upperFull) {
  try {
    upperFull->assign(fullName);
  } catch (const std::bad_alloc&) {
    return false;
  }
  UpperCaseChars(upperFull->data(), upperFull->size());
  return true;
}

bool MakeListOrderKey(const char* fullName, ListOrderKey* key) {
  return MakeListSortKey(fullName, &key->sortKey) &&
         MakeUpperFullName(fullName, &key->upperFull);
}

Result AddFileStruct(HWND owner, const char* tag, FileIndex* index) {
  *index = NoFileIndex;
  if (AllocationFaultDue() || store.count >= MaxFileIndex) {
    ShowAllocationError(owner, tag);
    return ResultNoMemory;
  }
  FileIndex slot = store.count;
  if (slot / kChunkRecords == store.chunks.size()) {
    auto* chunk = static_cast<FileRecord*>(
        std::calloc(kChunkRecords, sizeof(FileRecord)));
    bool added = false;
    if (chunk != nullptr) {
      try {
        store.chunks.push_back(chunk);
        added = true;
      } catch (const std::bad_alloc&) {
        std::free(chunk);
      }
    }
    if (!added) {
      ShowAllocationError(owner, tag);
      return ResultNoMemory;
    }
  }
  ++store.count;
  *index = store.count;
  return ResultOk;
}

Result LockFileStruct(HWND owner, const char* tag, FileIndex index,
                      FileRecord** record) {
  *record = nullptr;
  if (store.count == 0) {
    // Gives the null-handle message, as for a block that does not exist.
    void* none = nullptr;
    return LockGlobalMemory(owner, tag, 0, &none);
  }
  if (index == NoFileIndex || index > store.count) {
    ShowInternalMemoryError(owner, kLockingErrorText, tag);
    return ResultFatal;
  }
  ++store.locks;
  *record = RecordAt(index);
  return ResultOk;
}

Result UnlockFileStruct(HWND owner, const char* tag) {
  if (store.count == 0) return UnlockGlobalMemory(owner, tag, 0);
  if (store.locks > 0) --store.locks;
  return ResultOk;
}

Result DeleteFileStruct(HWND) {
  for (FileRecord* chunk : store.chunks) std::free(chunk);
  for (char* chunk : store.pool) std::free(chunk);
  unsigned generation = store.generation + 1;
  store = Store{};
  store.generation = generation;
  return ResultOk;
}

FileIndex FileStructCount() { return store.count; }

const char* FileFullName(const FileRecord* record, int side) {
  std::uint32_t offset = record->FullNameOffset[side];
  if (offset == 0 || store.pool.empty()) return "";
  return store.pool[offset / kPoolChunk] + offset % kPoolChunk;
}

namespace {

void SetFileSide(FileRecord* record, const DirEntry* entry, int side) {
  record->FileExists[side] = 1;
  record->FileSize[side] = entry->Size;
  record->FileTime[side] = entry->Time;
  record->FileWriteTime[side] = entry->WriteTime;
  record->FileAttr[side] = entry->Attr;
}

// Fills the index from the list as it stands.
Result BuildFileIndex(HWND owner, const SubDirRecord* subDir,
                      FileNameIndex::Impl* impl) {
  impl->built = false;
  impl->names.Clear();
  FileIndex current = subDir->FileList;
  while (current != NoFileIndex) {
    FileRecord* record = nullptr;
    Result result =
        LockFileStruct(owner, "InsertIntoFileList (1)", current, &record);
    if (result != ResultOk) return result;
    ListOrderKey key;
    bool made = MakeListOrderKey(FileFullName(record, 0), &key);
    FileIndex next = record->NextFile;
    result = UnlockFileStruct(owner, "InsertIntoFileList (4)");
    if (result != ResultOk) return result;
    // The list is sorted, so each record goes at the end.
    if (!made || !impl->names.Append(std::move(key), current)) {
      impl->names.Clear();
      ShowAllocationError(owner, "InsertIntoFileList (5)");
      return ResultNoMemory;
    }
    current = next;
  }
  impl->built = true;
  impl->head = subDir->FileList;
  impl->generation = store.generation;
  return ResultOk;
}

}  // namespace

Result InsertIntoFileList(HWND owner, SubDirRecord* subDir,
                          const DirEntry* entry, int side,
                          FileNameIndex* index) {
  FileNameIndex oneOff;
  if (index == nullptr) index = &oneOff;
  if (!index->impl_) {
    index->impl_.reset(new (std::nothrow) FileNameIndex::Impl);
    if (!index->impl_) {
      ShowAllocationError(owner, "InsertIntoFileList (5)");
      return ResultNoMemory;
    }
  }
  FileNameIndex::Impl* impl = index->impl_.get();
  if (!impl->built || impl->head != subDir->FileList ||
      impl->generation != store.generation) {
    Result result = BuildFileIndex(owner, subDir, impl);
    if (result != ResultOk) return result;
  }

  const char* fullName = EntryFullName(entry);
  ListOrderKey key;
  if (!MakeUpperFullName(fullName, &key.upperFull)) {
    ShowAllocationError(owner, "InsertIntoFileList (5)");
    return ResultNoMemory;
  }

  // The same full name on the other side is the same file. Two names of
  // one directory that differ only in case are never paired: both are
  // marked, and the second gets a record of its own that nothing pairs
  // with (the index keeps the first).
  bool twin = false;
  FileIndex found = NoFileIndex;
  if (impl->names.Find(key.upperFull, &found)) {
    FileRecord* record = nullptr;
    Result result =
        LockFileStruct(owner, "InsertIntoFileList (1)", found, &record);
    if (result != ResultOk) return result;
    twin = record->FileExists[side] != 0;
    if (twin) {
      record->FileError = FileErrorNameClash;
    } else {
      std::uint32_t offset = 0;
      if (!StoreName(fullName, &offset, record->FullNameOffset[side])) {
        UnlockFileStruct(owner, "InsertIntoFileList (3)");
        ShowAllocationError(owner, "InsertIntoFileList (5)");
        return ResultNoMemory;
      }
      record->FullNameOffset[side] = offset;
      SetFileSide(record, entry, side);
    }
    result = UnlockFileStruct(owner, "InsertIntoFileList (3)");
    if (result != ResultOk || !twin) return result;
  }

  // A new record. Everything that can fail is done before anything is
  // linked; a record added but not linked is as unreachable as those of an
  // earlier pass.
  std::size_t nameLength = std::strlen(fullName);
  if (!MakeListSortKey(fullName, &key.sortKey) ||
      !ReservePool(nameLength + 1)) {
    ShowAllocationError(owner, "InsertIntoFileList (5)");
    return ResultNoMemory;
  }
  FileIndex added = NoFileIndex;
  Result result = AddFileStruct(owner, "InsertIntoFileList (5)", &added);
  if (result != ResultOk) return result;
  FileIndex previous = NoFileIndex;
  if (!impl->names.Insert(std::move(key), added, NoFileIndex, &previous)) {
    ShowAllocationError(owner, "InsertIntoFileList (5)");
    return ResultNoMemory;
  }

  FileRecord* record = nullptr;
  result = LockFileStruct(owner, "InsertIntoFileList (6)", added, &record);
  if (result != ResultOk) return result;
  static_assert(sizeof(record->FileName) == sizeof(entry->ShortName));
  std::memcpy(record->FileName, entry->ShortName, sizeof(record->FileName));
  record->FileName[sizeof(record->FileName) - 1] = '\0';
  std::uint32_t offset = AppendPool(fullName, nameLength);
  record->FullNameOffset[0] = offset;
  record->FullNameOffset[1] = offset;
  SetFileSide(record, entry, side);
  if (twin) record->FileError = FileErrorNameClash;

  if (previous == NoFileIndex) {
    record->NextFile = subDir->FileList;
    subDir->FileList = added;
  } else {
    FileRecord* before = nullptr;
    result = LockFileStruct(owner, "InsertIntoFileList (9)", previous, &before);
    if (result != ResultOk) return result;
    record->NextFile = before->NextFile;
    before->NextFile = added;
    result = UnlockFileStruct(owner, "InsertIntoFileList (10)");
    if (result != ResultOk) return result;
  }
  impl->head = subDir->FileList;
  return UnlockFileStruct(owner, "InsertIntoFileList (11)");
}
