#include "platform/name_case.h"

#include <array>

namespace kestrel {

namespace {

struct Upcase {
  char16_t unit, upper;
};
constexpr Upcase kUpcase[] = {
#include "platform/upcase_table.inc"
};

// One entry per UTF-16 unit, built once: 128 KiB for a lookup without search.
const std::array<char16_t, 0x10000>& Table() {
  static const std::array<char16_t, 0x10000> table = [] {
    std::array<char16_t, 0x10000> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = char16_t(i);
    for (const Upcase& u : kUpcase) t[u.unit] = u.upper;
    return t;
  }();
  return table;
}

}  // namespace

char16_t UpcaseBeyondAscii(char16_t c) { return Table()[c]; }

int CompareNames(std::u16string_view a, std::u16string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  // Sorted names share long beginnings: pass over the equal units first.
  while (i < n && a[i] == b[i]) ++i;
  for (; i < n; ++i) {
    char16_t x = a[i], y = b[i];
    if (x == y) continue;
    x = UpcaseName(x);
    y = UpcaseName(y);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool NamesEqual(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNames(a, b) == 0;
}

}  // namespace kestrel
