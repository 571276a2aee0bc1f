#include "plu/StatusLine.h"

#include "plu/TerminalText.h"

namespace {

constexpr char kSeparator[] = " · ";

std::string TransferState(const TLaunchReport& transfer) {
  const std::string name = "gonder.bat ";
  switch (transfer.End) {
    case TLaunchEnd::NotStarted:
      return name + (transfer.Start == TLaunchResult::NotFound ? "bulunamadı" : "başlatılamadı");
    case TLaunchEnd::Running:
      return name + "başlatıldı";
    case TLaunchEnd::Exited:
      if (transfer.ExitStatus == 0) return name + "başarıyla bitti";
      return name + "başarısız (çıkış durumu " + std::to_string(transfer.ExitStatus) + ")";
    case TLaunchEnd::Killed:
      return name + "başarısız (sinyal " + std::to_string(transfer.ExitStatus) + ")";
    case TLaunchEnd::Lost:
      break;
  }
  return name + "bitti, sonucu bilinmiyor";
}

}  // namespace

std::string TurkishNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
  return digits;
}

std::string ReloadStatusText(const TCheckSummary& summary) {
  return TurkishNumber(static_cast<std::uint64_t>(summary.Plus)) + " PLU" + kSeparator +
         TurkishNumber(static_cast<std::uint64_t>(summary.Errors())) + " hata" + kSeparator +
         TurkishNumber(static_cast<std::uint64_t>(summary.Warnings())) + " uyarı";
}

std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer) {
  return "PLUDAT yazıldı (" + TurkishNumber(static_cast<std::uint64_t>(plus)) + " PLU, " +
         TurkishNumber(bytes) + " bayt)" +
         kSeparator + TransferState(transfer);
}

std::string PluDatFailedStatusText(const std::string& error) {
  return std::string("PLUDAT yazılamadı") + kSeparator + error;
}

std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer,
                           bool journalFailed) {
  std::string text = SendStatusText(plus, bytes, transfer);
  if (journalFailed) text += std::string(kSeparator) + "günlüğe yazılamadı";
  return text;
}

bool SendFailed(const TLaunchReport& transfer, bool journalFailed) {
  switch (transfer.End) {
    case TLaunchEnd::NotStarted:
    case TLaunchEnd::Killed:
      return true;
    case TLaunchEnd::Exited:
      return transfer.ExitStatus != 0 || journalFailed;
    case TLaunchEnd::Running:
    case TLaunchEnd::Lost:
      break;
  }
  return journalFailed;
}

std::string SendErrorsQuestionText(int errors) {
  return "Listede " + std::to_string(errors) + " hata var. Yine de gönderilsin mi?";
}

std::string SendHintText(const TLaunchReport& transfer,
                         const std::vector<std::string>& journalErrors) {
  std::string text;
  if (transfer.End == TLaunchEnd::NotStarted)
    text = transfer.Start == TLaunchResult::NotFound
               ? "gonder.bat ne programın klasöründe, ne geçerli klasörde, ne de PATH'te var"
               : "gonder.bat başlatılamadı: " + TerminalText(transfer.Script);
  const std::string output = TransferOutputText(transfer);
  if (!output.empty()) text += (text.empty() ? "" : "\n") + output;
  for (const std::string& error : journalErrors)
    text += (text.empty() ? "" : "\n") + TerminalText(error);
  return text;
}

std::string MarkedRowStatusText(int line, const std::string& findings) {
  std::string text = "satır " + TurkishNumber(static_cast<std::uint64_t>(line));
  std::size_t from = 0;
  for (std::size_t end; (end = findings.find('\n', from)) != std::string::npos; from = end + 1)
    text += kSeparator + findings.substr(from, end - from);
  return text + kSeparator + findings.substr(from);
}

std::string TransferOutputText(const TLaunchReport& transfer) {
  if (transfer.Output.empty()) return {};
  std::string text = "gonder.bat çıktısı:";
  if (transfer.OutputCut) text += "\n...";
  for (const std::string& line : transfer.Output) text += "\n" + TerminalText(line);
  return text;
}
