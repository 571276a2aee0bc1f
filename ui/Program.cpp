#include "ui/Program.h"

#include <QApplication>

#include "platform/db/DataSet.h"
#include "platform/widgets/Application.h"
#include "ui/Form1.h"
#include "ui/Form2.h"

TProgram::TProgram(const std::string& settingsPath) {
  Application().SetTitle(QStringLiteral("Kelvaro"));
  SetApplicationExceptionHandler([](const std::exception& e) { Application().HandleException(e); });
  FForm1 = std::make_unique<TForm1>(settingsPath);
  FForm2 = std::make_unique<TForm2>(settingsPath);
  // Only the main window's closing ends the program.
  FForm2->setAttribute(Qt::WA_QuitOnClose, false);
  FForm1->SetForm2(FForm2.get());
}

TProgram::~TProgram() {
  // Form1 first, as it refers to Form2; a failure while the list closes is still shown.
  FForm1.reset();
  FForm2.reset();
  SetApplicationExceptionHandler(nullptr);
}

int TProgram::Run() {
  FForm1->show();
  return QApplication::exec();
}
