#include "platform/classes/StringList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <future>
#include <system_error>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/ByteScan.h"
#include "platform/sysutils/OrderedWork.h"
#include "platform/sysutils/Sha256.h"
#include "platform/sysutils/StrUtils.h"

void TStringList::Check(int i, bool allowEnd) const {
  if (i < 0 || i > Count() || (i == Count() && !allowEnd))
    throw EStringListError(Format("List index out of bounds (%d)", i));
}

std::string_view TStringList::Get(int i) const {
  Check(i);
  const Item& item = FItems[static_cast<std::size_t>(i)];
  if (item.Pos & kSide) return FSide[item.Pos & ~kSide];
  return std::string_view(FBlock.get() + item.Pos, item.Len);
}

TStringList::Item TStringList::Store(std::string_view s) {
  std::uint64_t slot;
  if (!FFreeSide.empty()) {
    slot = FFreeSide.back();
    FFreeSide.pop_back();
    FSide[slot].assign(s);
  } else {
    slot = FSide.size();
    FSide.emplace_back(s);
  }
  return Item(slot | kSide, 0, 0);
}

void TStringList::Release(const Item& item) {
  if (!(item.Pos & kSide)) return;
  const std::uint64_t slot = item.Pos & ~kSide;
  std::string().swap(FSide[slot]);
  FFreeSide.push_back(slot);
}

void TStringList::Put(int i, std::string_view s) {
  Check(i);
  Item& item = FItems[static_cast<std::size_t>(i)];
  if (item.Pos & kSide) {
    FSide[item.Pos & ~kSide].assign(s);
    return;
  }
  const std::int32_t value = item.Value;
  item = Store(s);
  item.Value = value;
}

std::int32_t TStringList::Objects(int i) const {
  Check(i);
  return FItems[static_cast<std::size_t>(i)].Value;
}

void TStringList::SetObject(int i, std::int32_t value) {
  Check(i);
  FItems[static_cast<std::size_t>(i)].Value = value;
}

int TStringList::Add(std::string_view s, std::int32_t value) {
  Insert(Count(), s, value);
  return Count() - 1;
}

void TStringList::Insert(int i, std::string_view s, std::int32_t value) {
  Check(i, true);
  Item item = Store(s);
  item.Value = value;
  FItems.insert(FItems.begin() + i, item);
}

void TStringList::Delete(int i) {
  Check(i);
  Release(FItems[static_cast<std::size_t>(i)]);
  FItems.erase(FItems.begin() + i);
}

void TStringList::Clear() {
  FItems.clear();
  FSide.clear();
  FFreeSide.clear();
  FBlock.reset();
  FItems.shrink_to_fit();
}

int TStringList::IndexOf(std::string_view s) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), s)) return i;
  return -1;
}

