// TOpenDialog: the open-file dialog. The operator picks one file; confirming it makes
// FileName() that file's full path and moves the process's current directory to its folder.
//
// Filter() is in the platform's form "Description|pattern[|Description|pattern...]", where a
// pattern may list several masks separated by ";" ("CSV DOSYASI|*.CSV"). Each pair is one entry
// of the file type list, shown by its description only. Masks match file names without regard
// to letter case on every system, so "*.CSV" lists "plu.csv" too.
//
// REQUIRES: a QApplication exists while Execute() runs.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

class TOpenDialog {
 public:
  // The dialog is shown over owner (may be null); owner must outlive Execute().
  explicit TOpenDialog(QWidget* owner = nullptr) : FOwner(owner) {}
  TOpenDialog(const TOpenDialog&) = delete;
  TOpenDialog& operator=(const TOpenDialog&) = delete;

  const QString& Filter() const { return FFilter; }
  void SetFilter(const QString& filter) { FFilter = filter; }
  // The last confirmed file, full path; "" before the first. Offered as the preset next time.
  const QString& FileName() const { return FFileName; }

  // Shows the dialog in the current directory (or the last file's folder). True when the
  // operator confirmed a file: FileName() is then its full path and the current directory is
  // its folder. False on cancel, with FileName() and the current directory unchanged.
  bool Execute();

  // The name filters in the chooser's form ("Description (mask mask)"), one per entry of filter;
  // a description without a pattern is dropped.
  static QStringList NameFilters(const QString& filter);

  // Stands in for the operator: gets the dialog ready to show and returns the chosen file, or
  // nothing for cancel. When empty (the default) the dialog is shown modally. Tests set it.
  using TChooser = std::function<std::optional<QString>(QFileDialog&)>;
  static inline TChooser Chooser;

 private:
  QWidget* const FOwner;
  QString FFilter;
  QString FFileName;
};
