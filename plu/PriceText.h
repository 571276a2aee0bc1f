// The price display of the PLU list: the list stores prices in kurus ("1250"); the window
// shows them in lira with two decimals ("12.50", or "12,50" where the decimal separator is a
// comma).
#pragma once

#include <string>
#include <string_view>

// stored read as a number the way the platform's StrToFloat reads it with decimalSeparator
// (blanks around it, an optional sign, digits with at most one separator, an optional exponent
// "E" with its own sign; no thousands separators), divided by 100 and written as the pattern
// "0.00" writes it: at least one digit before the separator, exactly two after it, a minus sign
// only before a value that does not round to zero, halves rounded away from zero. The
// arithmetic is decimal, so 12,5 under a comma separator gives exactly 0,13.
// Raises EConvertError "'%s' is not a valid floating point value" (%s: stored) for a text that is
// no number, the empty text included.
std::string PriceDisplayText(std::string_view stored, std::string_view decimalSeparator);

class TField;

// The price field's OnGetText: for editing (displayText false) the stored text; for display
// PriceDisplayText of it with decimalSeparator, raising its EConvertError for a price that is
// no number (the grid then shows the stored text, marked with the error).
void PriceGetText(const TField& sender, std::string& text, bool displayText,
                  std::string_view decimalSeparator);
