#include "log/logwriter.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "services/filedetails.h"
#include "services/filesystem.h"
#include "services/namecase.h"
#include "services/profile.h"
#include "services/profiletext.h"

namespace {

const char LineEnd[] = "\r\n";
constexpr std::size_t LineEndLength = sizeof LineEnd - 1;

// Names are matched as the platform matches them: without regard to case.
std::string Folded(const char* text, std::size_t length) {
  std::string folded(text, length);
  LowerCaseChars(folded.data(), folded.size());
  return folded;
}

std::string Folded(const std::string& text) {
  return Folded(text.data(), text.size());
}

struct LogSection {
  std::string Name;
  bool Header = false;  // false only for lines before the first header
  std::vector<std::string> Lines;  // key lines without their line end
  std::unordered_map<std::string, std::size_t> Keys;  // first line of a name
  std::uint64_t Bytes = 0;  // header and lines with their line ends

  std::uint64_t HeaderBytes() const {
    return Header ? Name.size() + 2 + LineEndLength : 0;
  }
  void AddLine(std::string line) {
    const std::size_t equals = line.find('=');
    const std::size_t nameLength =
        equals == std::string::npos ? line.size() : equals;
    Keys.emplace(Folded(line.data(), nameLength), Lines.size());
    Bytes += line.size() + LineEndLength;
    Lines.push_back(std::move(line));
  }
};

// The file as the writer last left it.
struct LogImage {
  bool Known = false;
  std::string Path;
  // The path as the disk spells it, for the open and the look of each
  // write: under Wine a path whose case differs from the disk's costs a
  // search of each directory on it that it misspells.
  std::string DiskPath;
  // Open from the last write until ReleaseLogFile, or none.
  FileHandle File = NoFile;
  std::vector<LogSection> Sections;
  std::unordered_map<std::string, std::size_t> Index;  // first of a name
  std::uint64_t Size = 0;
  FileTicks Time = 0;

  void Clear() {
    Known = false;
    if (File != NoFile) CloseFileHandle(File);
    File = NoFile;
    DiskPath.clear();
    Sections.clear();
    Index.clear();
    Size = 0;
  }
  LogSection& AddSection(std::string name, bool header) {
    LogSection section;
    section.Name = std::move(name);
    section.Header = header;
    section.Bytes = section.HeaderBytes();
    if (header) Index.emplace(Folded(section.Name), Sections.size());
    Sections.push_back(std::move(section));
    return Sections.back();
  }
  std::uint64_t SectionOffset(std::size_t index) const {
    std::uint64_t offset = 0;
    for (std::size_t s = 0; s < index; ++s) offset += Sections[s].Bytes;
    return offset;
  }
  // The file's text from line `line` of section `index` to the end.
  void AppendTail(std::string* out, std::size_t index, std::size_t line) const {
    for (std::size_t s = index; s < Sections.size(); ++s) {
      const LogSection& section = Sections[s];
      if (s != index && section.Header) {
        *out += '[';
        *out += section.Name;
        *out += ']';
        *out += LineEnd;
      }
      for (std::size_t l = s == index ? line : 0; l < section.Lines.size();
           ++l) {
        *out += section.Lines[l];
        *out += LineEnd;
      }
    }
  }
};

LogImage Image;
std::string MirrorPath;
std::uint64_t WrittenBytes = 0;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Printable ASCII without blanks at either end: a name the platform keeps as
// it is given.
bool PlainName(const char* name) {
  if (name[0] == '\0' || name[0] == ' ') return false;
  const char* p = name;
  for (; *p != '\0'; ++p) {
    if (*p < ' ' || *p > '~') return false;
  }
  return p[-1] != ' ';
}

// True when the text survives the platform's conversion to wide characters
// and back unchanged.
bool RoundTrips(const char* text, std::size_t length) {
  bool ascii = true;
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) ascii = false;
  }
  return ascii || ProfileRoundTrips(text, length);
}

// An end character the platform's reader might take for a blank and drop.
// Outside ASCII the whole character is looked at, however many bytes the
// code page spells it with.
bool MaybeBlankEnds(const char* text, std::size_t length) {
  const auto plain = [](char c) { return c >= '!' && c <= '~'; };
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  const char first = text[0];
  const char last = text[length - 1];
  if ((ascii(first) && !plain(first)) || (ascii(last) && !plain(last))) {
    return true;
  }
  if (plain(first) && plain(last)) return false;
  return ProfileMayDropEnds(text, length);
}

// A value that reads back from the file exactly as written: one line, no
// blank or control character at either end. Any other value is left to the
// platform, since its next reading of the file changes that line.
bool PlainValue(const char* value) {
  std::size_t length = 0;
  for (const char* p = value; *p != '\0'; ++p, ++length) {
    if (*p == '\r' || *p == '\n' || *p == '\x1a') return false;
  }
  if (length == 0) return true;
  if (MaybeBlankEnds(value, length)) return false;
  return RoundTrips(value, length);
}

