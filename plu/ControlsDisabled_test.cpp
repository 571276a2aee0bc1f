#include "plu/ControlsDisabled.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "datasets/SdfData.h"
#include "platform/db/DataSource.h"

namespace {

// A view that counts what it is told, and whose update can fail.
class TViewLink : public TDataLink {
 public:
  int changes = 0;
  bool fails = false;

 protected:
  void DataSetChanged() override {
    ++changes;
    if (fails) throw std::runtime_error("view failed");
  }
};

}  // namespace

TEST(ControlsDisabled, EnabledAgainHoweverTheWalkEnds) {
  const struct {
    const char* what;
    bool walkFails;
    bool viewFails;
    const char* escapes;  // the error the caller gets, "" for none
    const char* handled;  // what reached the application's handler
  } cases[] = {
      {"normal path", false, false, "", ""},
      {"the walk fails", true, false, "walk failed", ""},
      // On the normal path the view's failure is the caller's error ...
      {"the view fails on the normal path", false, true, "view failed", ""},
      // ... while an error unwinds it must not replace that error or escape a destructor.
      {"both fail", true, true, "walk failed", "view failed"},
  };
  for (const auto& c : cases) {
    TSdfDataSet list;
    TDataSource source(&list);
    TViewLink view;
    view.SetDataSource(&source);
    std::string handled;
    SetApplicationExceptionHandler([&](const std::exception& e) { handled += e.what(); });
    std::string escaped;
    try {
      TControlsDisabled controls(list);
      EXPECT_TRUE(list.ControlsDisabled()) << c.what;
      view.changes = 0;
      view.fails = c.viewFails;
      if (c.walkFails) throw std::runtime_error("walk failed");
      controls.Enable();
    } catch (const std::exception& e) {
      escaped = e.what();
    }
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(escaped, c.escapes) << c.what;
    EXPECT_EQ(handled, c.handled) << c.what;
    EXPECT_FALSE(list.ControlsDisabled()) << c.what;
    EXPECT_EQ(view.changes, 1) << c.what;  // told once, at the end
  }
}
