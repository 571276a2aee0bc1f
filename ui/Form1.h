// TForm1: the main window "CSV TO DIGI". It shows the configured PLU list in a read-only grid,
// prices in display form, and carries the four commands: "Yeniden Oku" (reload the list named
// in the settings file), "Dosya Hazirla-Gonder" (write "PLUDAT" and start "gonder.bat"),
// "Ayarlar" (the settings dialog) and "Kapat".
//
// "Dosya Hazirla-Gonder" is enabled only while a reload has opened the list and no send has
// followed: a reload that does not open the list disables it, so that an empty price list is
// never sent in the operator's belief that the list went out.
//
// Below the designed area (which keeps its size and places: the window is taller by the
// status line) the status line tells what the last reload found, from the list's check, or
// what the last send did: "PLUDAT" written and "gonder.bat" started, then how it ended; a
// send that failed (gonder.bat not found, not started or failed, or a journal that could not
// be written) in red until the next send, its reason in the tooltip. Every send is the one
// send of plu/PluSend.h: written down in the send journal beside the settings file, its
// ending too once the event loop learns of it; a journal that cannot be written is told in
// the status line and stops nothing. One send at a time per folder: while the "gonder.bat"
// of an earlier send (this window's or another process's) still runs in the current
// directory, a send is refused and says so. The
// rows of lines with findings are marked in the grid, their findings as tooltip; the send is
// not held back by them. Ctrl+F opens a find box in the status line's place (product code or
// name, the beginning of either); Enter or F3 goes to the next match, Esc closes it. F8 and
// Shift+F8 go to the next and the previous marked row, wrapping round, and the status line
// shows that row's findings.
//
// The code page of "PLUDAT" is the setting's ("Kodlama", ReadEncoding), read at each reload
// with the list's path: the reload's check and the send after it follow it.
//
// Enter on a focused button presses it, as Space does; no button is the default one.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datasets/SdfData.h"
#include "platform/db/DataSource.h"
#include "plu/PluCheck.h"
#include "plu/PluFindings.h"
#include "plu/PluList.h"
#include "settings/Settings.h"
#include "ui/ReloadCheck.h"

class TForm2;
class TDBGrid;
class TStatusPanel;
class TPluSend;
struct TLaunchReport;
class QLineEdit;
class QPushButton;
class QTimer;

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
  // The grid shows the list's first page as soon as it is open; the check that marks the rows
  // then runs on threads of its own (TReloadCheck), the window usable meanwhile, and when it
  // has ended the event loop shows its counts in the status line (ReloadStatusText) and marks
  // the rows of lines with findings; with the list not open the line is empty and nothing is
  // marked. A reload or the window's end meanwhile cancels it.
  //
  // Waits for the reload's check when it has not ended yet and shows what it found (a send and
  // a jump to a marked row need it); nothing otherwise.
  void FinishCheck();
  // Whether the reload's check has not been shown yet.
  bool CheckPending() const { return FCheckPending; }
  // The reload's check, for the tests' seams (TReloadCheck::OnStarted, OnWaiting).
  TReloadCheck& ReloadCheck() { return FCheck; }
  //
  // "Dosya Hazirla-Gonder": sends the open list as the reload read and checked it (TPluSend):
  // writes "PLUDAT" into the current directory, disables the button and starts "gonder.bat"
  // watched, without waiting for it; a transfer that does not start is told by a notice. A
  // closed list writes and starts nothing. When the reload's check found errors, it first
  // asks SendErrorsQuestionText with "Evet" and "Hayır" (the default); Hayır sends nothing
  // and changes nothing. A failed write goes to the error display and leaves the button
  // enabled, with "gonder.bat" not started. A send refused because an earlier send's
  // "gonder.bat" still runs in the folder writes nothing, keeps the button enabled, and says
  // so in a notice and in the status line (in red).
  //
  // The status line tells what was written and how "gonder.bat" stands, and again when the
  // event loop learns of its end (with its last output lines as tooltip). Between the write
  // and the start the send is recorded in the journal (with the PLUs and the check's counts
  // of the reload, and the list's full path as the reload opened it); its ending is recorded
  // when the event loop learns of it, also for an earlier send's "gonder.bat" still running
  // (in another folder). One that is still running when the window closes runs on, its
  // ending unrecorded.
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

  // The find box: opens it (focus in its field, the text selected); goes to the next match
  // of its text (from the current record itself when the text is new); closes it.
  void OpenFind();
  void FindNext();
  void CloseFind();

  // F8 (forward) and Shift+F8: moves the list to the next (previous) line with findings of
  // the last reload, wrapping round, and shows its findings in the status line
  // (MarkedRowStatusText). Nothing happens while no line has findings.
  void GoToMarkedRow(bool forward);

  TDBGrid& DBGrid1() const;
  QPushButton& Button2() const;
  TStatusPanel& StatusText() const;
  QLineEdit& FindEdit() const;
  // The last send's transfer, or nullptr before the first send.
  const TLaunchReport* Transfer() const;

  // Components in the window's design. The dataset is set up by SetUpPluList; Fields are its
  // five persistent fields, owned by it. The grid shows the columns of kPluColumns.
  TDataSource DataSource1;
  TSdfDataSet SdfDataSet1;
  const TPluListFields Fields;

 protected:
  // Keeps the grid at its designed place in the group box; Esc in the find box closes it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Starts the reload's check of the list just opened, its findings made in reused; where the
  // list offers no reader for it, checks it here and now.
  void StartCheck(TLineFindings reused);
  // Shows what the reload's check found.
  void ShowCheck(TReloadCheck::TResult result);
  void SetStatus(const std::string& text, const std::string& hint = {}, bool alarm = false);
  void ShowSendStatus();
  void TransferActivity();

  const std::unique_ptr<Ui::TForm1> ui;
  const std::string FSettingsPath;
  TForm2* FForm2 = nullptr;
  std::string FDecimalSeparator;
  // The list as the last reload opened it: its findings and counts, and its full path.
  TLineFindings FFindings;
  TCheckSummary FSummary;
  bool FCheckPending = false;  // FFindings and FSummary are still to be made for the list
  std::string FListPath;
  TTextEncoding FEncoding = TTextEncoding::Bytes;  // as the reload read it
  // The last send: its transfer with the watch on its end; what "PLUDAT" got is its Record.
  std::unique_ptr<TPluSend> FTransfer;
  // Earlier sends whose "gonder.bat" still runs (in other folders): watched until their
  // endings are recorded.
  std::vector<std::unique_ptr<TPluSend>> FEarlierTransfers;
  QTimer* FTransferWatch = nullptr;  // runs while a transfer is watched
  QString FLastFind;                 // the text the last search was for
  // Last, so that it is cancelled before anything it reads goes.
  TReloadCheck FCheck;
};
