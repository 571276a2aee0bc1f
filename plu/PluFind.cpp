#include "plu/PluFind.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Field.h"
#include "platform/sysutils/CodePage.h"
#include "platform/sysutils/ScopeGuard.h"
#include "platform/sysutils/StrUtils.h"
#include "plu/ControlsDisabled.h"

namespace {

// The next code point of valid UTF-8 at pos, which moves past it.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) code = (code << 6) | (byte(pos + i) & 0x3F);
  pos += length;
  return code;
}

// text's Windows-1254 bytes, when it is valid UTF-8 whose characters that code page holds.
std::optional<std::string> ToWindows1254(std::string_view text) {
  if (ValidUtf8Length(text) != text.size()) return std::nullopt;
  std::string bytes;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t code = NextCodePoint(text, pos);
    if (code < 0x80) {
      bytes += static_cast<char>(code);
      continue;
    }
    int found = -1;
    for (int b = 0x80; b <= 0xFF && found < 0; ++b)
      if (Windows1254ToUnicode(static_cast<unsigned char>(b)) == code && code != 0xFFFD) found = b;
    if (found < 0) return std::nullopt;
    bytes += static_cast<char>(found);
  }
  return bytes;
}

// One search: the field and the key text as Locate takes them.
struct TKey {
  std::string Field;
  std::string Text;
};

// The earliest record in the lines from `from` up to, not including, `until` (0: to the end)
// that one of the keys finds, as its bookmark and line; line 0 when none does. The other
// records are kept out of the dataset's walks by a filter, on top of the list's own (own).
struct TMatch {
  TBookmark Bookmark;
  int Line = 0;
};

TMatch FirstMatch(TSdfDataSet& list, const std::vector<TKey>& keys, int from, int until,
                  const TDataSet::TFilterRecordEvent& own) {
  TMatch best;
  for (const TKey& key : keys) {
    const int end = best.Line ? best.Line : until;  // a later key only counts before the best
    list.OnFilterRecord = [from, end, &own](TDataSet& ds, bool& accept) {
      const int line = ds.RecNo();
      accept = line >= from && (end == 0 || line < end);
      if (accept && own) own(ds, accept);
    };
    if (list.Locate(key.Field, TVariant(key.Text), loPartialKey | loCaseInsensitive)) {
      best.Line = list.RecNo();
      best.Bookmark = list.GetBookmark();
    }
  }
  return best;
}

}  // namespace

TFindResult FindPlu(TSdfDataSet& list, const TPluListFields& fields, std::string_view text,
                    bool includeCurrent) {
  const std::string_view trimmed = TrimView(text);
  if (!list.Active() || list.IsEmpty() || trimmed.empty()) return TFindResult::NotFound;

  std::vector<TKey> keys{{fields.Code.FieldName(), std::string(trimmed)},
                         {fields.Name.FieldName(), std::string(trimmed)}};
  if (const auto bytes = ToWindows1254(trimmed); bytes && *bytes != trimmed)
    keys.push_back({fields.Name.FieldName(), *bytes});

  const TBookmark start = list.GetBookmark();
  const int current = list.RecNo();
  const int from = current < 1 ? 1 : includeCurrent ? current : current + 1;

  TControlsDisabled controls(list);
  TMatch match;
  TFindResult result = TFindResult::Found;
  {
    // The search's filter goes on top of the list's own, which comes back afterwards.
    const TDataSet::TFilterRecordEvent own = list.Filtered() ? list.OnFilterRecord : nullptr;
    const TScopeGuard restore{[&list, filter = list.OnFilterRecord, filtered = list.Filtered()] {
      list.SetFiltered(filtered);
      list.OnFilterRecord = filter;
    }};
    list.SetFiltered(true);
    match = FirstMatch(list, keys, from, 0, own);
    if (match.Line == 0 && from > 1) {
      match = FirstMatch(list, keys, 1, from, own);
      result = TFindResult::FoundFromStart;
    }
  }
  if (match.Line == 0) result = TFindResult::NotFound;
  // Unfiltered again: the window of records is refilled around the one found (or the start).
  list.GotoBookmark(match.Line ? match.Bookmark : start);
  controls.Enable();
  return result;
}
