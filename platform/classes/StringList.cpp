#include "platform/classes/StringList.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/FileStream.h"
#include "platform/sysutils/StrUtils.h"

void TStringList::Check(int i, bool allowEnd) const {
  if (i < 0 || i > Count() || (i == Count() && !allowEnd))
    throw EStringListError(Format("List index out of bounds (%d)", i));
}

std::string_view TStringList::Get(int i) const {
  Check(i);
  const Item& item = FItems[static_cast<std::size_t>(i)];
  if (item.Pos & kSide) return FSide[item.Pos & ~kSide];
  return std::string_view(FBlock.data() + item.Pos, item.Len);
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
  return Item{slot | kSide, 0, 0};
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
  FBlock.clear();
  FBlock.shrink_to_fit();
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

bool TStringList::SetText(std::string text) {
  Clear();
  const void* const nul = std::memchr(text.data(), '\0', text.size());
  if (nul) text.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
  FBlock = std::move(text);
  const char* const base = FBlock.data();
  const char* const end = base + FBlock.size();
  std::size_t lf = 0;
  for (const char* p = base; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
    ++lf;
  FItems.reserve(lf + 1);

  auto add = [&](const char* b, const char* e) {
    const std::size_t len = static_cast<std::size_t>(e - b);
    if (len > UINT32_MAX) {
      Item item = Store(std::string_view(b, len));
      FItems.push_back(item);
    } else {
      FItems.push_back(
          Item{static_cast<std::uint64_t>(b - base), static_cast<std::uint32_t>(len), 0});
    }
  };
  const char* p = base;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = nl ? nl : end;
    // Lone CRs inside the stretch up to the next LF each end a line of their own.
    for (;;) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', stop - p));
      if (!cr) {
        add(p, stop);
        p = nl ? nl + 1 : end;
        break;
      }
      add(p, cr);
      p = cr + 1;
      if (p == nl) {  // CR LF is one line end
        p = nl + 1;
        break;
      }
      if (p == end) break;  // a final CR adds no empty line after it
    }
  }
  return nul != nullptr;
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

bool TStringList::LoadFromFile(const std::string& path) { return SetText(ReadFileBytes(path)); }

void TStringList::SaveToFile(const std::string& path) const {
  TSafeFileWriter writer(path);
  for (int i = 0; i < Count(); ++i) {
    writer.Write(Get(i));
    writer.Write("\r\n");
  }
  writer.Commit();
}