bool PlainWrite(const char* section, const char* key, const char* value) {
  return ProfileKeepsLines() && PlainName(section) &&
         std::string(section).find(']') == std::string::npos &&
         PlainName(key) && key[0] != '[' &&
         std::string(key).find('=') == std::string::npos && PlainValue(value);
}

// Reads the lines of a file as the platform writes it. False for anything
// the platform would read otherwise than line for line: another encoding,
// blank lines, blanks around names and values, a bare CR or LF.
bool ParseImage(const std::string& bytes, LogImage* image) {
  image->Clear();
  if (bytes.size() >= 2) {
    const unsigned char a = static_cast<unsigned char>(bytes[0]);
    const unsigned char b = static_cast<unsigned char>(bytes[1]);
    if ((a == 0xEF && b == 0xBB) || (a == 0xFF && b == 0xFE) ||
        (a == 0xFE && b == 0xFF)) {
      return false;
    }
  }
  if (bytes.find('\0') != std::string::npos ||
      bytes.find('\x1a') != std::string::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find(LineEnd, start);
    if (end == std::string::npos) return false;
    std::string line = bytes.substr(start, end - start);
    start = end + LineEndLength;
    if (line.empty() || line.find_first_of("\r\n") != std::string::npos ||
        IsSpace(line.front()) || IsSpace(line.back())) {
      return false;
    }
    if (line.front() == '[' && line.find(']') != std::string::npos) {
      if (line.back() != ']') return false;
      std::string name = line.substr(1, line.size() - 2);
      if (name.empty() || IsSpace(name.front()) || IsSpace(name.back()))
        return false;
      image->AddSection(std::move(name), true);
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == 0) return false;
    if (equals != std::string::npos &&
        (IsSpace(line[equals - 1]) ||
         (equals + 1 < line.size() && IsSpace(line[equals + 1])))) {
      return false;
    }
    if (image->Sections.empty()) image->AddSection(std::string(), false);
    image->Sections.back().AddLine(std::move(line));
  }
  return true;
}

bool ReadStamp(FileHandle file, std::uint64_t* size, FileTicks* time) {
  FileFacts facts;
  if (!ReadOpenFileFacts(file, &facts)) return false;
  *size = facts.Size;
  *time = facts.WriteTime;
  return true;
}

// Whether the file is still the one the writer left: the same size and
// time through the handle and, for a handle kept from an earlier write, by
// path too (which opens nothing), so that a file replaced or removed since
// is not written through a handle to what is no longer there.
bool StillMine(const char* path, bool kept) {
  std::uint64_t size = 0;
  FileTicks time = 0;
  if (!ReadStamp(Image.File, &size, &time) || size != Image.Size ||
      time != Image.Time) {
    return false;
  }
  if (!kept) return true;
  FileFacts facts;
  if (!ReadPathFacts(Image.DiskPath.empty() ? path : Image.DiskPath.c_str(),
                     &facts) ||
      (facts.Attr & AttrDirectory) != 0) {
    return false;
  }
  return facts.Size == Image.Size && facts.WriteTime == Image.Time;
}

// Takes the writer's picture of the file from the file itself, and keeps
// the file open for the writes to come.
void LoadImage(const char* path) {
  Image.Clear();
  Image.Path = path;
  FileHandle file = OpenExistingFile(path, FileAccess::ReadWrite);
  if (file == NoFile) return;
  std::string bytes;
  char buffer[16384];
  std::uint32_t done = 0;
  bool ok = true;
  do {
    ok = ReadFromFile(file, buffer, sizeof buffer, &done);
    bytes.append(buffer, done);
  } while (ok && done == sizeof buffer);
  std::uint64_t size = 0;
  FileTicks time = 0;
  ok = ok && ReadStamp(file, &size, &time);
  if (!ok || size != bytes.size() || !ParseImage(bytes, &Image)) {
    CloseFileHandle(file);
    Image.Clear();
    return;
  }
  char disk[MAX_PATH];
  if (ReadDiskSpelling(path, disk, sizeof disk)) Image.DiskPath = disk;
  Image.File = file;
  Image.Size = size;
  Image.Time = time;
  Image.Known = true;
}

bool PlatformWrite(const char* section, const char* key, const char* value,
                   const char* file) {
  Image.Clear();
  // The platform may hold the file from an earlier call; it must read what
  // is on disk now.
  return WriteProfileTextAsGiven(section, key, value, file);
}

enum class Outcome { Written, Failed, NotMine };

