// The check of a PLU list before it goes to the scales: what "PLUDAT" would carry wrongly,
// found on the values exactly as the export reads them (the same dataset settings, trimmed
// of the codes 0 to 32 at both ends, and in the encoding the export writes them in: with
// Windows-1254 a name's length is that of its Windows-1254 form).
//
// Errors are what the scales would take wrongly or not at all; warnings are what they take,
// but not as the operator probably meant. Each kind of finding has one row in PluCheck.cpp's
// kind table: whether it is an error, the catalog's keys (Texts.h) of its name and of the words
// --help gives for its rule, and what the rule looks for. Every text comes from the catalog, in
// the language in force (TextLanguage) when the finding is made. A blank, semicolon-separated or
// title line gives that one finding only.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sysutils/CodePage.h"
#include "plu/CodeSet.h"
#include "plu/PluList.h"
#include "plu/Texts.h"

enum class TFindingKind {
  BlankLine,
  TitleLine,
  FewFields,
  EmptyCode,
  RepeatedCode,
  CodeNotWhole,
  PriceNotWhole,
  FlagNotWhole,
  TabInValue,
  EmptyName,
  LongName,
  Utf8Name,
  NegativePrice,
  ZeroPrice,
  SemicolonSeparated,
  NoPlu,
  NulByte,
  UnmappedCharacter,
  // Not a kind: how many there are. A new kind goes above, with its row in the kind table.
  Count
};
inline constexpr std::size_t kFindingKinds = static_cast<std::size_t>(TFindingKind::Count);

// The rules in a few lines for people, made from the kind table, as kelvaro-cli --help gives
// them, in language.
std::string PluCheckRulesText(TLanguage language);

bool IsError(TFindingKind kind);
// The kind's name for people, as the summary lists it ("repeated product code").
const char* FindingKindName(TFindingKind kind);

struct TFinding {
  int Line;  // 1-based line of the list file; 0 for a finding on the whole list (no PLU)
  TFindingKind Kind;
  std::string Text;  // what is wrong, for a terminal (UTF-8, values decoded as the window does)
  // The finding as its report prints it, where the check was asked to make that on its
  // reading threads (CheckPluList's print); else empty.
  std::string Printed = {};
};

struct TCheckSummary {
  int Lines = 0;  // lines read (each line of the file is one record)
  int Plus = 0;   // different product codes: the PLUs the scales hold afterwards
  std::array<int, kFindingKinds> ByKind{};
  int Errors() const;
  int Warnings() const;
};

// One record as the rules see it: its line's number, how many fields the line reaches
// (counted up to 8, the flag's; 0 for a line of nothing but codes 1 to 32), and the values
// that the export writes, trimmed as it trims them, with the sequence number beside them.
struct TPluRecordValues {
  int Line = 0;
  int FieldCount = 0;
  std::string_view Sequence, Name, Code, Price, Flag;
};

// What a report prints for a finding (TFinding::Printed), "" for what it does not print: made
// with the finding, on any thread. None when empty. encoding: the one "PLUDAT" is written in
// (WritePluDat).
using TPrintFinding = std::function<std::string(const TFinding&)>;

// The rules, fed one record at a time in the file's order, on one thread: the plain form of
// what CheckPluListInBlocks does in blocks on threads, for a reader of its own. Each finding
// goes to report as it is found, in line order; the findings on the whole list come last,
// from Finish.
class TPluChecker {
 public:
  // encoding: the one "PLUDAT" is written in.
  explicit TPluChecker(std::function<void(const TFinding&)> report,
                       TTextEncoding encoding = TTextEncoding::Bytes);
  TPluChecker(const TPluChecker&) = delete;
  TPluChecker& operator=(const TPluChecker&) = delete;

  // The rules of one record. REQUIRES: record.Line above the line of every record before it.
  void Check(const TPluRecordValues& record);
  // The rule of the text's end: a NUL byte that cut it (TFixedFormatDataSet::NulEnd; a line of
  // 0: none). REQUIRES: after every Check.
  void CheckTextEnd(const TStringList::TNulEnd& nul);
  // The rules of the whole list, then the summary of everything found. Call once, last.
  TCheckSummary Finish();

