/*
 * Trims, compares and parses byte texts without any locale. The trims return copies of what
 * remains, and StrToIntDef reads blanks, sign, prefix and digits in one pass, giving def at the
 * first character that does not fit.
 */
#include "platform/sysutils/StrUtils.h"

#include <cstdint>

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsTrimChar(s[b])) ++b;
  return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && IsTrimChar(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpCaseAscii(a[i]) != UpCaseAscii(b[i])) return false;
  return true;
}

int StrToIntDef(std::string_view s, int def) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with nothing after it, such as "-" or "$", ends here.
  if (i >= s.size()) return def;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return def;
    // Cannot overflow: value is at most 0xFFFFFFFF before this step, and 16 times that plus 15
    // fits in 64 bits.
    value = value * base + digit;
    // Hexadecimal texts may name the full 32-bit pattern (as $FFFFFFFF = -1); decimal ones
    // must stay within the signed range.
    if (value > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL)) return def;
  }
  if (base == 16) {
    // The sign applies to the 32-bit pattern, so -$80000000 is the most negative number.
    const auto bits = static_cast<std::uint32_t>(value);
    // For -$FFFFFFFF, 0 - 0xFFFFFFFF wraps to 1.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  if (negative) value = -value;
  // The loop lets 2147483648 through so that its negative can be read; without a minus it is
  // refused here.
  if (value < INT32_MIN || value > INT32_MAX) return def;
  return static_cast<int>(value);
}
