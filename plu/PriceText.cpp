#include "plu/PriceText.h"

#include <algorithm>

#include "platform/db/Field.h"
#include "platform/sysutils/Exception.h"

namespace {

// Far beyond any price; keeps a huge exponent from making a huge text. The platform's
// extended type ends near 1E4932, and so does this.
constexpr long kMaxExponent = 4932;

[[noreturn]] void NotANumber(std::string_view stored) {
  throw EConvertError("'" + std::string(stored) + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a text of decimal digits.
void Increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string PriceDisplayText(std::string_view stored, std::string_view decimalSeparator) {
  std::string_view s = stored;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);

  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // The mantissa's digits, and how many of them stand before the separator.
  std::string digits;
  long point = -1;
  while (!s.empty()) {
    if (IsDigit(s.front())) {
      digits += s.front();
      s.remove_prefix(1);
    } else if (point < 0 && !decimalSeparator.empty() && s.starts_with(decimalSeparator)) {
      point = static_cast<long>(digits.size());
      s.remove_prefix(decimalSeparator.size());
    } else {
      break;
    }
  }
  if (digits.empty()) NotANumber(stored);
  if (point < 0) point = static_cast<long>(digits.size());
  if (!s.empty() && (s.front() == 'E' || s.front() == 'e')) {
    s.remove_prefix(1);
    bool negativeExponent = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
      negativeExponent = s.front() == '-';
      s.remove_prefix(1);
    }
    if (s.empty() || !IsDigit(s.front())) NotANumber(stored);
    long exponent = 0;
    for (; !s.empty() && IsDigit(s.front()); s.remove_prefix(1))
      exponent = std::min(exponent * 10 + (s.front() - '0'), 10 * kMaxExponent);
    point += negativeExponent ? -exponent : exponent;
  }
  if (!s.empty()) NotANumber(stored);

  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos && point - static_cast<long>(first) > kMaxExponent)
    NotANumber(stored);  // out of the platform's range

  // The value in lira is the number / 100, so its hundredths are the number's units: the
  // digits before the point, with the first digit after it deciding the rounding.
  const long length = static_cast<long>(digits.size());
  std::string cents;
  if (point > 0) {
    cents = digits.substr(0, static_cast<std::size_t>(std::min(point, length)));
    if (point > length) cents.append(static_cast<std::size_t>(point - length), '0');
  }
  const char next = point >= 0 && point < length ? digits[static_cast<std::size_t>(point)] : '0';
  if (next >= '5') Increment(cents);

  cents.erase(0, std::min(cents.find_first_not_of('0'), cents.size()));
  const bool zero = cents.empty();
  if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');
  std::string text = negative && !zero ? "-" : "";
  text.append(cents, 0, cents.size() - 2);
  text += decimalSeparator;
  text.append(cents, cents.size() - 2, 2);
  return text;
}

void PriceGetText(const TField& sender, std::string& text, bool displayText,
                  std::string_view decimalSeparator) {
  text = sender.AsString();
  if (displayText) text = PriceDisplayText(text, decimalSeparator);
}
