// TStringList's comma text: the list of items that one string names.
#include "platform/classes/StringList.h"

namespace {

// The separating blanks: codes 1 to 32 (code 0 belongs to an item).
bool IsSeparatorBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

void TStringList::SetCommaText(std::string_view text) {
  Clear();
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n && IsSeparatorBlank(text[p])) ++p;
  while (p < n) {
    std::string name;
    if (text[p] == '"') {
      for (++p; p < n; ++p) {
        if (text[p] == '"') {
          if (p + 1 < n && text[p + 1] == '"') {
            name += '"';
            ++p;
          } else {
            ++p;  // the closing quote
            break;
          }
        } else {
          name += text[p];
        }
      }
    } else {
      const std::size_t start = p;
      while (p < n && !IsSeparatorBlank(text[p]) && text[p] != ',') ++p;
      name.assign(text.substr(start, p - start));
    }
    Add(name);
    while (p < n && IsSeparatorBlank(text[p])) ++p;
    if (p < n && text[p] == ',') {
      if (p + 1 == n) Add("");
      ++p;
      while (p < n && IsSeparatorBlank(text[p])) ++p;
    }
  }
}
