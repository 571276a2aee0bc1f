// Product codes, each with a line: the check keeps the line each code first came on, the diff
// the record that counts for it (the last). Built for a million codes without an allocation
// per code. Lists mostly run in ascending code order, so a code written as
// a plain number (digits, no leading zero, at most 18 of them) that is above every such code
// before it is only appended to a sorted array: it cannot have come before. Every other code
// goes to an open-addressing table over one buffer holding the texts end to end. Two codes are
// the same when their texts are; a plain number is never equal to a text that is not one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TCodeSet {
 public:
  // The line that code was first added with; or, when code is new, 0 after adding it with line.
  // REQUIRES: line > 0.
  int FirstLineOrAdd(std::string_view code, int line);
  // What a code's text alone tells the set (whether it is a plain number, and its value or its
  // hash): worked out beforehand, on any thread, so that the thread that owns the set does only
  // the set's own work.
  struct TKey {
    bool Plain = false;
    std::uint64_t Value = 0;  // when Plain
    std::uint32_t Hash = 0;   // when not Plain
  };
  static TKey KeyOf(std::string_view code);
  // FirstLineOrAdd(code, line). REQUIRES: key is KeyOf(code).
  int FirstLineOrAdd(std::string_view code, const TKey& key, int line);
  // Adds code with line, or when it is there gives it line instead of the one it had; returns
  // the line it had (0 when it is new). REQUIRES: line > 0.
  int Put(std::string_view code, int line);
  // Put(code, line). REQUIRES: key is KeyOf(code).
  int Put(std::string_view code, const TKey& key, int line);
  // The line that code was first added with (or last Put with); 0 when it was not added.
  int LineOf(std::string_view code) const;
  // LineOf(code), looking first where the code looked up before it was found (near: 0 at the
  // start, then left to this), so that codes looked up in the order they were added are found
  // without a search.
  int LineOf(std::string_view code, std::size_t& near) const;
  // Makes room for codes codes in ascending order, so that adding them never regrows it.
  void Reserve(std::size_t codes) { FAscending.reserve(codes); }
  // Adds every code of block with its line there, where block holds codes of lines that come
  // after every line added here: a block of the list's lines whose codes were gathered apart
  // (on a thread of its own). Each code that was here already goes to repeated, with the line
  // it has here and the one it has in block, and keeps the line it has here.
  void Merge(const TCodeSet& block, const std::function<void(int line, int blockLine)>& repeated);
  // Empties the set, keeping its memory for the next codes.
  void Clear();
  // How many different codes were added.
  std::size_t Size() const { return FCount; }

 private:
  struct TNumber {
    std::uint64_t Value;
    std::int32_t Line;
  };
  // 16 bytes, so that a million codes take a 32 MiB table.
  struct TSlot {
    std::uint32_t Hash = 0;
    std::uint32_t Offset = 0;  // of the text in FTexts
    std::uint32_t Length = 0;
    std::int32_t Line = 0;  // 0: a free slot
  };
  // The line code has; when it is new, 0 after adding it with line. With replace, code has
  // line afterwards either way.
  int AddText(std::string_view code, std::uint32_t hash, int line, bool replace);
  // The slot that holds code, or the free one where it would go. REQUIRES: FSlots is not empty.
  std::size_t SlotOf(std::string_view code, std::uint32_t hash) const;
  static std::uint32_t Hash(std::string_view code);
  // FirstLineOrAdd for a plain number; text is its text, made from value when not given.
  int FirstLineOrAddNumber(std::uint64_t value, int line, std::string_view text = {});
  // Where value stands among the ascending plain numbers, or FAscending.size().
  std::size_t AscendingAt(std::uint64_t value) const;
  void Rehash(std::size_t slots);
  std::string_view Text(const TSlot& slot) const {
    return {FTexts.data() + slot.Offset, slot.Length};
  }

  std::vector<TNumber> FAscending;  // plain numbers, ascending
  std::vector<TSlot> FSlots;
  std::string FTexts;
  std::size_t FCount = 0;       // in both
  std::size_t FTableCount = 0;  // in FSlots
};
