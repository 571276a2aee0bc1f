#include "ui/Form2.h"

#include <QFile>
#include <QKeyEvent>

#include "platform/widgets/Application.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StdControls.h"
#include "ui/WindowFont.h"
#include "ui_Form2.h"

TForm2::TForm2(std::string settingsPath, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TForm2>()),
      FSettingsPath(std::move(settingsPath)),
      OpenDialog1(this) {
  ui->setupUi(this);
  setFont(WindowFont());
  // Sizeable, with a close box but no minimise or maximise box, and placed where designed.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  move(504, 263);
  KeepOnScreen(*this);  // where designed, unless that runs off the screen
  OpenDialog1.SetFilter(QStringLiteral("CSV DOSYASI|*.CSV"));
  connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(ui->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
  PressButtonsOnEnter(*this);
  FormCreate();
}

TForm2::~TForm2() = default;

QString TForm2::CsvPath() const { return ui->Edit1->text(); }

void TForm2::SetCsvPath(const QString& path) { ui->Edit1->setText(path); }

std::string TForm2::CsvPathBytes() const {
  const QString text = ui->Edit1->text();
  return text == FPathShown ? FPathBytes : text.toLocal8Bit().toStdString();
}

void TForm2::SetCsvPathBytes(const std::string& bytes) {
  FPathBytes = bytes;
  FPathShown = DecodeCellText(bytes);
  ui->Edit1->setText(FPathShown);
}

void TForm2::FormCreate() {
  // Settings that cannot be read leave the field empty here; the reload says why.
  try {
    SetCsvPathBytes(ReadCsvPath(FSettingsPath));
  } catch (const std::exception&) {
    SetCsvPathBytes({});
  }
}

void TForm2::Button1Click() {
  if (OpenDialog1.Execute())
    SetCsvPathBytes(QFile::encodeName(OpenDialog1.FileName()).toStdString());
}

void TForm2::Button2Click() {
  try {
    WriteCsvPath(FSettingsPath, CsvPathBytes());
  } catch (const std::exception& e) {
    Application().HandleException(e);
    return;
  }
  close();
}

void TForm2::Button3Click() { close(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
  // QDialog would reject on Esc; this dialog has no cancel button.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
