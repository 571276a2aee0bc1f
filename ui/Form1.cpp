#include "ui/Form1.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "platform/launch/Launch.h"
#include "platform/sysutils/DecimalSeparator.h"
#include "platform/sysutils/FileUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/ScreenPlacement.h"
#include "platform/widgets/StdControls.h"
#include "plu/PluColumns.h"
#include "plu/PluCheckRecords.h"
#include "plu/PluExport.h"
#include "plu/PluFind.h"
#include "plu/PluSend.h"
#include "plu/PriceText.h"
#include "plu/StatusLine.h"
#include "plu/Transfer.h"
#include "ui/Form2.h"
#include "ui/WindowFont.h"
#include "ui_Form1.h"

namespace {

constexpr char kPluDatFile[] = "PLUDAT";
// How often the event loop looks for the end of "gonder.bat": soon enough for the operator,
// and a poll costs one non-blocking read.
constexpr int kTransferPollMs = 100;

}  // namespace

TForm1::TForm1(std::string settingsPath, QWidget* parent)
    : QWidget(parent),
      Fields(SetUpPluList(SdfDataSet1)),
      ui(std::make_unique<Ui::TForm1>()),
      FSettingsPath(std::move(settingsPath)),
      FDecimalSeparator(UserDecimalSeparator()),
      FCheck(*this, [this](TReloadCheck::TResult result) { ShowCheck(std::move(result)); }) {
  // The window speaks Turkish: what it takes from the catalog (the check's findings, the
  // journal's and the send's errors) is made in Turkish from here on.
  SetTextLanguage(TLanguage::Turkish);
  ui->setupUi(this);
  setFont(WindowFont());
  move(329, 141);
  KeepOnScreen(*this);  // where designed, unless that runs off the screen
  DataSource1.SetDataSet(&SdfDataSet1);
  Fields.Price.OnGetText = [this](TField& sender, std::string& text, bool displayText) {
    SdfDataSet1Field6GetText(sender, text, displayText);
  };
  std::vector<TColumn> columns;
  for (const TPluColumn& column : kPluColumns)
    columns.push_back({PluFieldName(column.Role), QString::fromUtf8(column.Title), column.Width});
  ui->DBGrid1->SetColumns(std::move(columns));
  ui->DBGrid1->SetDataSource(&DataSource1);
  // The rows of lines with findings, as the last reload's check found them.
  ui->DBGrid1->OnRowMark = [this](TDataSet& list) -> TRowMark {
    const TLineFindings::TLine* line = FFindings.Find(list.RecNo());
    if (!line) return {};
    return {line->Error ? TRowLevel::Error : TRowLevel::Warning,
            QString::fromStdString(line->Text)};
  };
  // The grid fills the group box below its caption, as designed, whatever the style's frame.
  ui->GroupBox1->installEventFilter(this);
  connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  PressButtonsOnEnter(*this);

  // The find box, hidden in the status line until Ctrl+F.
  ui->FindLabel->setText(QString::fromUtf8(Text(TText::FindLabel, TLanguage::Turkish)));
  ui->FindEdit->setPlaceholderText(
      QString::fromUtf8(Text(TText::FindPlaceholder, TLanguage::Turkish)));
  ui->FindEdit->installEventFilter(this);
  connect(ui->FindEdit, &QLineEdit::returnPressed, this, &TForm1::FindNext);
  connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, &TForm1::OpenFind);
  connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
          &TForm1::FindNext);
  CloseFind();
  connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this,
          [this] { GoToMarkedRow(true); });
  connect(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8), this), &QShortcut::activated, this,
          [this] { GoToMarkedRow(false); });

  // The end of a send's "gonder.bat" is looked for from the event loop while it runs.
  FTransferWatch = new QTimer(this);
  FTransferWatch->setInterval(kTransferPollMs);
  connect(FTransferWatch, &QTimer::timeout, this, &TForm1::TransferActivity);

  // The first control in tab order has the focus when the window first shows.
  ui->Button1->setFocus();
  FormCreate();
}

