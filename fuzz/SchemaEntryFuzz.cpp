// Schema entries: "name" or "name=width", the width decimal or hexadecimal. The field
// definitions are built as for a closed dataset (no lines: the default width is 250), so that
// no record is allocated. Errors are fine; crashes are not.
//
// Input: "e" then one entry per line; or "n" then a number to format as a width: its four
// bytes (little-endian), a form letter, a count of blanks in front and a letter case.
#include <climits>
#include <cstring>

#include "datasets/SdfData.h"
#include "fuzz/FuzzSupport.h"
#include "platform/db/DatabaseError.h"
#include "platform/sysutils/StrUtils.h"

namespace {

constexpr int kDefaultWidth = 250;  // the width of an entry without one, with no lines

std::vector<std::string> DefNames(TFixedFormatDataSet& ds) {
  std::vector<std::string> names;
  for (int i = 0; i < ds.FieldDefs().Count(); ++i) names.push_back(ds.FieldDefs().Items(i).Name());
  return names;
}

// Builds the definitions of the closed dataset; false when that fails with a documented
// error (a repeated name, a negative width).
bool BuildDefinitions(TFixedFormatDataSet& ds, const TStringList& schema, std::string* error) {
  ds.SetSchema(schema);
  ds.FieldDefs().SetUpdated(false);
  try {
    ds.FieldDefs().Update();
  } catch (const EComponentError& e) {
    *error = e.what();
    return false;
  } catch (const EDatabaseError& e) {
    *error = e.what();
    Require(*error == "Invalid field size", "a width error is the platform's", *error);
    return false;
  }
  return true;
}

void CheckEntries(std::string_view text) {
  TStringList schema;
  schema.SetText(std::string(text));
  TFixedFormatDataSet ds;
  std::string error;
  const bool built = BuildDefinitions(ds, schema, &error);

  std::vector<std::string> names;
  for (int i = 0; i < schema.Count(); ++i) {
    const std::string_view entry = schema.Get(i);
    if (TrimView(entry).empty()) continue;  // blank entries are dropped
    names.push_back(Trim(entry.substr(0, entry.find('='))));
  }
  if (schema.Empty()) names = {"Line"};
  bool repeats = false;
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      repeats = repeats || (!names[i].empty() && SameText(names[i], names[j]));
  if (!built) {
    Require(error == "Invalid field size" || repeats, "only repeats and negative widths fail", text,
            error);
    return;
  }
  Require(!repeats, "repeated names fail the building", text);
  Require(DefNames(ds) == names, "one definition per non-blank entry, its name trimmed", text);
  for (int i = 0; i < ds.FieldDefs().Count(); ++i)
    Require(ds.FieldDefs().Items(i).Size() >= 0, "no definition is negative", text);
  for (int i = 0, d = 0; i < schema.Count(); ++i) {
    const std::string_view entry = schema.Get(i);
    if (TrimView(entry).empty()) continue;
    if (entry.find('=') == std::string_view::npos)
      Require(ds.FieldDefs().Items(d).Size() == kDefaultWidth,
              "an entry without a width gets the "
              "default",
              entry);
    ++d;
  }
}

std::string Hex(std::uint32_t value, bool upper) {
  char text[16];
  std::snprintf(text, sizeof text, upper ? "%X" : "%x", value);
  return text;
}

// A number written in one of the forms a width may take reads back as that number: a field
// of that width, or the width error when it is negative.
void CheckNumber(std::string_view input) {
  std::int32_t number = 0;
  std::memcpy(&number, input.data(), std::min<std::size_t>(input.size(), sizeof number));
  input.remove_prefix(std::min<std::size_t>(input.size(), sizeof number));
  const unsigned char form = TakeByte(input, 'd');
  const std::string blanks(TakeByte(input, '0') & 3u, ' ');
  const bool upper = TakeByte(input, 'u') == 'u';
  static const char* const kPrefixes[] = {"$", "x", "X", "0x", "0X"};
  const char* const prefix = kPrefixes[form % 5];
  const auto magnitude = static_cast<std::uint32_t>(number < 0 ? -static_cast<std::int64_t>(number)
                                                               : static_cast<std::int64_t>(number));
  std::string width;
  switch (form % 4) {
    case 0:  // decimal, with a plus sign in front of a positive number
      width = number > 0 ? "+" + std::to_string(number) : std::to_string(number);
      break;
    case 1:  // decimal
      width = std::to_string(number);
      break;
    case 2:  // hexadecimal with a sign
      width = std::string(number < 0 ? "-" : "") + prefix + Hex(magnitude, upper);
      break;
    default:  // hexadecimal, the full 32-bit pattern
      width = prefix + Hex(static_cast<std::uint32_t>(number), upper);
      break;
  }
  TStringList schema;
  schema.Add("Code=" + blanks + width);
  TFixedFormatDataSet ds;
  std::string error;
  const bool built = BuildDefinitions(ds, schema, &error);
  if (number < 0) {
    Require(!built && error == "Invalid field size", "a negative width fails", width, error);
    return;
  }
  Require(built, "a width that is no negative number builds", width, error);
  Require(ds.FieldDefs().Items(0).Size() == number, "the width reads as the number written", width,
          std::to_string(ds.FieldDefs().Items(0).Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = Bytes(data, size);
  if (TakeByte(input, 'e') == 'n')
    CheckNumber(input);
  else
    CheckEntries(input);
  return 0;
}