Outcome FastWrite(const char* section, const char* key, const char* value,
                  const char* path) {
  if (!Image.Known || CompareNames(Image.Path.c_str(), path) != 0)
    return Outcome::NotMine;
  const bool kept = Image.File != NoFile;
  if (!kept) {
    Image.File = OpenExistingFile(
        Image.DiskPath.empty() ? path : Image.DiskPath.c_str(),
        FileAccess::ReadWrite);
  }
  if (Image.File == NoFile || !StillMine(path, kept)) {
    // Someone else has written, replaced or removed the file since.
    Image.Clear();
    return Outcome::NotMine;
  }
  const FileHandle file = Image.File;

  std::uint64_t offset = 0;
  std::string tail;
  const auto found = Image.Index.find(Folded(std::string(section)));
  if (found == Image.Index.end()) {
    offset = Image.Size;
    LogSection& added = Image.AddSection(section, true);
    added.AddLine(std::string(key) + '=' + value);
    Image.AppendTail(&tail, Image.Sections.size() - 1, 0);
    tail.insert(0, std::string("[") + section + ']' + LineEnd);
  } else {
    const std::size_t index = found->second;
    LogSection& target = Image.Sections[index];
    const auto line = target.Keys.find(Folded(std::string(key)));
    if (line == target.Keys.end()) {
      offset = Image.SectionOffset(index) + target.Bytes;
      target.AddLine(std::string(key) + '=' + value);
      Image.AppendTail(&tail, index, target.Lines.size() - 1);
    } else {
      std::string& text = target.Lines[line->second];
      const std::size_t equals = text.find('=');
      if (equals != std::string::npos && text.compare(equals + 1,
                                                      std::string::npos,
                                                      value) == 0) {
        // The platform leaves a file alone when nothing changes.
        return Outcome::Written;
      }
      offset = Image.SectionOffset(index) + target.HeaderBytes();
      for (std::size_t l = 0; l < line->second; ++l)
        offset += target.Lines[l].size() + LineEndLength;
      // The name keeps the spelling it has in the file.
      std::string replaced =
          text.substr(0, equals == std::string::npos ? text.size() : equals);
      replaced += '=';
      replaced += value;
      target.Bytes += replaced.size();
      target.Bytes -= text.size();
      text = std::move(replaced);
      Image.AppendTail(&tail, index, line->second);
    }
  }

  const std::uint64_t newSize = offset + tail.size();
  std::uint32_t done = 0;
  bool ok = SeekFile(file, offset);
  ok = ok && WriteToFile(file, tail.data(),
                         static_cast<std::uint32_t>(tail.size()), &done);
  WrittenBytes += done;
  if (ok && newSize < Image.Size && !CutFileHere(file)) ok = false;
  ok = ok && ReadStamp(file, &Image.Size, &Image.Time) &&
       Image.Size == newSize;
  if (!ok) {
    // The file is no longer what the lines say; read it again next time.
    Image.Clear();
    return Outcome::Failed;
  }
  return Outcome::Written;
}

}  // namespace

bool WriteLogValue(const char* section, const char* key, const char* value,
                   const char* file, bool keepOpen) {
  if (section == nullptr || key == nullptr || value == nullptr ||
      file == nullptr || file[0] == '\0') {
    return false;
  }
  const bool plain = PlainWrite(section, key, value);
  Outcome outcome = plain ? FastWrite(section, key, value, file)
                          : Outcome::NotMine;
  if (outcome == Outcome::NotMine) {
    const bool written = PlatformWrite(section, key, value, file);
    // After a plain write the platform has left every line as its next
    // reading will take it; after any other the next write goes through it
    // again.
    if (written && plain) {
      LoadImage(file);
    } else {
      Image.Clear();
    }
    FileFacts facts;
    if (written && ReadPathFacts(file, &facts)) WrittenBytes += facts.Size;
    outcome = written ? Outcome::Written : Outcome::Failed;
  }
  if (!keepOpen) ReleaseLogFile();
  if (!MirrorPath.empty())
    WriteProfileTextAsGiven(section, key, value, MirrorPath.c_str());
  return outcome == Outcome::Written;
}

void ReleaseLogFile() {
  if (Image.File != NoFile) CloseFileHandle(Image.File);
  Image.File = NoFile;
}

void ForgetLogLines() {
  Image.Clear();
  if (!MirrorPath.empty()) {
    FileHandle mirror = CreateTruncatedFile(MirrorPath.c_str());
    if (mirror != NoFile) CloseFileHandle(mirror);
  }
}

namespace logwriter_testing {
void MirrorTo(const char* path) { MirrorPath = path != nullptr ? path : ""; }
std::uint64_t BytesWritten() { return WrittenBytes; }
}  // namespace logwriter_testing
