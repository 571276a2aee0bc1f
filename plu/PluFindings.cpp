/*
 * Folds a stream of check findings into one entry per list line, kept in ascending line order so
 * that lookups can use binary search. CheckPluListByLine empties the collection and gives the
 * check a callback that ends in AddView, where Add ends too. Find, NextAfter and PriorBefore
 * return pointers into the vector, so a later add or clear can leave them dangling.
 */
#include "plu/PluFindings.h"

#include <algorithm>

#include "plu/Texts.h"

std::string FindingRowText(const TFinding& finding) {
  return Says(IsError(finding.Kind) ? TText::SeverityError : TText::SeverityWarning) + finding.Text;
}

void TLineFindings::Add(const TFinding& finding) {
  AddView(TFindingView{finding.Line, finding.Kind, finding.Text, finding.Printed});
}

void TLineFindings::AddView(const TFindingView& finding) {
  if (finding.Line < 1) return;  // about the whole list ("no PLU"): no row to mark
  // The check reports in line order, so the common case appends or extends the last line.
  auto at = FLines.end();
  // Only a line at or before the last one held needs the search, such as 2 arriving after 5;
  // otherwise at stays at the end and the finding is appended.
  if (!FLines.empty() && FLines.back().Line >= finding.Line)
    at = std::lower_bound(FLines.begin(), FLines.end(), finding.Line,
                          [](const TLine& line, int number) { return line.Line < number; });
  // The row's text as made on the check's threads (CheckPluListByLine), else here.
  const auto rowText = [&finding] {
    return finding.Printed.empty()
               ? FindingRowText({finding.Line, finding.Kind, std::string(finding.Text)})
               : std::string(finding.Printed);
  };
  if (at != FLines.end() && at->Line == finding.Line) {
    // The flag only ever rises: a warning that follows an error leaves the line marked as an
    // error.
    at->Error = at->Error || IsError(finding.Kind);
    at->Text += '\n';
    if (finding.Printed.empty())
      at->Text += rowText();
    else
      at->Text += finding.Printed;
    return;
  }
  // Inserting before the first greater line keeps the order the searches rely on: with 2 and 5
  // held, 3 goes before 5.
  FLines.insert(at, TLine{finding.Line, IsError(finding.Kind), rowText()});
}

const TLineFindings::TLine* TLineFindings::Find(int line) const {
  const auto at =
      std::lower_bound(FLines.begin(), FLines.end(), line,
                       [](const TLine& entry, int number) { return entry.Line < number; });
  return at != FLines.end() && at->Line == line ? &*at : nullptr;
}

const TLineFindings::TLine* TLineFindings::NextAfter(int line) const {
  if (FLines.empty()) return nullptr;
  // upper_bound steps past line itself: with 3, 7 and 12 held, 7 gives 12, while 12 gives the end
  // and so wraps to 3.
  const auto at =
      std::upper_bound(FLines.begin(), FLines.end(), line,
                       [](int number, const TLine& entry) { return number < entry.Line; });
  return at != FLines.end() ? &*at : &FLines.front();
}

const TLineFindings::TLine* TLineFindings::PriorBefore(int line) const {
  if (FLines.empty()) return nullptr;
  const auto at =
      std::lower_bound(FLines.begin(), FLines.end(), line,
                       [](const TLine& entry, int number) { return entry.Line < number; });
  return at != FLines.begin() ? &*(at - 1) : &FLines.back();
}

TCheckSummary CheckPluListByLine(TSdfDataSet& list, const TPluListFields& fields,
                                 TLineFindings& findings, TTextEncoding encoding) {
  findings.Clear();
  return CheckPluListInBlocks(list, fields, findings.Adding(), FindingRowText, nullptr, encoding);
}
