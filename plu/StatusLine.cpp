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

std::string ReloadStatusText(const TCheckSummary& summary) {
  return std::to_string(summary.Plus) + " PLU" + kSeparator + std::to_string(summary.Errors()) +
         " hata" + kSeparator + std::to_string(summary.Warnings()) + " uyarı";
}

std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer) {
  return "PLUDAT yazıldı (" + std::to_string(plus) + " PLU, " + std::to_string(bytes) + " bayt)" +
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

std::string SendHintText(const TLaunchReport& transfer,
                         const std::vector<std::string>& journalErrors) {
  std::string text = TransferOutputText(transfer);
  for (const std::string& error : journalErrors)
    text += (text.empty() ? "" : "\n") + TerminalText(error);
  return text;
}

std::string TransferOutputText(const TLaunchReport& transfer) {
  if (transfer.Output.empty()) return {};
  std::string text = "gonder.bat çıktısı:";
  if (transfer.OutputCut) text += "\n...";
  for (const std::string& line : transfer.Output) text += "\n" + TerminalText(line);
  return text;
}
