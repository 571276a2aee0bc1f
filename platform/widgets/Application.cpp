/*
 * Builds each message box on the stack and runs it through one helper, which calls RunMessageBox
 * when that is set and the modal loop otherwise. The box is gone when the method returns, so a
 * hook must not keep its reference.
 */
#include "platform/widgets/Application.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include "platform/sysutils/Exception.h"

namespace {

void Run(TApplication& app, QMessageBox& box) {
  if (app.RunMessageBox)
    app.RunMessageBox(box);
  else
    box.exec();
}

}  // namespace

std::string TApplication::ErrorDisplayText(const std::string& message) {
  // The cast matters where char is signed: byte 0xBC would be negative there and sort before '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

void TApplication::HandleException(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) return;  // the silent exception
  const std::string text = ErrorDisplayText(e.what());
  QMessageBox box(QMessageBox::Critical, FTitle,
                  QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok);
  // Paths and messages may hold "<"; they are never markup.
  box.setTextFormat(Qt::PlainText);
  Run(*this, box);
}

void TApplication::ShowNotice(const QString& text) {
  // Without a parent the box is placed in the middle of the screen, not over a window.
  QMessageBox box(QMessageBox::NoIcon, FTitle, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  Run(*this, box);
}

bool TApplication::Ask(const QString& text, const QString& yes, const QString& no) {
  QMessageBox box(QMessageBox::Question, FTitle, text, QMessageBox::Yes | QMessageBox::No);
  box.setTextFormat(Qt::PlainText);
  box.button(QMessageBox::Yes)->setText(yes);
  box.button(QMessageBox::No)->setText(no);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  Run(*this, box);
  // A box that a hook hides without a click has no clicked button, which counts as no.
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

TApplication& Application() {
  // Built on the first call, so other static objects can use it while they are being initialized.
  static TApplication application;
  return application;
}
