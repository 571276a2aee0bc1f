/*
 * Sets up one list and checks the result from three sides: the data set's settings, the 21 schema
 * names, and the five fields, reached by position, by role and by member name.
 */
#include "plu/PluList.h"

#include <gtest/gtest.h>

#include "platform/db/Field.h"

// The list as the main window's design stores it: the columns by their names in the file.
TEST(PluList, DataSetAndFieldsAsDesigned) {
  TSdfDataSet list;
  const TPluListFields fields = SetUpPluList(list);
  EXPECT_EQ(list.Name(), "SdfDataSet1");
  EXPECT_EQ(list.Delimiter(), ',');
  EXPECT_FALSE(list.FirstLineAsSchema());
  EXPECT_TRUE(list.FileMustExist());
  EXPECT_FALSE(list.ReadOnly());
  // Fatal, since the loop indexes up to 20, where the name is "Field21".
  ASSERT_EQ(list.Schema().Count(), 21);
  for (int i = 0; i < 21; ++i)
    EXPECT_EQ(list.Schema().Strings(i), "Field" + std::to_string(i + 1)) << "schema entry " << i;

  // In the order the fields are added, not by column: Flag ("Field8") comes before Price
  // ("Field6").
  const struct {
    TPluRole role;
    const char* name;
    int displayWidth;
  } cases[] = {
      {TPluRole::Sequence, "Field1", 10}, {TPluRole::Name, "Field2", 22},
      {TPluRole::Code, "Field4", 15},     {TPluRole::Flag, "Field8", 13},
      {TPluRole::Price, "Field6", 11},
  };
  ASSERT_EQ(list.Fields().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(PluFieldName(c.role), std::string(c.name)) << c.name;
    EXPECT_EQ(&list.Fields()[i], &fields[c.role]) << c.name;  // added in this order
    EXPECT_EQ(fields[c.role].FieldName(), c.name);
    EXPECT_EQ(fields[c.role].Size(), 65) << c.name;
    EXPECT_EQ(fields[c.role].DisplayWidth(), c.displayWidth) << c.name;
  }
  // Addresses are compared, so member and role must reach one object, not equal copies.
  EXPECT_EQ(&fields.Sequence, &fields[TPluRole::Sequence]);
  EXPECT_EQ(&fields.Name, &fields[TPluRole::Name]);
  EXPECT_EQ(&fields.Code, &fields[TPluRole::Code]);
  EXPECT_EQ(&fields.Flag, &fields[TPluRole::Flag]);
  EXPECT_EQ(&fields.Price, &fields[TPluRole::Price]);
}
