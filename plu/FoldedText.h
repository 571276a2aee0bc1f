// How a text the operator types matches a list's value in the find: both taken as characters
// (a value decoded as the window decodes it: UTF-8 where valid, else Windows-1254) and folded,
// so that case does not count and the letters that lists write either way are one: i, ı, I
// and İ all fold to I (a list may hold İ written as I and the other way round), ç/Ç, ğ/Ğ,
// ö/Ö, ş/Ş and ü/Ü fold to the capital, and so do a to z.
#pragma once

#include <string>
#include <string_view>

// text's characters, folded, into folded (which is replaced; kept as a buffer for reuse).
void FoldText(std::string_view text, std::u32string& folded);

// Matches values against one folded text. Not thread-safe: it reuses one buffer.
class TFoldedMatch {
 public:
  // text: what was typed (UTF-8, trimmed by the caller). An empty text matches nothing.
  explicit TFoldedMatch(std::string_view text);

  // Whether value, folded, begins with the text.
  bool Start(std::string_view value);
  // Whether one of value's words begins with the text: the value itself, or the part after a
  // blank or a punctuation mark ("ITHAL" and "AMASYA" in "MUZ ITHAL/AMASYA"). The match may
  // go on across words ("ELMA S" in "ELMA STARKING").
  bool WordStart(std::string_view value);

 private:
  std::u32string FText;
  std::u32string FValue;
};
