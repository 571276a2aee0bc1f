// The price parser: kurus text to the lira display, on any text and separator.
//
// Input: the decimal separator ("." or ","; any other byte is taken as it stands), then the
// stored price.
#include <cmath>
#include <cstdlib>

#include "plu/PriceText.h"
#include "fuzz/FuzzSupport.h"
#include "platform/sysutils/Exception.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether text has the pattern's form: a minus only before a value that is not zero, at least
// one digit and no leading zero before the separator, exactly two digits after it.
bool IsDisplayForm(std::string_view text, std::string_view separator) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.size() < separator.size() + 3) return false;
  const std::string_view cents = text.substr(text.size() - 2);
  const std::string_view whole = text.substr(0, text.size() - 2 - separator.size());
  if (text.substr(whole.size(), separator.size()) != separator) return false;
  for (const char c : whole)
    if (!IsDigit(c)) return false;
  if (whole.size() > 1 && whole.front() == '0') return false;
  if (!IsDigit(cents[0]) || !IsDigit(cents[1])) return false;
  return !(negative && whole == "0" && cents == "00");
}

// The display text, or "" with the conversion error checked.
std::string Display(std::string_view stored, std::string_view separator) {
  try {
    return PriceDisplayText(stored, separator);
  } catch (const EConvertError& e) {
    Require(e.Message() == "'" + std::string(stored) + "' is not a valid floating point value",
            "the conversion error names the text", stored, e.Message());
    return "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  const std::string separator(1, static_cast<char>(TakeByte(input, ',')));
  const std::string_view stored = input;
  const std::string shown = Display(stored, separator);
  if (shown.empty()) return 0;
  Require(IsDisplayForm(shown, separator), "the display has the pattern's form", stored, shown);

  // A minus in front changes only the sign of what is shown.
  if (!stored.empty() && IsDigit(stored.front())) {
    const std::string negated = Display("-" + std::string(stored), separator);
    const std::string expected = shown == "0" + separator + "00" ? shown : "-" + shown;
    Require(negated == expected, "a minus in front negates the display", shown, negated);
  }

  // For a short number with the separator "." the display is the value / 100, rounded.
  if (separator == "." && stored.size() <= 12 &&
      stored.find_first_of("xXpPnNiI") == std::string_view::npos) {
    const std::string text(stored);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (std::isfinite(value) && std::fabs(value) < 1e12) {
      const double lira = std::strtod(shown.c_str(), nullptr);
      Require(std::fabs(lira - value / 100) <= 0.005 + 1e-12 + 1e-14 * std::fabs(value),
              "the display is the price in lira", stored, shown);
    }
  }
  return 0;
}
