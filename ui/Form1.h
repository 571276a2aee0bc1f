// TForm1: the main window "CSV TO DIGI". It shows the configured PLU list in a read-only grid,
// prices in display form, and carries the four commands: "Yeniden Oku" (reload the list named
// in the settings file), "Dosya Hazirla-Gonder" (write "PLUDAT" and start "gonder.bat"),
// "Ayarlar" (the settings dialog) and "Kapat".
//
// "Dosya Hazirla-Gonder" is enabled only while a reload has opened the list and no send has
// followed: a reload that does not open the list disables it, so that an empty price list is
// never sent in the operator's belief that the list went out.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "datasets/SdfData.h"
#include "platform/db/DataSource.h"
#include "plu/PluList.h"
#include "settings/Settings.h"

class TForm2;
class TDBGrid;
class QPushButton;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  // settingsPath: the settings file that every reload reads.
  explicit TForm1(std::string settingsPath = SettingsFilePath(), QWidget* parent = nullptr);
  ~TForm1() override;

  // The settings dialog whose path field the reload fills and reads, and that "Ayarlar" shows.
  // REQUIRES: set before Button1Click or Button3Click runs; it outlives this window.
  void SetForm2(TForm2* form2) { FForm2 = form2; }

  // Closes the dataset. Called by the constructor.
  void FormCreate();
  // "Yeniden Oku": closes the list, reads the saved path into Form2's path field and, when that
  // names a file, makes it the caption and opens it; otherwise the notice kPluListNotFoundText.
  // An error of the open goes to the error display. Afterwards "Dosya Hazirla-Gonder" is
  // enabled exactly when the list is open.
  void Button1Click();
  // "Dosya Hazirla-Gonder": writes "PLUDAT" from the open list into the current directory,
  // disables the button and starts "gonder.bat"; a transfer that does not start is told by a
  // notice. A closed list writes and starts nothing. A failed write goes to the error display
  // and leaves the button enabled, with "gonder.bat" not started.
  void Button2Click();
  // "Ayarlar": shows Form2 modally.
  void Button3Click();
  // "Kapat": closes the window, which ends the program.
  void Button4Click();
  // The price field's OnGetText (PriceGetText): the stored price for editing; for display the
  // price in lira with the user's decimal separator (UserDecimalSeparator, as at the last
  // reload). A price that is no number raises the platform's conversion error, which the grid
  // shows in the cell.
  void SdfDataSet1Field6GetText(TField& sender, std::string& text, bool displayText);

  TDBGrid& DBGrid1() const;
  QPushButton& Button2() const;

  // Components in the window's design. The dataset is set up by SetUpPluList; Fields are its
  // five persistent fields, owned by it. The grid shows the columns of kPluColumns.
  TDataSource DataSource1;
  TSdfDataSet SdfDataSet1;
  const TPluListFields Fields;

 protected:
  // Keeps the grid at its designed place in the group box.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const std::unique_ptr<Ui::TForm1> ui;
  const std::string FSettingsPath;
  TForm2* FForm2 = nullptr;
  std::string FDecimalSeparator;
};
