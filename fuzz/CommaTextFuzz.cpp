// The key-field list splitter (TStringList's comma text) on any text.
#include "fuzz/FuzzSupport.h"
#include "platform/classes/StringList.h"

namespace {

bool IsSeparatorBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

std::vector<std::string> Items(const TStringList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.emplace_back(list.Get(i));
  return items;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string all;
  for (const std::string& s : items) all += s + "|";
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = Bytes(data, size);
  TStringList list;
  list.SetCommaText(text);
  const std::vector<std::string> items = Items(list);

  // Every item written in double quotes, its quotes doubled, and joined by commas splits back
  // into the same items, whatever they hold.
  std::string quoted;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) quoted += ',';
    quoted += '"';
    for (const char c : items[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
  }
  TStringList again;
  again.SetCommaText(quoted);
  Require(Items(again) == items, "quoted items split back as themselves", Joined(items),
          Joined(Items(again)));

  // Without quotes, the items are the text's runs between commas and blanks: nothing else is
  // lost, and no item holds a separator.
  if (text.find('"') != std::string_view::npos) return 0;
  std::string kept;
  for (const char c : text)
    if (c != ',' && !IsSeparatorBlank(c)) kept += c;
  std::string all;
  for (const std::string& item : items) {
    for (const char c : item)
      Require(c != ',' && !IsSeparatorBlank(c), "an unquoted item holds no separator", item);
    all += item;
  }
  Require(all == kept, "the unquoted items hold every other character", kept, all);
  std::size_t commas = 0;
  for (const char c : text) commas += c == ',';
  Require(items.size() >= commas, "every comma separates an item", text, Joined(items));
  return 0;
}
