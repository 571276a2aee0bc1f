// TVariant: the platform's variant value, as far as record search uses it: unassigned, Null,
// text, integer and floating-point numbers, and arrays of variants.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/sysutils/Exception.h"

// A variant that does not convert ("Could not convert variant of type (Null) into type
// (String)"), or an array access that does not fit ("Variant is not an array", "Variant or
// safe array index out of bounds").
class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

// The variant types, with the platform's numeric values.
enum TVarType : std::uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varDouble = 0x0005,
  varInt64 = 0x0014,
  varString = 0x0100,
  varArray = 0x2000,
};

// The platform's name of a variant type, as used in conversion errors ("Null", "String", ...).
const char* VarTypeName(TVarType type);

class TVariant {
 public:
  // Unassigned.
  TVariant() = default;
  TVariant(std::string text) : FValue(std::move(text)) {}
  TVariant(const char* text) : FValue(std::string(text)) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TVariant(T number)
      : FValue(static_cast<std::int64_t>(number)) {}
  TVariant(double number) : FValue(number) {}
  // No Boolean or character variants: they would otherwise turn silently into numbers.
  TVariant(bool) = delete;
  TVariant(char) = delete;

  static TVariant Null();
  static TVariant ArrayOf(std::vector<TVariant> elements);

  TVarType VarType() const;
  bool IsEmpty() const { return VarType() == varEmpty; }
  bool IsNull() const { return VarType() == varNull; }
  bool IsArray() const { return VarType() == varArray; }

  // The number of elements of an array; 0 for any other variant.
  int ElementCount() const;
  // Element i (from 0) of an array. Raises EVariantError "Variant is not an array" for any
  // other variant, "Variant or safe array index out of bounds" when i is outside the array.
  const TVariant& Element(int i) const;

  // The value as text: unassigned gives "", an integer its decimal digits, a floating-point
  // number the shortest digits that read back to the same number, in fixed notation for
  // magnitudes from 1E-5 up to below 1E15 ("12.5", "3", "0.001"), else in scientific notation
  // ("1E20", "1.5E-7"), with "." as the decimal point; "NAN", "INF", "-INF". Raises
  // EVariantError for Null and arrays, which do not convert as a whole.
  std::string AsString() const;
  // As AsString, but reports a failed conversion by returning false instead of raising.
  bool TryAsString(std::string& text) const;

 private:
  struct TNull {};
  std::variant<std::monostate, TNull, std::int64_t, double, std::string, std::vector<TVariant>>
      FValue;
};
