#include "cli/Commands.h"

#include <exception>
#include <new>
#include <ostream>
#include <stdexcept>

#include "cli/PluShow.h"
#include "datasets/SdfData.h"
#include "platform/classes/FileStream.h"
#include "platform/sysutils/DecimalSeparator.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"
#include "plu/Transfer.h"
#include "settings/Settings.h"

namespace {

int Fail(std::ostream& err, const std::string& text, int status) {
  err << "kelvaro-cli: " << text << '\n';
  return status;
}

// What a failure means to a script: a file that could not be written, else a list that could
// not be read (the walks raise what the dataset raises).
int StatusOf(const std::exception& e) {
  const bool writing =
      dynamic_cast<const EFCreateError*>(&e) || dynamic_cast<const EWriteError*>(&e);
  return writing ? kExitCannotWrite : kExitCannotRead;
}

// The text the user sees: the platform's own; for memory that ran out (only a list too large
// for this machine does that), words instead of the library's name for it.
std::string TextOf(const std::exception& e) {
  const bool noMemory =
      dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e);
  return noMemory ? "not enough memory for the list" : e.what();
}

// Runs a command body; any error becomes its one line on err and its status (StatusOf, or
// status when given).
template <typename Body>
int Guarded(std::ostream& err, Body body, std::optional<int> status = {}) {
  try {
    return body();
  } catch (const std::exception& e) {
    return Fail(err, TextOf(e), status.value_or(StatusOf(e)));
  }
}

// The list named on the command line, else the configured one, looked for as the window's
// reload does (a relative path from the current directory).
TListSource ResolveList(const TListArgument& list) {
  if (list) return *list;
  const std::string path = ReadCsvPath(SettingsFilePath());
  if (!FileExists(path))
    throw EListRefused(std::string(kPluListNotFoundText) + " (the configured list \"" + path +
                       "\"; see kelvaro-cli config)");
  return {false, path};
}

// The list open with the window's settings, over the file that TListFile gives. The dataset
// closes before that file goes.
struct TOpenList {
  TOpenList(const TCliIo& io, const TListArgument& argument)
      : File(ResolveList(argument), io.In, io.MaxListBytes), Fields(SetUpPluList(List)) {
    List.SetFileName(File.FileName());
    List.Open();
  }
  TListFile File;
  TSdfDataSet List;
  TPluListFields Fields;
};

// Checks the open list and writes to out the findings that limits let through, the kinds
// they held back, and the summary (when summaryAlways, or when anything was found). out gets
// its text in blocks: the error stream is unbuffered, and a list may have many findings.
TCheckSummary ReportCheck(TOpenList& open, const TFindingLimits& limits, std::ostream& out,
                          bool summaryAlways) {
  TFindingFilter filter(limits);
  std::string block;
  const TCheckSummary summary = CheckPluList(open.List, open.Fields, [&](const TFinding& f) {
    if (!filter.Shows(f)) return;
    block += FindingLine(f) + '\n';
    if (block.size() < 65536) return;
    out << block;
    block.clear();
  });
  for (const std::string& line : filter.HeldBackLines()) block += line + '\n';
  if (summaryAlways || summary.Errors() + summary.Warnings() > 0)
    block += SummaryLine(summary) + '\n';
  out << block;
  return summary;
}

}  // namespace

int ExportCommand(const TCliIo& io, const TListArgument& list, const TExportOptions& options) {
  return Guarded(io.Err, [&] {
    {
      TOpenList open(io, list);
      if (options.Check) {
        // The list as read once: what is checked is what goes out.
        const TCheckSummary summary = ReportCheck(open, options.Limits, io.Err, false);
        if (summary.Errors() > 0)
          return Fail(io.Err, "the list has errors: PLUDAT is not written", kExitListErrors);
      }
      WritePluDat(open.List);
    }
    if (!options.Send) return kExitOk;
    const TLaunchResult started = StartTransfer();
    if (started != TLaunchResult::Started)
      return Fail(io.Err, TransferNotice(started), kExitNotSent);
    return kExitOk;
  });
}

int ShowCommand(const TCliIo& io, const TListArgument& list) {
  return Guarded(io.Err, [&] {
    TOpenList open(io, list);
    ShowPluList(open.List, open.Fields, UserDecimalSeparator(), io.Out);
    return kExitOk;
  });
}

int CheckCommand(const TCliIo& io, const TListArgument& list, const TFindingLimits& limits) {
  return Guarded(io.Err, [&] {
    TOpenList open(io, list);
    const TCheckSummary summary = ReportCheck(open, limits, io.Out, true);
    if (summary.Errors() > 0) return kExitListErrors;
    return summary.Warnings() > 0 ? kExitWarnings : kExitOk;
  });
}

int ShowConfigCommand(const TCliIo& io) {
  return Guarded(io.Err, [&] {
    io.Out << ReadCsvPath(SettingsFilePath()) << '\n';
    return kExitOk;
  });
}

int ShowConfigFileCommand(const TCliIo& io) {
  io.Out << SettingsFilePath() << '\n';
  return kExitOk;
}

int SetConfigCommand(const TCliIo& io, const std::string& csvPath) {
  return Guarded(
      io.Err,
      [&] {
        WriteCsvPath(SettingsFilePath(), csvPath);
        return kExitOk;
      },
      kExitCannotWrite);
}
