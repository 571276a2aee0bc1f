// The check's findings gathered by line of the list, for a face that marks the rows of the
// lines with findings: whether a line has an error or only warnings, and what its findings
// say, as CheckPluList found them.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "plu/PluCheck.h"

// "hata: ürün kodu "1001", 1. satırdakini tekrarlıyor", or "uyarı: ..." for a warning: the
// severity in the language in force, as the finding's own text is (the window's: Turkish).
std::string FindingRowText(const TFinding& finding);

class TLineFindings {
 public:
  struct TLine {
    int Line;
    bool Error;        // at least one of its findings is an error
    std::string Text;  // FindingRowText of each of its findings, in the check's order, by '\n'
  };

  void Clear() { FLines.clear(); }
  // A finding about the whole list (Line 0) marks no row and is not kept.
  void Add(const TFinding& finding);
  // The same for a finding handed over by CheckPluListInBlocks.
  void AddView(const TFindingView& finding);
  // A report for CheckPluListInBlocks and its like that adds each finding handed over here.
  std::function<void(std::span<const TFindingView>)> Adding() {
    return [this](std::span<const TFindingView> found) {
      for (const TFindingView& finding : found) AddView(finding);
    };
  }
  // The findings of a line (its record id), or nullptr when it has none.
  const TLine* Find(int line) const;
  // Lines with findings.
  std::size_t Size() const { return FLines.size(); }
  // The next line with findings after line, wrapping round to the first; the previous one
  // before line, wrapping round to the last. nullptr when no line has findings.
  const TLine* NextAfter(int line) const;
  const TLine* PriorBefore(int line) const;

 private:
  std::vector<TLine> FLines;  // by line, ascending
};

// Runs CheckPluList on list (for encoding) and gathers its findings into findings (emptied
// first); returns its summary. Raises what CheckPluList raises, with findings then holding
// those before.
TCheckSummary CheckPluListByLine(TSdfDataSet& list, const TPluListFields& fields,
                                 TLineFindings& findings,
                                 TTextEncoding encoding = TTextEncoding::Bytes);
