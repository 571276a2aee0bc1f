/*
 * Implements a value that can be empty, null, a number, a string or an array of further variants.
 * VarType derives the type from the alternative held in FValue, and the text conversions branch on
 * it. TryAsString does the conversion and reports failure by its result; AsString wraps it and
 * raises instead.
 */
#include "platform/db/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The general layout of a floating-point number over its shortest round-trip digits.
std::string FloatText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";  // negative zero too

  // Scientific form "d.ddde-XX": the digits and the decimal exponent of the first digit.
  char buf[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same value. It
  // adds no zero byte, so the text is copied by its end pointer.
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
  const std::string sci(buf, end);
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t k = 0; k < e; ++k)
    if (sci[k] >= '0' && sci[k] <= '9') digits += sci[k];
  const int exponent = std::atoi(sci.c_str() + e + 1);

  std::string out = value < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  // Exponents from -5 to 14 give plain notation. 0.00001 has digits "1" and exponent -5, so four
  // zeros go after "0."; 1500 has digits "15" and exponent 3, so two zeros are appended; 1234.5 is
  // split after its fourth digit. Beyond the range, 1e15 becomes "1E15".
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
      out += digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
      out += digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    }
  } else {
    out += digits.substr(0, 1);
    if (count > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return out;
}

}  // namespace

const char* VarTypeName(TVarType type) {
  switch (type) {
    case varEmpty:
      return "Empty";
    case varNull:
      return "Null";
    case varDouble:
      return "Double";
    case varInt64:
      return "Int64";
    case varString:
      return "String";
    case varArray:
      return "Array Variant";
  }
  return "Unknown";
}

TVariant TVariant::Null() {
  TVariant v;
  v.FValue = TNull{};
  return v;
}

TVariant TVariant::ArrayOf(std::vector<TVariant> elements) {
  TVariant v;
  v.FValue = std::move(elements);
  return v;
}

TVarType TVariant::VarType() const {
  // Indexed by FValue.index(), so the entries must stay in the order of FValue's alternatives.
  static constexpr TVarType kTypes[] = {varEmpty,  varNull,   varInt64,
                                        varDouble, varString, varArray};
  return kTypes[FValue.index()];
}

int TVariant::ElementCount() const {
  const auto* elements = std::get_if<std::vector<TVariant>>(&FValue);
  // Gives 0 for an empty array and for a value that is no array; Element raises in both cases,
  // with different messages.
  return elements ? static_cast<int>(elements->size()) : 0;
}

const TVariant& TVariant::Element(int i) const {
  const auto* elements = std::get_if<std::vector<TVariant>>(&FValue);
  if (!elements) throw EVariantError("Variant is not an array");
  if (i < 0 || i >= static_cast<int>(elements->size()))
    throw EVariantError("Variant or safe array index out of bounds");
  return (*elements)[static_cast<std::size_t>(i)];
}

bool TVariant::TryAsString(std::string& text) const {
  switch (VarType()) {
    case varEmpty:
      text.clear();
      return true;
    case varInt64:
      text = std::to_string(std::get<std::int64_t>(FValue));
      return true;
    case varDouble:
      text = FloatText(std::get<double>(FValue));
      return true;
    case varString:
      text = std::get<std::string>(FValue);
      return true;
    // Null and arrays have no text and leave the caller's string untouched, whereas an empty
    // variant converts to "".
    default:
      return false;
  }
}

std::string TVariant::AsString() const {
  std::string text;
  if (!TryAsString(text))
    throw EVariantError(Format("Could not convert variant of type (%s) into type (String)",
                               VarTypeName(VarType())));
  return text;
}
