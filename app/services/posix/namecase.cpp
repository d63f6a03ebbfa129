// Casing and the comparison of names as Wine's Win32 does them: the
// comparison is the platform's word sort, not an ordering of bytes, since
// the lists, the log and the report show names in the order the Windows
// build gives them.
#include "services/namecase.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "services/posix/utf8.h"

namespace {

template <std::int32_t (*Convert)(std::int32_t)>
void ConvertText(char* text, std::size_t length) {
  const char* end = text + length;
  char* p = text;
  while (p < end) {
    const char* next = p;
    const std::int32_t c = DecodeUtf8(&next, end);
    const std::size_t size = static_cast<std::size_t>(next - p);
    if (c >= 0) {
      char encoded[4];
      const std::int32_t converted = Convert(c);
      if (converted != c && EncodeUtf8(converted, encoded) == size)
        std::memcpy(p, encoded, size);
    }
    p += size;
  }
}

// Weights of the word sort, in the order of its groups: symbols, then
// digits, then letters. The hyphen and the apostrophe weigh nothing at the
// first level and only part names that are otherwise equal.
constexpr char AsciiSymbols[] = " !\"#$%&()*,./:;?@[\\]^_`{|}~";
constexpr char MathSymbols[] = "+<=>";
constexpr std::uint32_t OtherSymbolGroup = 0x100;
constexpr std::uint32_t MathGroup = 0x200000;
constexpr std::uint32_t DigitGroup = 0x300000;
constexpr std::uint32_t LetterGroup = 0x400000;

// The plain letters of Latin-1's and Latin Extended-A's letters (from
// U+00C0), '*' where a character is no letter; two-letter ones apart.
constexpr char LatinBases[] =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYPS"
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYPY"
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGG"
    "GGGGHHHHIIIIIIIIIIJJJJKKKLLLLLLL"
    "LLLNNNNNNNNNOOOOOOOORRRRRRSSSSSS"
    "SSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";

struct Weight {
  std::uint32_t Primary;
  std::uint32_t Secondary;
};

struct SortKey {
  std::vector<Weight> Weights;
  // Position and weight of each hyphen and apostrophe.
  std::vector<std::pair<std::size_t, std::uint32_t>> Specials;
};

void AddLetter(SortKey* key, std::int32_t upper) {
  std::uint32_t secondary = 0;
  std::uint32_t base = static_cast<std::uint32_t>(upper);
  if (upper >= 0xC0 && upper < 0x180) {
    const char plain = LatinBases[upper - 0xC0];
    if (upper == 0xC6 || upper == 0x152 || upper == 0x132 || upper == 0xDF) {
      // Æ, Œ, Ĳ and ß sort as the two letters they stand for.
      const char* pair = upper == 0xC6    ? "AE"
                         : upper == 0x152 ? "OE"
                         : upper == 0x132 ? "IJ"
                                          : "SS";
      key->Weights.push_back({LetterGroup + static_cast<std::uint8_t>(pair[0]), 0});
      key->Weights.push_back({LetterGroup + static_cast<std::uint8_t>(pair[1]),
                              static_cast<std::uint32_t>(upper)});
      return;
    }
    base = static_cast<std::uint8_t>(plain);
    secondary = static_cast<std::uint32_t>(upper);
  }
  key->Weights.push_back({LetterGroup + base, secondary});
}

SortKey MakeSortKey(const char* text) {
  SortKey key;
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end;) {
    const std::int32_t c = DecodeUtf8(&p, end);
    const std::size_t position = key.Weights.size();
    if (c < 0) {
      key.Weights.push_back({OtherSymbolGroup + 0x110000u, 0});
    } else if (c < 0x20 || c == 0x7F) {
      // Control characters weigh nothing at all.
    } else if (c == '\'' || c == '-') {
      key.Specials.push_back({position, c == '\'' ? 1u : 2u});
    } else if (c >= '0' && c <= '9') {
      key.Weights.push_back({DigitGroup + static_cast<std::uint32_t>(c), 0});
    } else if (c < 0x80) {
      const char* symbol = std::strchr(AsciiSymbols, static_cast<char>(c));
      const char* math = std::strchr(MathSymbols, static_cast<char>(c));
      if (symbol != nullptr) {
        key.Weights.push_back(
            {1 + static_cast<std::uint32_t>(symbol - AsciiSymbols), 0});
      } else if (math != nullptr) {
        key.Weights.push_back(
            {MathGroup + static_cast<std::uint32_t>(math - MathSymbols), 0});
      } else {
        AddLetter(&key, UpperChar(c));
      }
    } else {
      const std::int32_t upper = UpperChar(c);
      const bool latin = upper >= 0xC0 && upper < 0x180 &&
                         LatinBases[upper - 0xC0] != '*';
      if (latin || IsLetterChar(c) || UpperChar(c) != c ||
          LowerChar(c) != c) {
        AddLetter(&key, upper);
      } else {
        key.Weights.push_back(
            {OtherSymbolGroup + static_cast<std::uint32_t>(c), 0});
      }
    }
  }
  return key;
}

