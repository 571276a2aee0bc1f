// kelvaro: the window. Start-up in its order: the application object, Form1, Form2, the
// message loop until Form1 closes.
#include <QApplication>

#include "ui/Program.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TProgram program;
  return program.Run();
}
