// TFixedFormatDataSet: record search. There is no index: the search walks the dataset itself,
// so every record it passes is fetched, filtered and shown like in any other movement.

#include "datasets/FixedFormatDataSet.h"
#include "platform/sysutils/StrUtils.h"

namespace {

// The key text for key field index: the key values as a whole, else element index of them.
std::string KeyText(const TVariant& keyValues, int index) {
  std::string text;
  if (keyValues.TryAsString(text)) return text;
  // Not an array (Null): its own conversion error says more than "Variant is not an array".
  if (!keyValues.IsArray()) return keyValues.AsString();
  return keyValues.Element(index).AsString();
}

}  // namespace

bool TFixedFormatDataSet::Locate(const std::string& keyFields, const TVariant& keyValues,
                                 TLocateOptions options) {
  const int startRecNo = GetRecNo();
  if (RecordLines.Empty() || TrimView(keyFields).empty()) return false;
  TStringList names;
  names.SetCommaText(keyFields);

  First();
  while (!Eof()) {
    bool matched = true;
    for (int i = 0; i < names.Count() && matched; ++i)
      matched = MatchKeyField(names.Strings(i), i, options, keyValues);
    if (matched) return true;
    Next();
  }
  // A record number the setter does not take (-1) leaves the dataset where the walk ended.
  SetRecNo(startRecNo);
  return false;
}

bool TFixedFormatDataSet::MatchKeyField(const std::string& fieldName, int index,
                                        TLocateOptions options, const TVariant& keyValues) const {
  // Worked out anew for every record: a key that does not convert fails only once a record is
  // compared (with every record filtered out, never).
  const std::string key = Trim(KeyText(keyValues, index));
  const std::string fieldText = FieldByName(fieldName).AsString();
  const std::string_view field = TrimView(fieldText);

  if (key.size() > field.size()) return false;
  if (key.size() < field.size() && !(options & loPartialKey)) return false;
  const bool foldCase = options & loCaseInsensitive;
  for (std::size_t k = 0; k < key.size(); ++k) {
    // Only a to z are folded: letters with diacritics are bytes of a code page.
    const char a = foldCase ? UpCaseAscii(key[k]) : key[k];
    const char b = foldCase ? UpCaseAscii(field[k]) : field[k];
    if (a != b) return false;
  }
  return true;
}