int TStringList::IndexOfObject(std::int32_t value) const {
  const auto it = std::find_if(FItems.begin(), FItems.end(),
                               [value](const Item& item) { return item.Value == value; });
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

std::string TStringList::Names(int i) const {
  const std::string_view line = Get(i);
  const auto eq = line.find('=');
  return eq == std::string_view::npos ? std::string() : std::string(line.substr(0, eq));
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string_view line = Get(i);
    const auto eq = line.find('=');
    if (eq != std::string_view::npos && SameText(line.substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  if (i < 0) return std::string();
  const std::string_view line = Get(i);
  return std::string(line.substr(line.find('=') + 1));
}

void TStringList::SetValues(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  std::string line(name);
  line += '=';
  line += value;
  if (i >= 0)
    Put(i, line);
  else
    Add(line);
}

namespace {

// The CR and LF bytes of [p, end), at least as many as the line ends among them.
std::size_t CountLineEndBytes(const char* p, const char* const end) {
  return byte_scan::TByteSet('\r', '\n').Count(p, end);
}

// About how many lines size bytes hold, with room to spare: a bound for a small text, else
// from the line ends of a few pieces spread over it. The index is reserved at that size once;
// the part it does not fill is never touched and costs no memory, and a text whose lines are
// shorter than the pieces say only makes the index grow.
std::size_t ExpectedLines(const char* base, std::size_t size) {
  constexpr std::size_t kPieces = 16, kPiece = 4096;
  if (size <= 4 * kPieces * kPiece) return CountLineEndBytes(base, base + size) + 1;
  std::size_t counted = 0;
  for (std::size_t k = 0; k < kPieces; ++k) {
    const char* const piece = base + (size - kPiece) / (kPieces - 1) * k;
    counted += CountLineEndBytes(piece, piece + kPiece);
  }
  const double perByte = static_cast<double>(counted) / (kPieces * kPiece);
  return static_cast<std::size_t>(perByte * 1.25 * static_cast<double>(size)) + 1024;
}

// Calls at(offset) for every CR, LF and NUL byte of [base, base + size), in order, as long as
// it returns true.
template <typename At>
void ForEachLineEndByte(const char* const base, std::size_t size, At&& at) {
  byte_scan::TByteSet('\r', '\n', '\0').ForEach(base, size, at);
}

}  // namespace

bool TStringList::SetText(std::string text) {
  const auto owner = std::make_shared<const std::string>(std::move(text));
  return SetBlock(std::shared_ptr<const char>(owner, owner->data()), owner->size());
}

namespace {

// Finds the lines of [begin, end), a part of the text at base that starts where a line starts,
// and hands each to add(lineBegin, lineEnd), in order. A NUL ends the text: returns where it
// stands (the lines up to it are handed over), else std::string_view::npos.
template <typename Add>
std::size_t ScanLines(const char* base, std::size_t begin, std::size_t end, Add&& add) {
  std::size_t nul = std::string_view::npos;
  std::size_t start = begin;  // of the line being read
  ForEachLineEndByte(base + begin, end - begin, [&](std::size_t offset) {
    const std::size_t at = begin + offset;
    if (base[at] == '\0') {
      nul = at;
      return false;
    }
    if (at < start) return true;  // the LF of a CR LF
    add(start, at);
    start = at + 1;
    if (base[at] == '\r' && start < end && base[start] == '\n') ++start;
    return true;
  });
  // A last line without a line end; a line end at the very end adds no empty line.
  const std::size_t stop = nul == std::string_view::npos ? end : nul;
  if (start < stop) add(start, stop);
  return nul;
}

// A text this large has its lines found on a few threads.
constexpr std::size_t kParallelIndexBytes = std::size_t{16} << 20;

}  // namespace

bool TStringList::SetBlock(std::shared_ptr<const char> block, std::size_t size) {
  Clear();
  FNulEnd = {};
  const char* const base = block.get();
  // The NUL at nul (if any) after the lines are indexed: its line follows the last one unless
  // that last line is the piece of the NUL's own line before it.
  const auto endedAt = [&](std::size_t nul) {
    if (nul == std::string_view::npos) return false;
    const bool startsLine = nul == 0 || base[nul - 1] == '\r' || base[nul - 1] == '\n';
    FNulEnd.Line = static_cast<int>(FItems.size()) + (startsLine ? 1 : 0);
    FNulEnd.BytesAfter = size - nul - 1;
    return true;
  };
  FBlock = std::move(block);
  // A line longer than an entry's length goes on the side, which one thread at a time may do.
  if (size < kParallelIndexBytes || size > UINT32_MAX) {
    FItems.reserve(ExpectedLines(base, size));
    AdviseHugePages(FItems.data(), FItems.capacity() * sizeof(Item));
    const std::size_t nul = ScanLines(base, 0, size, [&](std::size_t begin, std::size_t end) {
      const std::size_t len = end - begin;
      if (len > UINT32_MAX)
        FItems.push_back(Store(std::string_view(base + begin, len)));
      else
        FItems.emplace_back(begin, static_cast<std::uint32_t>(len), 0);
    });
    return endedAt(nul);
  }

  // Parts that begin where lines begin (after an LF), a few per thread: their lines are
  // counted on every thread, then written straight into their places in the index.
  const unsigned threads = DefaultWorkThreads();
  const std::size_t parts = 4 * std::size_t{threads};
  std::vector<std::size_t> bounds = {0};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t from = std::max(size / parts * k, bounds.back());
    const void* lf = from < size ? std::memchr(base + from, '\n', size - from) : nullptr;
    bounds.push_back(lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - base) + 1 : size);
  }
  bounds.push_back(size);
  std::vector<std::size_t> counts(parts, 0), nuls(parts, std::string_view::npos);
  std::vector<std::size_t> offsets(parts + 1, 0);
  TOrderedWork work;
  work.Pieces = parts;
  work.Threads = threads;
  work.Make = [&](std::size_t k, std::size_t) {
    // Counted here, not in counts[k]: the parts' counters share cache lines.
    std::size_t count = 0;
    nuls[k] = ScanLines(base, bounds[k], bounds[k + 1], [&](std::size_t, std::size_t) { ++count; });
    counts[k] = count;
  };
  // In order: the parts after the one a NUL ends the text in add nothing.
  bool ended = false;
  work.Use = [&](std::size_t k, std::size_t) {
    offsets[k + 1] = offsets[k] + (ended ? 0 : counts[k]);
    ended = ended || nuls[k] != std::string_view::npos;
  };
  RunOrderedWork(work);
  FItems.resize(offsets[parts]);
  AdviseHugePages(FItems.data(), FItems.size() * sizeof(Item));
  work.Make = [&](std::size_t k, std::size_t) {
    if (offsets[k + 1] == offsets[k]) return;
    Item* to = FItems.data() + offsets[k];
    ScanLines(base, bounds[k], bounds[k + 1], [&](std::size_t begin, std::size_t end) {
      *to++ = Item(begin, static_cast<std::uint32_t>(end - begin), 0);
    });
  };
  work.Use = [](std::size_t, std::size_t) {};
  RunOrderedWork(work);
  const auto first = std::find_if(nuls.begin(), nuls.end(),
                                  [](std::size_t at) { return at != std::string_view::npos; });
  return endedAt(first == nuls.end() ? std::string_view::npos : *first);
}

std::size_t TStringList::NumberLines(std::int32_t first) {
  const auto number = [&](std::size_t begin, std::size_t end) {
    std::size_t longest = 0;
    for (std::size_t i = begin; i < end; ++i) {
      Item& item = FItems[i];
      item.Value = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
      longest = std::max<std::size_t>(
          longest, (item.Pos & kSide) ? FSide[item.Pos & ~kSide].size() : item.Len);
    }
    return longest;
  };
  constexpr std::size_t kPart = std::size_t{1} << 17;
  const std::size_t count = FItems.size();
  if (count < 2 * kPart) return number(0, count);
  TOrderedWork work;
  work.Pieces = (count + kPart - 1) / kPart;
  std::vector<std::size_t> longest(work.Pieces, 0);
  work.Make = [&](std::size_t k, std::size_t) {
    longest[k] = number(k * kPart, std::min(count, (k + 1) * kPart));
  };
  work.Use = [](std::size_t, std::size_t) {};
  RunOrderedWork(work);
  return *std::max_element(longest.begin(), longest.end());
}

std::string TStringList::Text() const {
  std::size_t total = 0;
  for (int i = 0; i < Count(); ++i) total += Get(i).size() + 2;
  std::string out;
  out.reserve(total);
  for (int i = 0; i < Count(); ++i) {
    out += Get(i);
    out += "\r\n";
  }
  return out;
}

bool TStringList::LoadFromFile(const std::string& path) {
  FLoadedBytes = -1;
  FLoadingSha256 = {};  // an earlier load's digest, should it still be taken, is waited for
  FLoadedSha256.clear();
  TFileBlock bytes = ReadFileBlock(path);
  const std::size_t size = bytes.Size();
  const std::shared_ptr<const char> block(bytes.Release(), std::free);
  if (!FDigestLoads) return SetBlock(block, size);
  // The digest runs beside the finding of the lines and whatever uses them next, which only
  // read the block too; the block lives as long as the digest needs it.
  const auto take = [block, size] { return Sha256Hex(std::string_view(block.get(), size)); };
  std::future<std::string> digest;
  try {
    digest = std::async(std::launch::async, take);
  } catch (const std::system_error&) {
    digest = std::async(std::launch::deferred, take);  // no thread to be had: when asked for
  }
  const bool cut = SetBlock(block, size);  // a failed load waits for its digest here, unused
  FLoadingSha256 = digest.share();
  FLoadedBytes = static_cast<std::int64_t>(size);
  return cut;
}

const std::string& TStringList::LoadedSha256() const {
  if (FLoadingSha256.valid()) {
    FLoadedSha256 = FLoadingSha256.get();
    FLoadingSha256 = {};
  }
  return FLoadedSha256;
}

void TStringList::SaveToFile(const std::string& path) const {
  TSafeFileWriter writer(path);
  for (int i = 0; i < Count(); ++i) {
    writer.Write(Get(i));
    writer.Write("\r\n");
  }
  writer.Commit();
}
