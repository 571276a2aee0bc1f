#include "ui/Form1.h"

#include <QEvent>

#include "platform/sysutils/DecimalSeparator.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/DBGrid.h"
#include "plu/PluColumns.h"
#include "plu/PluExport.h"
#include "plu/PriceText.h"
#include "plu/Transfer.h"
#include "ui/Form2.h"
#include "ui/WindowFont.h"
#include "ui_Form1.h"

TForm1::TForm1(std::string settingsPath, QWidget* parent)
    : QWidget(parent),
      Fields(SetUpPluList(SdfDataSet1)),
      ui(std::make_unique<Ui::TForm1>()),
      FSettingsPath(std::move(settingsPath)),
      FDecimalSeparator(UserDecimalSeparator()) {
  ui->setupUi(this);
  setFont(WindowFont());
  move(329, 141);
  DataSource1.SetDataSet(&SdfDataSet1);
  Fields.Price.OnGetText = [this](TField& sender, std::string& text, bool displayText) {
    SdfDataSet1Field6GetText(sender, text, displayText);
  };
  std::vector<TColumn> columns;
  for (const TPluColumn& column : kPluColumns)
    columns.push_back({PluFieldName(column.Role), QString::fromUtf8(column.Title), column.Width});
  ui->DBGrid1->SetColumns(std::move(columns));
  ui->DBGrid1->SetDataSource(&DataSource1);
  // The grid fills the group box below its caption, as designed, whatever the style's frame.
  ui->GroupBox1->installEventFilter(this);
  connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  // The first control in tab order has the focus when the window first shows.
  ui->Button1->setFocus();
  FormCreate();
}

TForm1::~TForm1() {
  // The grid is a Qt child and outlives these members otherwise.
  ui->DBGrid1->SetDataSource(nullptr);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->GroupBox1 && event->type() == QEvent::Resize)
    ui->DBGrid1->setGeometry(ui->GroupBox1->rect().adjusted(2, 15, -2, -2));
  return QWidget::eventFilter(watched, event);
}

TDBGrid& TForm1::DBGrid1() const { return *ui->DBGrid1; }
QPushButton& TForm1::Button2() const { return *ui->Button2; }

void TForm1::FormCreate() { SdfDataSet1.Close(); }

void TForm1::Button1Click() {
  try {
    SdfDataSet1.Close();
    FDecimalSeparator = UserDecimalSeparator();
    FForm2->SetCsvPathBytes(ReadCsvPath(FSettingsPath));
    const std::string path = FForm2->CsvPathBytes();  // the bytes just read, unchanged
    if (FileExists(path)) {
      SdfDataSet1.SetFileName(path);
      setWindowTitle(DecodeCellText(path));
      SdfDataSet1.Open();
    } else {
      Application().ShowNotice(QString::fromLatin1(kPluListNotFoundText));
    }
  } catch (const std::exception& e) {
    Application().HandleException(e);
  }
  ui->Button2->setEnabled(SdfDataSet1.Active());
}

void TForm1::Button2Click() {
  if (!SdfDataSet1.Active()) {
    // Nothing to send: an empty "PLUDAT" would empty the scales' price list.
    ui->Button2->setEnabled(false);
    return;
  }
  try {
    WritePluDat(SdfDataSet1);
  } catch (const std::exception& e) {
    Application().HandleException(e);
    return;
  }
  ui->Button2->setEnabled(false);
  const std::string notice = TransferNotice(StartTransfer());
  if (!notice.empty()) Application().ShowNotice(QString::fromLatin1(notice));
}

void TForm1::Button3Click() { FForm2->exec(); }

void TForm1::Button4Click() { close(); }

void TForm1::SdfDataSet1Field6GetText(TField& sender, std::string& text, bool displayText) {
  PriceGetText(sender, text, displayText, FDecimalSeparator);
}
