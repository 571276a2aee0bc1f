// TApplication: the application object, with the program's title and the two message boxes
// that the program shows: the error display and the plain notice.
//
// REQUIRES: a QApplication exists before a box is shown.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

class QMessageBox;

class TApplication {
 public:
  TApplication() = default;
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The caption of every box shown here. "Kelvaro" unless set otherwise.
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& title) { FTitle = title; }

  // The error display: a box titled Title(), with the error icon and one OK button, showing
  // e.what() (as local 8-bit text) with a full stop added when its last byte sorts after ".".
  // Returns when the operator has confirmed it; the program then goes on. EAbort shows nothing.
  void HandleException(const std::exception& e);

  // The plain notice: a box titled Title(), one OK button, no icon, centred on the screen.
  void ShowNotice(const QString& text);

  // The question: a box titled Title(), with the question icon and two buttons whose texts are
  // yes and no; no is the default button and the answer of Esc. True when yes was chosen.
  bool Ask(const QString& text, const QString& yes, const QString& no);

  // e.what() as the error display shows it: "" stays "", and a full stop follows a last byte
  // that sorts after "." in an unsigned byte compare.
  static std::string ErrorDisplayText(const std::string& message);

  // Runs a box that is ready to show; when empty (the default) the box is shown modally.
  // Tests set it to see what the operator would see, without a modal loop.
  std::function<void(QMessageBox&)> RunMessageBox;

 private:
  QString FTitle = QStringLiteral("Kelvaro");
};

// The one application object of the process.
TApplication& Application();
