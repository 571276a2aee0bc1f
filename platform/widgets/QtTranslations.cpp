/*
 * Holds Qt's Turkish texts for the object's lifetime: the constructor lends the application a
 * plain pointer to the translator, and the destructor withdraws it before the translator is freed.
 */
#include "platform/widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

TQtTurkish::TQtTurkish() : FTranslator(std::make_unique<QTranslator>()) {
  const QString folders[] = {
      QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
  };
  for (const QString& folder : folders) {
    // A folder whose catalog is missing or unreadable makes load() false, and the next one is
    // tried.
    if (FTranslator->load(QString::fromLatin1(kQtTurkishCatalog), folder)) {
      FLoaded = QCoreApplication::installTranslator(FTranslator.get());
      break;
    }
  }
}

TQtTurkish::~TQtTurkish() {
  if (FLoaded) QCoreApplication::removeTranslator(FTranslator.get());
}

QString TQtTurkish::FilePath() const { return FLoaded ? FTranslator->filePath() : QString(); }
