// TStringList: an ordered list of byte lines, each with a 32-bit value attached.
//
// Built for lists of a million lines: a loaded file stays in one block and each line is an
// entry (position, length, value) into it; lines added or replaced later are kept on the side.
// Reading a line gives a view that stays valid until the list is next changed. The block is
// never changed once loaded, so copies of the list share it.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sysutils/Exception.h"

// "List index out of bounds (%d)".
class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

class TStringList {
 public:
  TStringList() = default;
  TStringList(const TStringList&) = default;
  TStringList& operator=(const TStringList&) = default;
  TStringList(TStringList&&) = default;
  TStringList& operator=(TStringList&&) = default;

  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }

  // REQUIRES for every index argument: 0 <= i < Count() (Insert: <= Count()); otherwise
  // EStringListError "List index out of bounds (i)".
  std::string_view Get(int i) const;
  std::string Strings(int i) const { return std::string(Get(i)); }
  void Put(int i, std::string_view s);  // keeps the line's value
  std::int32_t Objects(int i) const;
  void SetObject(int i, std::int32_t value);

  int Add(std::string_view s, std::int32_t value = 0);
  void Insert(int i, std::string_view s, std::int32_t value = 0);
  void Delete(int i);
  void Clear();

  // Gives every line i the value first + i and returns the length of the longest line (0 for
  // none): what a dataset does to the lines it loaded, in one pass, on a few threads for a
  // large list.
  std::size_t NumberLines(std::int32_t first);

  // First index of a line equal to s without regard to letter case (a to z), or -1.
  int IndexOf(std::string_view s) const;
  // First index whose attached value equals value, or -1.
  int IndexOfObject(std::int32_t value) const;

  // name=value access with "=" as the separator; names compare without regard to case.
  // Names(i) is the text before the first "=" of line i, "" when the line has none.
  std::string Names(int i) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;  // "" when there is no such name
  void SetValues(std::string_view name, std::string_view value);

  // Replaces the list with the lines of text: a line ends at CR, LF or CR LF; a NUL ends the
  // text; a last line without a line end counts; the values are all 0. Returns true when a
  // NUL ended the text, so that the bytes from it on are not in the list.
  bool SetText(std::string text);
  // Every line followed by CR LF, the last one included.
  std::string Text() const;

  // Replaces the list with the items of a comma text, left to right; the values are all 0.
  // Items are separated by a comma or by characters of codes 1 to 32 (so "Code, Name" and
  // "Code Name" both give Code and Name); an item in double quotes may hold blanks and commas,
  // and two double quotes inside it stand for one (an unclosed quote runs to the end). Two
  // commas in a row give an empty item between them, and so does a comma that ends the text.
  // A semicolon is an ordinary character, as are those of codes 0 and 128 and up.
  void SetCommaText(std::string_view text);

  // Loads the file's bytes as SetText does, with its answer. Raises EFOpenError.
  bool LoadFromFile(const std::string& path);
  // When set, LoadFromFile also takes the size and SHA-256 of every byte it read (those after
  // a NUL too), so that a caller who must say what the file held need not read it again. Off
  // by default, when a load costs nothing more.
  void SetDigestLoads(bool value) { FDigestLoads = value; }
  // The last LoadFromFile's, with SetDigestLoads set: its bytes and their digest (64 hex
  // digits); -1 and "" when not taken. The digest is taken on a thread of its own while the
  // list is used, and LoadedSha256 waits for it the first time it is asked for, so that a
  // caller who needs it only at the end does not wait for it at the load. Not to be called
  // from several threads at once.
  std::int64_t LoadedBytes() const { return FLoadedBytes; }
  const std::string& LoadedSha256() const;

  // Where the NUL that ended the text of the last SetText or LoadFromFile stands: the line it
  // is in (1-based; a NUL that starts a line is in a line of its own, after Count()'s) and how
  // many bytes of the text follow it, none of which is in the list. All 0 when no NUL ended it.
  struct TNulEnd {
    int Line = 0;
    std::uint64_t BytesAfter = 0;
  };
  TNulEnd NulEnd() const { return FNulEnd; }
  // Writes Text() to the file, which is complete or untouched (TSafeFileWriter).
  // Raises EFCreateError or EWriteError.
  void SaveToFile(const std::string& path) const;

 private:
  // A line lives in FBlock at Pos, or on the side in FSide[Pos & ~kSide] when kSide is set.
  struct Item {
    // Left unset, so that the index of a loaded list is written only once, by the threads
    // that find its lines (SetBlock).
    Item() {}
    Item(std::uint64_t pos, std::uint32_t len, std::int32_t value)
        : Pos(pos), Len(len), Value(value) {}
    std::uint64_t Pos;
    std::uint32_t Len;
    std::int32_t Value;
  };
  static constexpr std::uint64_t kSide = std::uint64_t{1} << 63;

  void Check(int i, bool allowEnd = false) const;
  // Replaces the list with the lines of the first size bytes of block, as SetText does.
  bool SetBlock(std::shared_ptr<const char> block, std::size_t size);
  Item Store(std::string_view s);
  void Release(const Item& item);

  std::shared_ptr<const char> FBlock;
  std::vector<Item> FItems;
  std::vector<std::string> FSide;
  std::vector<std::uint64_t> FFreeSide;  // slots of FSide that no line uses any more
  TNulEnd FNulEnd;
  bool FDigestLoads = false;
  std::int64_t FLoadedBytes = -1;
  mutable std::shared_future<std::string> FLoadingSha256;  // valid until LoadedSha256 has its answer
  mutable std::string FLoadedSha256;
};
