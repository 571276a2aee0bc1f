/*
 * Checks how variants turn into text and how array elements are reached. Conversion is tested
 * through both AsString, which raises, and TryAsString, which returns false, so that the two
 * cannot drift apart. Most tests walk a table of cases and compare exact text, error messages
 * included, so a reworded message fails here too.
 */
#include "platform/db/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Variant, ConvertsScalarsToText) {
  // Edges of the number format: 1e14 is still written out, 1e15 turns into "1E15"; negative zero
  // loses its sign. The text "a\0b" is built with its length, 3, because a plain literal would
  // stop at the zero byte.
  struct Case {
    TVariant value;
    std::string text;
  } cases[] = {
      {TVariant(), ""},
      {"", ""},
      {" 42 ", " 42 "},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {42, "42"},
      {-7, "-7"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {12.5, "12.5"},
      {3.0, "3"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {-0.25, "-0.25"},
      {1.0 / 3, "0.3333333333333333"},
      {123456.0, "123456"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {1.5e-7, "1.5E-7"},
      {std::nan(""), "NAN"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsString(), c.text) << "type: " << VarTypeName(c.value.VarType());
    // Starts as "old" so that a call that returns true without writing is caught, even where "" is
    // expected.
    std::string text = "old";
    EXPECT_TRUE(c.value.TryAsString(text));
    EXPECT_EQ(text, c.text);
  }
}

TEST(Variant, NullAndArraysDoNotConvertAsAWhole) {
  struct Case {
    TVariant value;
    std::string error;
  } cases[] = {
      {TVariant::Null(), "Could not convert variant of type (Null) into type (String)"},
      {TVariant::ArrayOf({"a", 1}),
       "Could not convert variant of type (Array Variant) into type (String)"},
      {TVariant::ArrayOf({}),
       "Could not convert variant of type (Array Variant) into type (String)"},
  };
  for (const auto& c : cases) {
    std::string text = "old";
    EXPECT_FALSE(c.value.TryAsString(text));
    try {
      c.value.AsString();
      // Reached only when nothing was raised; it records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << "no error for " << c.error;
    } catch (const EVariantError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(Variant, ArrayElementsKeepTheirOwnTypes) {
  const TVariant a = TVariant::ArrayOf({"Code", 42, 2.5, TVariant(), TVariant::Null()});
  EXPECT_TRUE(a.IsArray());
  // ASSERT rather than EXPECT: with a wrong count the Element calls below could raise and hide the
  // cause.
  ASSERT_EQ(a.ElementCount(), 5);
  EXPECT_EQ(a.Element(0).AsString(), "Code");
  EXPECT_EQ(a.Element(1).AsString(), "42");
  EXPECT_EQ(a.Element(2).AsString(), "2.5");
  EXPECT_TRUE(a.Element(3).IsEmpty());
  EXPECT_TRUE(a.Element(4).IsNull());
  EXPECT_THROW(a.Element(4).AsString(), EVariantError);
}

TEST(Variant, ElementAccessOutsideAnArrayFails) {
  // Valid indexes are 0 and 1, so 2 is the first one past the end.
  const TVariant pair = TVariant::ArrayOf({"a", "b"});
  struct Case {
    const TVariant* value;
    int index;
    std::string error;
  } cases[] = {
      {&pair, 2, "Variant or safe array index out of bounds"},
      {&pair, -1, "Variant or safe array index out of bounds"},
  };
  for (const auto& c : cases) {
    try {
      c.value->Element(c.index);
      ADD_FAILURE() << "no error at " << c.index;
    } catch (const EVariantError& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << "index: " << c.index;
    }
  }
  // "ab" has two characters but no elements: its count is 0, and even index 0 reports the missing
  // array, not the bounds.
  for (const TVariant& scalar : {TVariant("ab"), TVariant::Null(), TVariant()}) {
    EXPECT_EQ(scalar.ElementCount(), 0);
    try {
      scalar.Element(0);
      ADD_FAILURE() << "no error for " << VarTypeName(scalar.VarType());
    } catch (const EVariantError& e) {
      EXPECT_EQ(std::string(e.what()), "Variant is not an array");
    }
  }
}
