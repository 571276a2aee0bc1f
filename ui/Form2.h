// TForm2: the settings dialog "Ayarlar". The operator chooses the PLU CSV file ("...") and
// saves its path ("Kaydet") in the settings file, or closes without saving ("Kapat" or the
// close box). Made hidden at start-up and kept until the program ends; closing only hides it,
// and Edit1 keeps its text between showings.
//
// No button is the default or the cancel button: Enter in the path field and Esc press
// nothing. Enter on a focused button presses it, as Space does.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/widgets/OpenDialog.h"
#include "settings/Settings.h"

namespace Ui {
class TForm2;
}

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  // settingsPath: the settings file to read at creation and to write on "Kaydet".
  explicit TForm2(std::string settingsPath = SettingsFilePath(), QWidget* parent = nullptr);
  ~TForm2() override;

  // The path field Edit1 as the operator sees and types it.
  QString CsvPath() const;
  void SetCsvPath(const QString& path);
  // Edit1 as a path's bytes, which is what "Kaydet" stores. Bytes put in with SetCsvPathBytes
  // show decoded (UTF-8 when valid, else Windows-1254) and come back unchanged while the text
  // is not edited, so an 8-bit path survives the round trip; typed text comes back as local
  // 8-bit text.
  std::string CsvPathBytes() const;
  void SetCsvPathBytes(const std::string& bytes);

  // Reads the saved CSV path (default "PLU.CSV") into Edit1. Called by the constructor.
  void FormCreate();
  // "...": browse; a confirmed file's full path replaces Edit1's text; nothing is saved.
  void Button1Click();
  // "Kaydet": stores Edit1's text unchanged, then closes. A failed write goes to the error
  // display, and the dialog stays open with its text.
  void Button2Click();
  // "Kapat": closes without saving.
  void Button3Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const std::unique_ptr<Ui::TForm2> ui;
  const std::string FSettingsPath;
  TOpenDialog OpenDialog1;
  std::string FPathBytes;  // the last bytes put into Edit1 ...
  QString FPathShown;      // ... and the text they showed as
};
