#include "platform/widgets/OpenDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/widgets/ScreenPlacement.h"

QStringList TOpenDialog::NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    entries << parts[i] + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries;
}

namespace {

std::optional<QString> RunModally(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace

bool TOpenDialog::Execute() {
  QFileDialog dialog(FOwner);
  KeepOnScreen(dialog);
  // Qt's own dialog on every desktop: a desktop's native one may match masks by letter case.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // As the platform's default options: a typed name need not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = NameFilters(FFilter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDirectory(QDir::currentPath());
  if (!FFileName.isEmpty()) dialog.selectFile(FFileName);

  const std::optional<QString> chosen = Chooser ? Chooser(dialog) : RunModally(dialog);
  if (!chosen || chosen->isEmpty()) return false;
  const QFileInfo file(*chosen);
  // In the system's own form: "C:\\...\\PLU.CSV" on Windows, as its users write it.
  FFileName = QDir::toNativeSeparators(QDir::cleanPath(file.absoluteFilePath()));
  QDir::setCurrent(file.absolutePath());
  return true;
}
