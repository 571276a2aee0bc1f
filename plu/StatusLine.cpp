/*
 * Builds the window's status line, tooltip and question texts by filling catalog templates through
 * Tr, with counts and sizes mostly grouped by TurkishNumber. The transfer's state travels in a
 * TLaunchReport: TransferState words it for the line, SendFailed turns it into a yes or no, and
 * SendHintText gathers the details. The functions keep no state, so they can be called in any
 * order.
 */
#include "plu/StatusLine.h"

#include "plu/TerminalText.h"
#include "plu/Texts.h"

namespace {

// Has a std::string on one side of each +, since two char pointers cannot be added.
constexpr char kSeparator[] = " · ";

// The window speaks Turkish.
std::string Tr(TText key, std::initializer_list<std::string_view> values = {}) {
  // The language is fixed here, so SetTextLanguage does not change these texts. The values are
  // views, often of temporaries, which live until the call has copied them.
  return SaysIn(TLanguage::Turkish, key, values);
}

std::string Number(std::uint64_t n) { return TurkishNumber(n); }

// Start matters only when nothing started. ExitStatus holds an exit status after Exited but a
// signal number after Killed.
std::string TransferState(const TLaunchReport& transfer) {
  switch (transfer.End) {
    case TLaunchEnd::NotStarted:
      return Tr(transfer.Start == TLaunchResult::NotFound ? TText::TransferNotFound
                                                          : TText::TransferNotStarted);
    case TLaunchEnd::Running:
      return Tr(TText::TransferStarted);
    case TLaunchEnd::Exited:
      if (transfer.ExitStatus == 0) return Tr(TText::TransferSucceeded);
      return Tr(TText::TransferFailedStatus, {std::to_string(transfer.ExitStatus)});
    case TLaunchEnd::Killed:
      return Tr(TText::TransferFailedSignal, {std::to_string(transfer.ExitStatus)});
    case TLaunchEnd::Lost:
      break;
  }
  return Tr(TText::TransferEndUnknown);
}

}  // namespace

std::string TurkishNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so a dot just inserted does not shift the places still to come: 9888995
  // becomes 9888.995, then 9.888.995. Stopping at 3 keeps 999 free of a leading dot and at - 3
  // from wrapping below zero.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, '.');
  return digits;
}

std::string ReloadStatusText(const TCheckSummary& summary) {
  // The counts must not be negative: the cast to unsigned would make them huge.
  return Tr(TText::ReloadStatus, {Number(static_cast<std::uint64_t>(summary.Plus)),
                                  Number(static_cast<std::uint64_t>(summary.Errors())),
                                  Number(static_cast<std::uint64_t>(summary.Warnings()))});
}

std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer) {
  return Tr(TText::SendStatus, {Number(static_cast<std::uint64_t>(plus)), Number(bytes)}) +
         kSeparator + TransferState(transfer);
}

std::string PluDatFailedStatusText(const std::string& error) {
  return Tr(TText::PluDatNotWritten) + kSeparator + error;
}

std::string SendStatusText(int plus, std::uint64_t bytes, const TLaunchReport& transfer,
                           bool journalFailed) {
  std::string text = SendStatusText(plus, bytes, transfer);
  if (journalFailed) text += kSeparator + Tr(TText::JournalNotWritten);
  return text;
}

bool SendFailed(const TLaunchReport& transfer, bool journalFailed) {
  // Running and Lost are no failure by themselves; there the journal alone decides, at the end.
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
  return Tr(TText::SendErrorsQuestion, {std::to_string(errors)});
}

std::string SendHintText(const TLaunchReport& transfer,
                         const std::vector<std::string>& journalErrors) {
  std::string text;
  if (transfer.End == TLaunchEnd::NotStarted)
    text = transfer.Start == TLaunchResult::NotFound
               ? Tr(TText::TransferNotFoundHint)
               : Tr(TText::TransferNotStartedHint, {TerminalText(transfer.Script)});
  // A newline goes only between parts, so the tooltip neither begins nor ends with one added here.
  const std::string output = TransferOutputText(transfer);
  if (!output.empty()) text += (text.empty() ? "" : "\n") + output;
  for (const std::string& error : journalErrors)
    text += (text.empty() ? "" : "\n") + TerminalText(error);
  return text;
}

std::string MarkedRowStatusText(int line, const std::string& findings) {
  std::string text = Tr(TText::MarkedRow, {Number(static_cast<std::uint64_t>(line))});
  std::size_t from = 0;
  // Takes the findings that end in a newline; the last one, which has none, is added on return. So
  // findings should hold at least one and no closing newline, or the line ends in a bare
  // separator.
  for (std::size_t end; (end = findings.find('\n', from)) != std::string::npos; from = end + 1)
    text += kSeparator + findings.substr(from, end - from);
  return text + kSeparator + findings.substr(from);
}

std::string TransferOutputText(const TLaunchReport& transfer) {
  if (transfer.Output.empty()) return {};
  std::string text = Tr(TText::TransferOutputHeading);
  // The mark for dropped output appears only along with kept lines: OutputCut with an empty Output
  // still gives "".
  if (transfer.OutputCut) text += "\n...";
  for (const std::string& line : transfer.Output) text += "\n" + TerminalText(line);
  return text;
}
