// The program's start-up: the application object titled "Kelvaro" with Qt's own texts in
// Turkish (TQtTurkish), the main window Form1 and then the settings dialog Form2, both living until the end; then the message loop, which ends
// when Form1 closes.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/QtTranslations.h"
#include "settings/Settings.h"

class TForm1;
class TForm2;

class TProgram {
 public:
  // Titles the application, loads Qt's Turkish texts, makes errors that no command catches go to its error display, then
  // makes Form1 (its FormCreate closes the dataset) and Form2 (hidden; it reads the saved path).
  // REQUIRES: a QApplication exists and outlives this object.
  explicit TProgram(const std::string& settingsPath = SettingsFilePath());
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  ~TProgram();

  TForm1& Form1() const { return *FForm1; }
  TForm2& Form2() const { return *FForm2; }

  // Shows Form1 and runs the message loop until Form1 closes; returns the loop's exit status.
  int Run();

 private:
  const TQtTurkish FQtTurkish;  // before the windows, whose dialogs use it
  std::unique_ptr<TForm1> FForm1;
  std::unique_ptr<TForm2> FForm2;
};
