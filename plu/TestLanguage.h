// For tests: the catalog's language (Texts.h) set for a scope, the one before put back after.
#pragma once

#include "plu/Texts.h"

class TLanguageForTest {
 public:
  explicit TLanguageForTest(TLanguage language) : FBefore(TextLanguage()) {
    SetTextLanguage(language);
  }
  ~TLanguageForTest() { SetTextLanguage(FBefore); }
  TLanguageForTest(const TLanguageForTest&) = delete;
  TLanguageForTest& operator=(const TLanguageForTest&) = delete;

 private:
  const TLanguage FBefore;
};
