// Qt's own texts in Turkish, the window's language, whatever the user's locale: the standard
// dialogs and buttons then read "Tamam", "İptal", "Aç", "Konum:" like the window's captions.
#pragma once

#include <QString>
#include <memory>

class QTranslator;

class TQtTurkish {
 public:
  // Loads Qt's Turkish catalog (kQtTurkishCatalog) and installs it in the application, from
  // the folder "translations" beside the program (where the Windows folder holds it), else
  // from Qt's own translations folder (Debian's qt6-translations-l10n). Without one, Qt's
  // texts stay English and Loaded() says so; nothing fails.
  // REQUIRES: a QCoreApplication exists, and outlives this object.
  TQtTurkish();
  // Removes the catalog from the application again.
  ~TQtTurkish();
  TQtTurkish(const TQtTurkish&) = delete;
  TQtTurkish& operator=(const TQtTurkish&) = delete;

  bool Loaded() const { return FLoaded; }
  // The file it was loaded from; "" when not loaded.
  QString FilePath() const;

 private:
  const std::unique_ptr<QTranslator> FTranslator;
  bool FLoaded = false;
};

// The catalog's file name: "qtbase_tr.qm" (the Qt Base module's texts, the only Qt module the
// window uses).
inline constexpr char kQtTurkishCatalog[] = "qtbase_tr.qm";
