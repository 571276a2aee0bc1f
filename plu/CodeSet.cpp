#include "plu/CodeSet.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>

namespace {

// code's value when it is a plain number: 1 to 18 digits, no leading zero but in "0".
std::optional<std::uint64_t> PlainNumber(std::string_view code) {
  if (code.empty() || code.size() > 18 || (code[0] == '0' && code.size() > 1)) return {};
  std::uint64_t value = 0;
  for (const char c : code) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

int TCodeSet::FirstLineOrAdd(std::string_view code, int line) {
  if (const std::optional<std::uint64_t> value = PlainNumber(code)) {
    // Every plain number in the table lies below the last ascending one: it was put there
    // because it did.
    if (FAscending.empty() || *value > FAscending.back().Value) {
      FAscending.push_back({*value, line});
      ++FCount;
      return 0;
    }
    const auto at = std::lower_bound(FAscending.begin(), FAscending.end(), *value,
                                     [](const TNumber& n, std::uint64_t v) { return n.Value < v; });
    if (at != FAscending.end() && at->Value == *value) return at->Line;
  }
  return FirstLineOrAddText(code, line);
}

int TCodeSet::FirstLineOrAddText(std::string_view code, int line) {
  if (2 * (FTableCount + 1) > FSlots.size()) Rehash(std::max<std::size_t>(1024, 2 * FSlots.size()));
  const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(code));
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    TSlot& slot = FSlots[i];
    if (slot.Line == 0) {
      if (FTexts.size() + code.size() > UINT32_MAX)
        throw std::length_error("too many product codes to compare");
      slot = {hash, static_cast<std::uint32_t>(FTexts.size()),
              static_cast<std::uint32_t>(code.size()), line};
      FTexts.append(code);
      ++FTableCount;
      ++FCount;
      return 0;
    }
    if (slot.Hash == hash && Text(slot) == code) return slot.Line;
  }
}

void TCodeSet::Rehash(std::size_t slots) {
  std::vector<TSlot> old(slots);
  old.swap(FSlots);
  const std::size_t mask = FSlots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.Line == 0) continue;
    std::size_t i = slot.Hash & mask;
    while (FSlots[i].Line != 0) i = (i + 1) & mask;
    FSlots[i] = slot;
  }
}
