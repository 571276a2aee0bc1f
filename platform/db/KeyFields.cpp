/*
 * Scans a key-field string once from left to right, taking one plain or quoted name per round and
 * then the separator after it.
 */
#include "platform/db/KeyFields.h"

namespace {

// The separating blanks: codes 1 to 32 (code 0 belongs to a name).
bool IsSeparatorBlank(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

std::vector<std::string> SplitKeyFields(std::string_view keyFields) {
  std::vector<std::string> names;
  const std::size_t n = keyFields.size();
  std::size_t p = 0;
  while (p < n && IsSeparatorBlank(keyFields[p])) ++p;
  while (p < n) {
    std::string name;
    if (keyFields[p] == '"') {
      for (++p; p < n; ++p) {
        if (keyFields[p] == '"') {
          if (p + 1 < n && keyFields[p + 1] == '"') {
            name += '"';
            ++p;
          } else {
            ++p;  // the closing quote
            break;
          }
        } else {
          name += keyFields[p];
        }
      }
    } else {
      const std::size_t start = p;
      while (p < n && !IsSeparatorBlank(keyFields[p]) && keyFields[p] != ',') ++p;
      name.assign(keyFields.substr(start, p - start));
    }
    names.push_back(std::move(name));
    while (p < n && IsSeparatorBlank(keyFields[p])) ++p;
    // Consumes one comma at most. In "Code,,Name" the second comma therefore starts a round that
    // reads an empty name, and consuming it there keeps the loop moving.
    if (p < n && keyFields[p] == ',') {
      // The loop ends after a final comma, so its empty name is added here; in "Code, " a blank
      // follows and none is added.
      if (p + 1 == n) names.emplace_back();
      ++p;
      while (p < n && IsSeparatorBlank(keyFields[p])) ++p;
    }
  }
  return names;
}