 private:
  void Found(int line, TFindingKind kind, std::string text);

  const std::function<void(const TFinding&)> FReport;
  const TTextEncoding FEncoding;
  TCheckSummary FSummary;
  TCodeSet FCodes;
  bool FSemicolonsSaid = false;
};

// Walks every record of list once, from the first, with the rules of TPluChecker (the same
// findings in the same order with the same texts), and hands each finding to report, in line
// order, for a "PLUDAT" written in encoding. The walk runs with
// list's controls disabled and leaves it on its last record.
// REQUIRES: list is open, set up by SetUpPluList (so each record is one line of the file);
// fields are its fields.
// Raises whatever the dataset raises during the walk, and whatever pludat raises.
// With print, the findings come with what it makes of them (TFinding::Printed), made on the
// reading threads.
// When pludat is given, the same reading also makes "PLUDAT"'s lines and hands them to it as
// MakePluDat does (the same bytes, in pieces of whole records, in order), so that a send reads
// the list once for both its counts and its file.
TCheckSummary CheckPluList(TSdfDataSet& list, const TPluListFields& fields,
                           const std::function<void(const TFinding&)>& report,
                           const TPrintFinding& print = {},
                           const std::function<void(std::string_view piece)>& pludat = nullptr,
                           TTextEncoding encoding = TTextEncoding::Bytes);

// A finding as CheckPluListInBlocks hands it over: views of its texts (TFinding's), which live
// until report returns.
struct TFindingView {
  int Line;
  TFindingKind Kind;
  std::string_view Text, Printed;
};

// CheckPluList with the findings handed to report a stretch of lines at a time, without a
// string of their own each: for a report that prints a million of them. The same findings in
// the same order with the same texts, stretch after stretch; the same contract otherwise.
// The rules of each record, the repeated code's test within its block of lines and the texts
// (print's included) run on the reading threads; the calling thread merges each block's codes
// into those before, in line order, and makes only the texts that merge changes.
TCheckSummary CheckPluListInBlocks(
    TSdfDataSet& list, const TPluListFields& fields,
    const std::function<void(std::span<const TFindingView>)>& report,
    const TPrintFinding& print = {},
    const std::function<void(std::string_view piece)>& pludat = nullptr,
    TTextEncoding encoding = TTextEncoding::Bytes);

// The report of CheckPluListInBlocks that hands each finding of its views to report whole, as
// CheckPluList does (one TFinding reused for all). report must outlive what is returned.
std::function<void(std::span<const TFindingView>)> EachFindingWhole(
    const std::function<void(const TFinding&)>& report);

// The finding of a NUL byte that ended list's text, for a face that reports it without running
// the whole check (a plain export); nullopt when no NUL ended it.
std::optional<TFinding> NulByteFinding(const TSdfDataSet& list);

// "line 3: error: no product code"; for the whole list, "error: the list holds no PLU: ...".
std::string FindingLine(const TFinding& finding);
// "5 lines read, 3 PLUs, 2 errors, 1 warning (blank line: 1, ...)": the kinds found, in the
// order of TFindingKind.
std::string SummaryLine(const TCheckSummary& summary);

// Which findings a report prints, for a list with thousands of them: with ErrorsOnly no
// warning, and of each kind at most PerKind (when not negative). The summary still counts
// every finding.
struct TFindingLimits {
  bool ErrorsOnly = false;
  int PerKind = -1;
};

// Applies limits to the findings of one check, in the order they come, and keeps count of
// what a kind's limit held back.
class TFindingFilter {
 public:
  explicit TFindingFilter(TFindingLimits limits) : FLimits(limits) {}
  // Whether the finding is to be printed; counts it either way.
  bool Shows(const TFinding& finding) { return Shows(finding.Kind); }
  bool Shows(TFindingKind kind);
  // One line per kind whose limit held findings back, in the order of TFindingKind:
  // "name longer than 17 bytes: 29104 more warnings not shown". Warnings that ErrorsOnly
  // leaves out give none.
  std::vector<std::string> HeldBackLines() const;

 private:
  const TFindingLimits FLimits;
  std::array<int, kFindingKinds> FShown{}, FHeldBack{};
};