int Order(std::uint32_t a, std::uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

int CompareKeys(const SortKey& a, const SortKey& b) {
  const std::size_t n = a.Weights.size() < b.Weights.size() ? a.Weights.size()
                                                            : b.Weights.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (int o = Order(a.Weights[i].Primary, b.Weights[i].Primary)) return o;
  }
  if (a.Weights.size() != b.Weights.size())
    return a.Weights.size() < b.Weights.size() ? -1 : 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (int o = Order(a.Weights[i].Secondary, b.Weights[i].Secondary)) return o;
  }
  // Of names equal but for hyphens and apostrophes, the one with fewer, or
  // with its first one further on, comes first.
  const std::size_t m = a.Specials.size() < b.Specials.size()
                            ? a.Specials.size()
                            : b.Specials.size();
  for (std::size_t i = 0; i < m; ++i) {
    if (a.Specials[i].first != b.Specials[i].first)
      return a.Specials[i].first > b.Specials[i].first ? -1 : 1;
    if (int o = Order(a.Specials[i].second, b.Specials[i].second)) return o;
  }
  return Order(static_cast<std::uint32_t>(a.Specials.size()),
               static_cast<std::uint32_t>(b.Specials.size()));
}

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

void UpperCaseText(char* text) {
  ConvertText<UpperChar>(text, std::strlen(text));
}

void UpperCaseChars(char* text, std::size_t length) {
  ConvertText<UpperChar>(text, length);
}

void LowerCaseText(char* text) {
  ConvertText<LowerChar>(text, std::strlen(text));
}

void LowerCaseChars(char* text, std::size_t length) {
  ConvertText<LowerChar>(text, length);
}

int CompareNames(const char* a, const char* b) {
  // Most names are letters and digits: where two such runs first differ,
  // the first level already decides.
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (IsAsciiAlnum(*x) && IsAsciiAlnum(*y) && FoldAscii(*x) == FoldAscii(*y)) {
    ++x;
    ++y;
  }
  if (*x == '\0' && *y == '\0') return 0;
  if (IsAsciiAlnum(*x) && IsAsciiAlnum(*y)) {
    const bool xDigit = *x <= '9', yDigit = *y <= '9';
    if (xDigit != yDigit) return xDigit ? -1 : 1;
    return FoldAscii(*x) < FoldAscii(*y) ? -1 : 1;
  }
  return CompareKeys(MakeSortKey(a), MakeSortKey(b));
}

bool SamePrefixIgnoringCase(const char* a, const char* b, std::size_t length) {
  return SameNameIgnoringCase(a, length, b, length);
}

bool MakeNameSortKey(const char* name, std::string* key) {
  // The levels one after another, each weight in three bytes, highest
  // first, each level ended by a zero weight no character has: the key's
  // byte order is CompareKeys' order.
  const SortKey sort = MakeSortKey(name);
  auto put = [key](std::uint32_t weight) {
    key->push_back(static_cast<char>((weight >> 16) & 0xFF));
    key->push_back(static_cast<char>((weight >> 8) & 0xFF));
    key->push_back(static_cast<char>(weight & 0xFF));
  };
  try {
    key->clear();
    for (const Weight& weight : sort.Weights) put(weight.Primary + 1);
    put(0);
    for (const Weight& weight : sort.Weights) put(weight.Secondary + 1);
    put(0);
    // A special further on sorts first: its position is stored inverted.
    for (const auto& special : sort.Specials) {
      put(0xFFFFFF - static_cast<std::uint32_t>(special.first));
      put(special.second);
    }
    put(0);
  } catch (...) {
    return false;
  }
  return true;
}
