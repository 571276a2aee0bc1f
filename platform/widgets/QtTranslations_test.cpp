/*
 * Checks that Qt's own texts turn Turkish while a TQtTurkish lives and English again once it is
 * gone. Each box or dialog is built after the translator has changed, since its texts are fetched
 * as it is made. The file dialog's texts are collected by a chooser that then cancels, so nobody
 * has to answer it.
 */
#include "platform/widgets/QtTranslations.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "platform/widgets/OpenDialog.h"
#include "platform/widgets/QStringPrinter.h"

namespace {

QStringList ButtonTexts(QWidget& dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
  return texts;
}

QStringList LabelTexts(QWidget& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

}  // namespace

TEST(QtTurkish, StandardDialogsAndButtonsReadTurkish) {
  {
    // Built before the catalog is installed, so that the Turkish found below must come from the
    // catalog and not from the machine's locale.
    QMessageBox english(QMessageBox::NoIcon, "Kelvaro", "x", QMessageBox::Ok);
    ASSERT_EQ(english.button(QMessageBox::Ok)->text(), "OK");  // before: Qt's own English
  }
  const TQtTurkish turkish;
  ASSERT_TRUE(turkish.Loaded()) << "Qt's Turkish catalog " << kQtTurkishCatalog
                                << " is installed with qt6-translations-l10n";
  EXPECT_TRUE(turkish.FilePath().endsWith(kQtTurkishCatalog)) << turkish.FilePath().toStdString();

  QMessageBox notice(QMessageBox::NoIcon, "Kelvaro", "x", QMessageBox::Ok);
  EXPECT_EQ(notice.button(QMessageBox::Ok)->text(), QString::fromUtf8("Tamam"));

  TOpenDialog open;
  QStringList buttons, labels;
  TOpenDialog::Chooser = [&](QFileDialog& dialog) -> std::optional<QString> {
    buttons = ButtonTexts(dialog);
    labels = LabelTexts(dialog);
    return std::nullopt;
  };
  open.Execute();
  // The chooser is static and refers to this test's local lists, so it is cleared before they go.
  TOpenDialog::Chooser = nullptr;
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("&Aç"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.contains(QString::fromUtf8("İptal"))) << buttons.join('|').toStdString();
  EXPECT_FALSE(buttons.contains("Cancel")) << buttons.join('|').toStdString();
  EXPECT_FALSE(labels.contains("Look in:")) << labels.join('|').toStdString();
}

// The translator lives only between its braces, so it is already removed when the box is built.
TEST(QtTurkish, RemovedAgainQtsTextsAreEnglish) {
  { const TQtTurkish turkish; }
  QMessageBox box(QMessageBox::NoIcon, "Kelvaro", "x", QMessageBox::Ok);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "OK");
}