TForm1::~TForm1() {
  // A check still running stops before the list goes. Transfers still running run on; their
  // endings go unrecorded.
  FCheck.Cancel();
  // The grid is a Qt child and outlives these members otherwise.
  ui->DBGrid1->OnRowMark = nullptr;
  ui->DBGrid1->SetDataSource(nullptr);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->GroupBox1 && event->type() == QEvent::Resize)
    ui->DBGrid1->setGeometry(ui->GroupBox1->rect().adjusted(2, 15, -2, -2));
  if (watched == ui->FindEdit && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    CloseFind();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

TDBGrid& TForm1::DBGrid1() const { return *ui->DBGrid1; }
QPushButton& TForm1::Button2() const { return *ui->Button2; }
TStatusPanel& TForm1::StatusText() const { return *ui->StatusText; }
QLineEdit& TForm1::FindEdit() const { return *ui->FindEdit; }
const TLaunchReport* TForm1::Transfer() const { return FTransfer ? &FTransfer->Report() : nullptr; }

void TForm1::FormCreate() { SdfDataSet1.Close(); }

void TForm1::Button1Click() {
  FCheck.Cancel();  // it reads the list that is about to close
  // The last check's lines with findings, let go of on the next check's thread.
  TLineFindings lastFindings = std::exchange(FFindings, {});
  FSummary = {};
  FCheckPending = false;
  SetStatus({});
  try {
    SdfDataSet1.Close();
    FDecimalSeparator = UserDecimalSeparator();
    FForm2->SetCsvPathBytes(ReadCsvPath(FSettingsPath));
    const std::string path = FForm2->CsvPathBytes();  // the bytes just read, unchanged
    FEncoding = ReadEncoding(FSettingsPath);
    if (FileExists(path)) {
      SdfDataSet1.SetFileName(path);
      setWindowTitle(DecodeCellText(path));
      SdfDataSet1.Open();
      // Where the list was opened from: a later move of the current directory (the open
      // dialog's) changes nothing for the journal.
      FListPath = ExpandFileName(path);
      FCheckPending = true;
    } else {
      Application().ShowNotice(QString::fromLatin1(kPluListNotFoundText));
    }
  } catch (const std::exception& e) {
    Application().HandleException(e);
  }
  ui->Button2->setEnabled(SdfDataSet1.Active());
  // The first page is painted now, and only then does the check take the cores.
  ui->DBGrid1->viewport()->repaint();
  if (FCheckPending) StartCheck(std::move(lastFindings));
}

void TForm1::StartCheck(TLineFindings reused) {
  std::unique_ptr<TBulkRecords> records;
  try {
    records = PluCheckReader(SdfDataSet1, Fields);
  } catch (const std::exception& e) {
    FCheckPending = false;
    Application().HandleException(e);
    return;
  }
  if (records) {
    FCheck.Start(std::move(records), SdfDataSet1.NulEnd(), FEncoding, std::move(reused));
    return;
  }
  // A list that offers no reader of its own is checked by its walk, here.
  TReloadCheck::TResult result;
  try {
    const int at = SdfDataSet1.RecNo();  // the walk ends on the last record
    result.Summary = CheckPluListByLine(SdfDataSet1, Fields, result.Findings, FEncoding);
    at <= 1 ? SdfDataSet1.First() : SdfDataSet1.SetRecNo(at);
  } catch (...) {
    result.Summary = {};
    result.Error = std::current_exception();
  }
  ShowCheck(std::move(result));
}

void TForm1::FinishCheck() {
  if (!FCheck.Running()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TReloadCheck::TResult result = FCheck.Wait();
  QApplication::restoreOverrideCursor();
  ShowCheck(std::move(result));
}

void TForm1::ShowCheck(TReloadCheck::TResult result) {
  FCheckPending = false;
  FFindings = std::move(result.Findings);
  FSummary = result.Summary;
  if (result.Error) {
    try {
      std::rethrow_exception(result.Error);
    } catch (const std::exception& e) {
      Application().HandleException(e);
    }
  } else {
    SetStatus(ReloadStatusText(FSummary));
  }
  ui->DBGrid1->viewport()->update();
}

void TForm1::Button2Click() {
  FinishCheck();  // its counts, and the question before sending errors, need it
  if (!SdfDataSet1.Active()) {
    // Nothing to send: an empty "PLUDAT" would empty the scales' price list.
    ui->Button2->setEnabled(false);
    return;
  }
  if (FSummary.Errors() > 0 &&
      !Application().Ask(QString::fromStdString(SendErrorsQuestionText(FSummary.Errors())),
                         QString::fromUtf8(Text(TText::Yes, TLanguage::Turkish)),
                         QString::fromUtf8(Text(TText::No, TLanguage::Turkish))))
    return;
  // The journal lies beside the settings file that the reload read.
  auto send = std::make_unique<TPluSend>(TSendJournal(ExtractFilePath(FSettingsPath)));
  TSendFacts facts;
  facts.ListPath = FListPath;
  facts.PluDatPath = kPluDatFile;
  TLaunchResult started = TLaunchResult::NotFound;
  try {
    // The list as shown, with the counts of the check that marked its rows, in the code page
    // that check saw it in.
    started = send->Send(SdfDataSet1, Fields, facts, FSummary, FEncoding);
  } catch (const ESendRefused& e) {
    SetStatus(e.what(), {}, true);
    Application().ShowNotice(QString::fromStdString(e.what()));
    return;
  } catch (const std::exception& e) {
    SetStatus(PluDatFailedStatusText(e.what()), e.what());
    Application().HandleException(e);
    return;
  }
  ui->Button2->setEnabled(false);
  // An earlier transfer still running (in another folder) stays watched, for its ending.
  if (FTransfer && FTransfer->Report().End == TLaunchEnd::Running)
    FEarlierTransfers.push_back(std::move(FTransfer));
  FTransfer = std::move(send);
  ShowSendStatus();
  if (started == TLaunchResult::Started) FTransferWatch->start();  // never waited for
  const std::string notice = TransferNotice(started);
  if (!notice.empty()) Application().ShowNotice(QString::fromLatin1(notice));
}

void TForm1::Button3Click() { FForm2->exec(); }

void TForm1::Button4Click() { close(); }

void TForm1::SdfDataSet1Field6GetText(TField& sender, std::string& text, bool displayText) {
  PriceGetText(sender, text, displayText, FDecimalSeparator);
}

// --- The status line and the transfer's end --------------------------------------------------

void TForm1::SetStatus(const std::string& text, const std::string& hint, bool alarm) {
  ui->StatusText->SetSimpleText(QString::fromStdString(text));
  ui->StatusText->SetHint(QString::fromStdString(hint));
  ui->StatusText->SetAlarm(alarm);
}

void TForm1::ShowSendStatus() {
  const TLaunchReport& transfer = FTransfer->Report();
  const std::vector<std::string>& journalErrors = FTransfer->JournalErrors();
  const TSendRecord& sent = FTransfer->Record();
  SetStatus(SendStatusText(sent.Plus,
                           static_cast<std::uint64_t>(std::max<std::int64_t>(sent.PluDatBytes, 0)),
                           transfer, !journalErrors.empty()),
            SendHintText(transfer, journalErrors), SendFailed(transfer, !journalErrors.empty()));
}

void TForm1::TransferActivity() {
  // Each Poll that learns of an end records it in the journal.
  std::erase_if(FEarlierTransfers, [](const auto& earlier) { return earlier->Poll(); });
  if (FTransfer->Report().End == TLaunchEnd::Running && FTransfer->Poll()) ShowSendStatus();
  if (FTransfer->Report().End != TLaunchEnd::Running && FEarlierTransfers.empty())
    FTransferWatch->stop();
}

// --- Find ------------------------------------------------------------------------------------

void TForm1::OpenFind() {
  ui->StatusText->hide();
  ui->FindNote->clear();
  for (QWidget* part : {static_cast<QWidget*>(ui->FindLabel), static_cast<QWidget*>(ui->FindEdit),
                        static_cast<QWidget*>(ui->FindNote)})
    part->show();
  ui->FindEdit->setFocus(Qt::ShortcutFocusReason);
  ui->FindEdit->selectAll();
}

void TForm1::CloseFind() {
  const bool hadFocus = ui->FindEdit->hasFocus();
  for (QWidget* part : {static_cast<QWidget*>(ui->FindLabel), static_cast<QWidget*>(ui->FindEdit),
                        static_cast<QWidget*>(ui->FindNote)})
    part->hide();
  ui->StatusText->show();
  if (hadFocus) ui->DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TForm1::FindNext() {
  if (!ui->FindEdit->isVisible()) OpenFind();
  const QString text = ui->FindEdit->text();
  ui->FindNote->clear();
  if (text.trimmed().isEmpty()) return;
  TFindResult result = TFindResult::NotFound;
  try {
    // A new text is looked for from the current record on; the same one again after it.
    result = FindPlu(SdfDataSet1, Fields, text.toStdString(), text != FLastFind);
  } catch (const std::exception& e) {
    Application().HandleException(e);
    return;
  }
  FLastFind = text;
  if (result == TFindResult::NotFound)
    ui->FindNote->setText(QString::fromUtf8(Text(TText::FindNotFound, TLanguage::Turkish)));
  else if (result == TFindResult::FoundFromStart)
    ui->FindNote->setText(QString::fromUtf8(Text(TText::FindWrapped, TLanguage::Turkish)));
}

// --- The marked rows -------------------------------------------------------------------------

void TForm1::GoToMarkedRow(bool forward) {
  FinishCheck();
  if (!SdfDataSet1.Active()) return;
  const int current = SdfDataSet1.RecNo();
  const TLineFindings::TLine* line =
      forward ? FFindings.NextAfter(current) : FFindings.PriorBefore(current);
  if (!line) return;
  try {
    SdfDataSet1.SetRecNo(line->Line);  // a line's record id is its record number: no edits
  } catch (const std::exception& e) {
    Application().HandleException(e);
    return;
  }
  if (ui->FindEdit->isVisible()) CloseFind();  // the status line is where the findings go
  SetStatus(MarkedRowStatusText(line->Line, line->Text));
}
