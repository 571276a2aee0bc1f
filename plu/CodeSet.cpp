#include "plu/CodeSet.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The table's first size: small, as a block of the check's lines (one line where the list is
// walked) has a set of its own, emptied for each block.
constexpr std::size_t kFirstSlots = 16;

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

TCodeSet::TKey TCodeSet::KeyOf(std::string_view code) {
  TKey key;
  if (const std::optional<std::uint64_t> value = PlainNumber(code)) {
    key.Plain = true;
    key.Value = *value;
  } else {
    key.Hash = Hash(code);
  }
  return key;
}

int TCodeSet::FirstLineOrAdd(std::string_view code, int line) {
  return FirstLineOrAdd(code, KeyOf(code), line);
}

int TCodeSet::FirstLineOrAdd(std::string_view code, const TKey& key, int line) {
  return key.Plain ? FirstLineOrAddNumber(key.Value, line, code)
                   : AddText(code, key.Hash, line, false);
}

int TCodeSet::FirstLineOrAddNumber(std::uint64_t value, int line, std::string_view text) {
  // Every plain number in the table lies below the last ascending one: it was put there
  // because it did.
  if (FAscending.empty() || value > FAscending.back().Value) {
    FAscending.push_back({value, line});
    ++FCount;
    return 0;
  }
  if (const std::size_t at = AscendingAt(value); at < FAscending.size())
    return FAscending[at].Line;
  if (!text.empty()) return AddText(text, Hash(text), line, false);
  const std::string made = std::to_string(value);  // a plain number's only text
  return AddText(made, Hash(made), line, false);
}

void TCodeSet::Merge(const TCodeSet& block,
                     const std::function<void(int line, int blockLine)>& repeated) {
  // A block of a list in ascending order lies wholly above the codes before it: appended.
  // Otherwise each code in turn; the plain numbers first, so that every plain number of the
  // block's table lies below the last ascending one here too (it did in block), as the table
  // requires.
  const auto& numbers = block.FAscending;
  if (!numbers.empty() && (FAscending.empty() || numbers.front().Value > FAscending.back().Value)) {
    FAscending.insert(FAscending.end(), numbers.begin(), numbers.end());
    FCount += numbers.size();
  } else {
    for (const TNumber& n : numbers)
      if (const int line = FirstLineOrAddNumber(n.Value, n.Line)) repeated(line, n.Line);
  }
  // The block's table, in the order of its slots: where each code goes here is known from its
  // hash beforehand, so the slot a few codes ahead is fetched from memory while this one is
  // looked up (a large table here is mostly not in the cache). Room for them all first.
  if (block.FTableCount == 0) return;
  if (2 * (FTableCount + block.FTableCount) > FSlots.size()) {
    std::size_t slots = std::max<std::size_t>(kFirstSlots, FSlots.size());
    while (2 * (FTableCount + block.FTableCount) > slots) slots *= 2;
    Rehash(slots);
  }
  std::vector<const TSlot*> codes;
  codes.reserve(block.FTableCount);
  for (const TSlot& slot : block.FSlots)
    if (slot.Line != 0) codes.push_back(&slot);
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i + kAhead < codes.size())
      __builtin_prefetch(&FSlots[codes[i + kAhead]->Hash & (FSlots.size() - 1)]);
    const TSlot& slot = *codes[i];
    const std::string_view code = block.Text(slot);
    const int line = PlainNumber(code) ? FirstLineOrAdd(code, slot.Line)
                                       : AddText(code, slot.Hash, slot.Line, false);
    if (line) repeated(line, slot.Line);
  }
}

void TCodeSet::Clear() {
  FAscending.clear();
  if (FTableCount > 0) std::fill(FSlots.begin(), FSlots.end(), TSlot{});
  FTexts.clear();
  FCount = FTableCount = 0;
}

int TCodeSet::Put(std::string_view code, int line) { return Put(code, KeyOf(code), line); }

int TCodeSet::Put(std::string_view code, const TKey& key, int line) {
  if (!key.Plain) return AddText(code, key.Hash, line, true);
  if (FAscending.empty() || key.Value > FAscending.back().Value) {
    FAscending.push_back({key.Value, line});
    ++FCount;
    return 0;
  }
  if (const std::size_t at = AscendingAt(key.Value); at < FAscending.size())
    return std::exchange(FAscending[at].Line, line);
  return AddText(code, Hash(code), line, true);
}

int TCodeSet::LineOf(std::string_view code) const {
  if (const std::optional<std::uint64_t> value = PlainNumber(code)) {
    // Above the last ascending one it is nowhere: a plain number in the table lies below it.
    if (FAscending.empty() || *value > FAscending.back().Value) return 0;
    if (const std::size_t at = AscendingAt(*value); at < FAscending.size())
      return FAscending[at].Line;
  }
  return FSlots.empty() ? 0 : FSlots[SlotOf(code, Hash(code))].Line;
}

int TCodeSet::LineOf(std::string_view code, std::size_t& near) const {
  if (const std::optional<std::uint64_t> value = PlainNumber(code)) {
    if (FAscending.empty() || *value > FAscending.back().Value) return 0;
    for (const std::size_t at : {near, near + 1})
      if (at < FAscending.size() && FAscending[at].Value == *value) {
        near = at;
        return FAscending[at].Line;
      }
    if (const std::size_t at = AscendingAt(*value); at < FAscending.size()) {
      near = at;
      return FAscending[at].Line;
    }
  }
  return FSlots.empty() ? 0 : FSlots[SlotOf(code, Hash(code))].Line;
}

std::size_t TCodeSet::AscendingAt(std::uint64_t value) const {
  const auto at = std::lower_bound(FAscending.begin(), FAscending.end(), value,
                                   [](const TNumber& n, std::uint64_t v) { return n.Value < v; });
  return at != FAscending.end() && at->Value == value
             ? static_cast<std::size_t>(at - FAscending.begin())
             : FAscending.size();
}

std::uint32_t TCodeSet::Hash(std::string_view code) {
  return static_cast<std::uint32_t>(std::hash<std::string_view>()(code));
}

std::size_t TCodeSet::SlotOf(std::string_view code, std::uint32_t hash) const {
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = FSlots[i];
    if (slot.Line == 0 || (slot.Hash == hash && Text(slot) == code)) return i;
  }
}

int TCodeSet::AddText(std::string_view code, std::uint32_t hash, int line, bool replace) {
  if (2 * (FTableCount + 1) > FSlots.size())
    Rehash(std::max<std::size_t>(kFirstSlots, 2 * FSlots.size()));
  TSlot& slot = FSlots[SlotOf(code, hash)];
  if (slot.Line != 0) {
    const int had = slot.Line;
    if (replace) slot.Line = line;
    return had;
  }
  if (FTexts.size() + code.size() > UINT32_MAX)
    throw std::length_error("too many product codes to compare");
  slot = {hash, static_cast<std::uint32_t>(FTexts.size()), static_cast<std::uint32_t>(code.size()),
          line};
  FTexts.append(code);
  ++FTableCount;
  ++FCount;
  return 0;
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
