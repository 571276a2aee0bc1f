// The operator's texts in both languages, in one table (Texts.cpp): every finding, status and
// error text that Kelvaro adds, each with its English and its Turkish wording under one key.
// Texts that the original design quotes ("gonder.bat bulunamadi...", "Cannot create file
// "%s". %s", the captions) are not here: they stay as they are in both languages.
//
// A text may hold the places %1 to %9, filled by Says in the order of its values. A count
// has two keys where English needs them, ...One and ...Many (Turkish writes both alike).
//
// kelvaro-cli speaks the user's language (UserLanguage, set once at its start); the window
// speaks Turkish. Nothing that scripts read is here: exit statuses, diff --tsv, the journal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/sysutils/Language.h"

enum class TText {
  // The check: its severities, where a finding is, its summary and what a limit held back.
  SeverityError,
  SeverityWarning,
  FindingAtLine,
  SummaryCounts,
  SummaryLinesOne,
  SummaryLinesMany,
  SummaryPlusOne,
  SummaryPlusMany,
  SummaryErrorsOne,
  SummaryErrorsMany,
  SummaryWarningsOne,
  SummaryWarningsMany,
  HeldBackErrorsOne,
  HeldBackErrorsMany,
  HeldBackWarningsOne,
  HeldBackWarningsMany,
  RulesText,
  // The kinds of findings: their names in the summary and their rules in --help.
  KindBlankLine,
  RuleBlankLine,
  KindSemicolonSeparated,
  RuleSemicolonSeparated,
  KindTitleLine,
  RuleTitleLine,
  KindFewFields,
  RuleFewFields,
  KindEmptyCode,
  RuleEmptyOrRepeatedCode,
  KindRepeatedCode,
  KindCodeNotWhole,
  RuleNotWhole,
  KindPriceNotWhole,
  KindFlagNotWhole,
  KindNegativePrice,
  RuleNegativePrice,
  KindTabInValue,
  RuleTabInValue,
  KindNoPlu,
  RuleNoPlu,
  KindNulByte,
  RuleNulByte,
  KindZeroPrice,
  RuleZeroPrice,
  KindEmptyName,
  RuleEmptyName,
  KindLongName,
  RuleLongName,
  KindUtf8Name,
  RuleUtf8Name,
  KindUnmappedCharacter,
  RuleUnmappedCharacter,
  // The values a finding names.
  ValueProductCode,
  ValuePrice,
  ValueFlag,
  ValueName,
  // The findings.
  FoundFewFieldsOne,
  FoundFewFieldsMany,
  FoundTabInValue,
  FoundNoValue,
  FoundNotWhole,
  FoundNegativePrice,
  FoundZeroPrice,
  FoundEmptyName,
  FoundLongName,
  FoundUtf8Name,
  FoundUnmappedOne,
  FoundUnmappedMany,
  FoundBlankLine,
  FoundSemicolons,
  FoundSemicolonsHint,
  FoundTitleLine,
  FoundRepeatedCode,
  FoundNulByteOne,
  FoundNulByteMany,
  FoundNoPlu,
  // The window's status line and its questions.
  ReloadStatus,
  SendStatus,
  PluDatNotWritten,
  JournalNotWritten,
  TransferNotFound,
  TransferNotStarted,
  TransferStarted,
  TransferSucceeded,
  TransferFailedStatus,
  TransferFailedSignal,
  TransferEndUnknown,
  TransferNotFoundHint,
  TransferNotStartedHint,
  TransferOutputHeading,
  MarkedRow,
  SendErrorsQuestion,
  Yes,
  No,
  FindLabel,
  FindPlaceholder,
  FindNotFound,
  FindWrapped,
  // A send refused, the journal's failures and the history.
  SendRefused,
  SendRefusedSince,
  JournalCannotWrite,
  JournalNoCopyKept,
  JournalKeptNoCopy,
  LastSentNotKept,
  LastSentMissing,
  LastSentDamaged,
  PluDatLineNotExported,
  HistoryPlusOne,
  HistoryPlusMany,
  HistoryNotFound,
  HistoryNoEnding,
  HistoryNotStarted,
  HistoryOk,
  HistoryFailed,
  // The diff for people (--tsv keeps its own words).
  DiffAdded,
  DiffRemoved,
  DiffPrice,
  DiffName,
  DiffFlag,
  DiffNoChanges,
  DiffChangesOne,
  DiffChangesMany,
  DiffComparedWith,
  DiffComparedWithNone,
  // kelvaro-cli's errors and notes.
  CliNoMemory,
  CliConfiguredList,
  CliListHasErrors,
  CliTransferEndUnknown,
  CliTransferFailed,
  CliTransferEnded,
  CliOutputNotWritten,
  CliStandardInput,
  CliListTooLarge,
  CliListGivesTooMuch,
  CliListNamedPipe,
  CliListDevice,
  CliListNoCopy,
  CliListUnreadable,
  // Not a text: how many there are. A new key goes above, with its row in Texts.cpp.
  Count
};

// Sets the language of the texts for the whole process. Call it once, first thing (the
// program's start), before any thread reads a text; English until then.
void SetTextLanguage(TLanguage language);
TLanguage TextLanguage();

// The text of key in language, its places unfilled.
const char* Text(TText key, TLanguage language);
// key's text in language with %1 to %9 replaced by values (in order); "%%" stands for "%".
std::string SaysIn(TLanguage language, TText key,
                   std::initializer_list<std::string_view> values = {});
// The same in the language in force (TextLanguage).
std::string Says(TText key, std::initializer_list<std::string_view> values = {});
// The One or Many key as count asks, filled with count as %1 and values after it as %2....
std::string Counted(long long count, TText one, TText many);
