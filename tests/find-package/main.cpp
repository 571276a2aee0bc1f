// stock-prices FILE CODE PRICE: sets the price of the product CODE in the delimited list FILE
// (a title line "Code,Name,Price" first), then prints every record as "Code Price".
#include <cstdio>

#include "datasets/SdfData.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  try {
    TSdfDataSet list;
    list.SetFileName(argv[1]);
    list.SetFirstLineAsSchema(true);
    list.Open();
    if (!list.Locate("Code", TVariant(argv[2]), 0)) return 1;
    list.Edit();
    list.FieldByName("Price").SetAsString(argv[3]);
    list.Post();
    for (list.First(); !list.Eof(); list.Next())
      std::printf("%s %s\n", list.FieldByName("Code").AsString().c_str(),
                  list.FieldByName("Price").AsString().c_str());
    list.Close();  // writes the changed line back
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stock-prices: %s\n", e.what());
    return 1;
  }
  return 0;
}
