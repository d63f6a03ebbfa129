#include "szdd.h"

#include <cstring>

namespace {

constexpr int kWindow = 4096;
constexpr int kWindowMask = kWindow - 1;
// The expander starts writing this far into its window.
constexpr int kStart = kWindow - 16;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
// Candidates tried per position: plenty for the program's few files.
constexpr int kChainLimit = 256;
constexpr int kHashSize = 1 << 14;

int Hash(const std::uint8_t* p) {
  return ((p[0] << 6) ^ (p[1] << 3) ^ p[2]) & (kHashSize - 1);
}

}  // namespace

std::vector<std::uint8_t> CompressSzdd(const std::vector<std::uint8_t>& data,
                                       char lastChar) {
  std::vector<std::uint8_t> out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33,
                                   'A', static_cast<std::uint8_t>(lastChar)};
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));

  const int n = static_cast<int>(data.size());
  std::vector<int> head(kHashSize, -1);
  std::vector<int> previous(n > 0 ? n : 1, -1);
  auto insert = [&](int at) {
    if (at + kMinMatch > n) return;
    const int h = Hash(&data[at]);
    previous[at] = head[h];
    head[h] = at;
  };

  std::size_t control = 0;
  int items = 8;
  int at = 0;
  while (at < n) {
    if (items == 8) {
      control = out.size();
      out.push_back(0);
      items = 0;
    }
    int bestLength = 0;
    int bestFrom = 0;
    if (at + kMinMatch <= n) {
      int tries = 0;
      for (int from = head[Hash(&data[at])];
           from >= 0 && at - from < kWindow - kMaxMatch && tries < kChainLimit;
           from = previous[from], ++tries) {
        int length = 0;
        const int limit = n - at < kMaxMatch ? n - at : kMaxMatch;
        while (length < limit && data[from + length] == data[at + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestFrom = from;
          if (length == kMaxMatch) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      const int position = (kStart + bestFrom) & kWindowMask;
      out.push_back(static_cast<std::uint8_t>(position & 0xFF));
      out.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) |
                                              (bestLength - kMinMatch)));
      for (int k = 0; k < bestLength; ++k) insert(at + k);
      at += bestLength;
    } else {
      out[control] |= static_cast<std::uint8_t>(1u << items);
      out.push_back(data[at]);
      insert(at);
      ++at;
    }
    ++items;
  }
  return out;
}
