#include "cli/Commands.h"

#include <exception>
#include <functional>
#include <new>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "cli/PluShow.h"
#include "datasets/SdfData.h"
#include "platform/classes/FileChunks.h"
#include "platform/classes/FileStream.h"
#include "platform/sysutils/DecimalSeparator.h"
#include "platform/sysutils/FileUtils.h"
#include "plu/LastSentReading.h"
#include "plu/PluDiff.h"
#include "plu/PluExport.h"
#include "plu/PluList.h"
#include "plu/PluSend.h"
#include "plu/SendJournal.h"
#include "plu/Texts.h"
#include "plu/Transfer.h"
#include "settings/Settings.h"

namespace {

// Records in a chunk of the diff's reading of the list: 16 chunks of them take about 3 MB.
constexpr std::size_t kDiffChunkRecords = 2048;

int Fail(std::ostream& err, const std::string& text, int status) {
  err << "kelvaro-cli: " << text << '\n';
  return status;
}

// What a failure means to a script: a file that could not be written, else a list that could
// not be read (the walks raise what the dataset raises).
int StatusOf(const std::exception& e) {
  if (dynamic_cast<const ESendRefused*>(&e)) return kExitSendRunning;
  const bool writing =
      dynamic_cast<const EFCreateError*>(&e) || dynamic_cast<const EWriteError*>(&e);
  return writing ? kExitCannotWrite : kExitCannotRead;
}

// The text the user sees: the platform's own; for memory that ran out (only a list too large
// for this machine does that), words instead of the library's name for it.
std::string TextOf(const std::exception& e) {
  const bool noMemory =
      dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e);
  return noMemory ? Says(TText::CliNoMemory) : e.what();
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

// The encoding given on the command line, else the configured one.
TTextEncoding EncodingOf(const TEncodingArgument& given) {
  return given ? *given : ReadEncoding(SettingsFilePath());
}

// The list named on the command line, else the configured one, looked for as the window's
// reload does (a relative path from the current directory).
TListSource ResolveList(const TListArgument& list) {
  if (list) return *list;
  const std::string path = ReadCsvPath(SettingsFilePath());
  if (!FileExists(path))
    throw EListRefused(Says(TText::CliConfiguredList, {kPluListNotFoundText, path}));
  return {false, path};
}

// The list open with the window's settings, over the file that TListFile gives. The dataset
// closes before that file goes.
struct TOpenList {
  // digest: the open also takes the file's size and digest (for the send journal).
  TOpenList(const TCliIo& io, const TListArgument& argument, bool digest = false)
      : Source(ResolveList(argument)),
        File(Source, io.In, io.MaxListBytes),
        Fields(SetUpPluList(List)) {
    List.SetFileName(File.FileName());
    List.SetDigestFile(digest);
    List.Open();
  }
  // How the send journal names the list, and where it finds its bytes (a copy for standard
  // input and a pipe, which cannot be read again).
  std::string JournalName() const { return Source.StandardInput ? "-" : Source.Path; }

  const TListSource Source;
  TListFile File;
  TSdfDataSet List;
  TPluListFields Fields;
};

// The list opened on a thread of its own while the diff reads the last send's copy (each its own
// file). Its error is raised where the list is taken, so that the journal's can come first.
class TListOpening {
 public:
  TListOpening(const TCliIo& io, const TListArgument& argument) {
    const auto open = [this, &io, &argument] {
      try {
        FOpen.emplace(io, argument);
      } catch (...) {
        FError = std::current_exception();
      }
    };
    try {
      FThread = std::thread(open);
    } catch (const std::system_error&) {
      open();  // no thread to be had: open it here and now
    }
  }
  ~TListOpening() {
    if (FThread.joinable()) FThread.join();
  }
  TListOpening(const TListOpening&) = delete;
  TListOpening& operator=(const TListOpening&) = delete;

  // Waits for the open; raises its error.
  TOpenList& List() {
    if (FThread.joinable()) FThread.join();
    if (FError) std::rethrow_exception(FError);
    return *FOpen;
  }
  // Lets the list go (its memory) once it is read.
  void Close() {
    if (FThread.joinable()) FThread.join();
    FOpen.reset();
  }

 private:
  std::optional<TOpenList> FOpen;
  std::exception_ptr FError;
  std::thread FThread;
};

// Writes text to out in blocks as it grows, the rest when it goes: the error stream is
// unbuffered, and a report (a check's findings, a diff) may have a million lines.
class TBlockWriter {
 public:
  explicit TBlockWriter(std::ostream& out) : FOut(out) {}
  ~TBlockWriter() { FOut << FBlock; }
  TBlockWriter(const TBlockWriter&) = delete;
  TBlockWriter& operator=(const TBlockWriter&) = delete;
  void Add(std::string_view text) {
    if (FBlock.empty() && text.size() >= kBlock) {  // a big piece goes as it is
      FOut << text;
      return;
    }
    FBlock += text;
    if (FBlock.size() < kBlock) return;
    FOut << FBlock;
    FBlock.clear();
  }

 private:
  static constexpr std::size_t kBlock = 65536;
  std::ostream& FOut;
  std::string FBlock;
};

// Checks the open list and writes to out the findings that limits let through, the kinds
// they held back, and the summary (when summaryAlways, or when anything was found).
// Given pludat, the same reading hands it "PLUDAT"'s lines (CheckPluList's pludat).
TCheckSummary ReportCheck(TOpenList& open, const TFindingLimits& limits, std::ostream& to,
                          bool summaryAlways, TTextEncoding encoding,
                          const TPluDatPut& pludat = nullptr) {
  TFindingFilter filter(limits);
  TBlockWriter out(to);
  // The lines of what may be printed are made on the check's reading threads, end to end in
  // a block's buffer: the lines shown one after the other there go out as one piece.
  const TCheckSummary summary = CheckPluListInBlocks(
      open.List, open.Fields,
      [&](std::span<const TFindingView> found) {
        std::string_view run;
        for (const TFindingView& f : found) {
          if (!filter.Shows(f.Kind)) continue;
          if (!run.empty() && run.data() + run.size() == f.Printed.data() && !f.Printed.empty()) {
            run = std::string_view(run.data(), run.size() + f.Printed.size());
            continue;
          }
          out.Add(run);
          run = f.Printed;
          if (f.Printed.empty()) out.Add(FindingLine({f.Line, f.Kind, std::string(f.Text)}) + '\n');
        }
        out.Add(run);
      },
      [&limits](const TFinding& f) {
        return !limits.ErrorsOnly || IsError(f.Kind) ? FindingLine(f) + '\n' : std::string();
      },
      pludat, encoding);
  for (const std::string& line : filter.HeldBackLines()) out.Add(line + '\n');
  if (summaryAlways || summary.Errors() + summary.Warnings() > 0)
    out.Add(SummaryLine(summary) + '\n');
  return summary;
}

// Says on err the journal's failures from the first'th on; returns how many there are.
std::size_t ReportJournalErrors(std::ostream& err, const TPluSend& transfer, std::size_t first) {
  const std::vector<std::string>& errors = transfer.JournalErrors();
  for (std::size_t i = first; i < errors.size(); ++i) err << "kelvaro-cli: " << errors[i] << '\n';
  return errors.size();
}

// Waits for "gonder.bat" and says how it ended, as the journal has it, after the journal's
// failures from the reported'th on.
int WaitForTransfer(const TCliIo& io, TPluSend& transfer, std::size_t reported) {
  transfer.Wait();
  ReportJournalErrors(io.Err, transfer, reported);
  const std::optional<TSendEnding> ending = SendEndingOf("", transfer.Report());
  if (!ending) return Fail(io.Err, Says(TText::CliTransferEndUnknown), kExitTransferFailed);
  if (ending->ExitStatus != 0)
    return Fail(io.Err, Says(TText::CliTransferFailed, {std::to_string(ending->ExitStatus)}),
                kExitTransferFailed);
  io.Out << Says(TText::CliTransferEnded) << '\n';
  return kExitOk;
}

}  // namespace

int ExportCommand(const TCliIo& io, const TListArgument& list, const TExportOptions& options) {
  return Guarded(io.Err, [&] {
    TPluSend transfer;
    TLaunchResult started = TLaunchResult::NotFound;
    const TTextEncoding encoding = EncodingOf(options.Encoding);
    {
      // A send records the list's digest, taken from the one reading of its bytes.
      TOpenList open(io, list, options.Send);
      TSendFacts facts;
      facts.ListPath = open.JournalName();
      if (options.Check && options.Send) {
        // The list as read once, for the check and for PLUDAT: what is checked is what goes
        // out, and a list with errors writes and sends nothing.
        const std::optional<TLaunchResult> sent =
            transfer.SendChecked(open.List, facts, [&](const TPluDatPut& pludat) {
              return ReportCheck(open, options.Limits, io.Err, false, encoding, pludat);
            });
        if (!sent) return Fail(io.Err, Says(TText::CliListHasErrors), kExitListErrors);
        started = *sent;
      } else if (options.Check) {
        // The list as read once: what is checked is what goes out.
        const TCheckSummary summary = ReportCheck(open, options.Limits, io.Err, false, encoding);
        if (summary.Errors() > 0)
          return Fail(io.Err, Says(TText::CliListHasErrors), kExitListErrors);
        ExportPluDat(open.List, "PLUDAT", encoding);
        return kExitOk;
      } else {
        // What was read goes out, as ever, but a list cut by a NUL is never cut silently.
        const std::optional<TFinding> nul = NulByteFinding(open.List);
        const auto sayNul = [&] {
          if (nul) io.Err << "kelvaro-cli: " << FindingLine(*nul) << '\n';
        };
        if (!options.Send) {
          ExportPluDat(open.List, "PLUDAT", encoding);
          sayNul();
          return kExitOk;
        }
        // The send checks the list for the journal's counts in the same reading that makes
        // PLUDAT, and takes the list's digest from the open's reading of its bytes.
        started = transfer.Send(open.List, open.Fields, facts, std::nullopt, encoding);
        sayNul();
      }
    }
    const std::size_t reported = ReportJournalErrors(io.Err, transfer, 0);
    if (started != TLaunchResult::Started)
      return Fail(io.Err, TransferNotice(started), kExitNotSent);
    return options.Wait ? WaitForTransfer(io, transfer, reported) : kExitOk;
  });
}

int HistoryCommand(const TCliIo& io, std::size_t count) {
  return Guarded(io.Err, [&] {
    TBlockWriter out(io.Out);
    for (const TSendEntry& entry : TSendJournal().RecentSends(count))
      out.Add(HistoryLine(entry) + '\n');
    return kExitOk;
  });
}

int DiffCommand(const TCliIo& io, const TListArgument& list, bool tsv,
                const TEncodingArgument& encoding) {
  return Guarded(io.Err, [&] {
    const TTextEncoding as = EncodingOf(encoding);
    // Neither file is held whole: the sent copy is indexed as it is read (the list opened
    // meanwhile) and the list's PLUDAT compared against it as it is made, while the journal
    // checks the copy's digest beside them; nothing is shown before it has. The journal's
    // errors come first, then the copy's, then the list's.
    const TSendJournal journal;
    TLastSentReading sent(journal);
    TListOpening opening(io, list);
    TPluDiff diff;
    std::exception_ptr notAsWritten;
    const std::optional<TSendEntry> last = sent.Read(
        [&](std::string_view piece) {
          if (notAsWritten) return;
          try {
            diff.AddSent(piece);
          } catch (const EPluDatFormatError&) {
            notAsWritten = std::current_exception();  // said once the copy is known undamaged
          }
        },
        [&diff](const TSendEntry& entry) {
          if (entry.Send.PluDatBytes > 0)
            diff.ExpectSent(static_cast<std::uint64_t>(entry.Send.PluDatBytes));
        });
    if (notAsWritten) {
      sent.Verdict();
      std::rethrow_exception(notAsWritten);
    }
    sent.Checked([&] { diff.EndSent(); });
    sent.Checked([&] {
      TOpenList& open = opening.List();
      // Smaller chunks than the export's: the diff's index lies beside the list.
      TRecordReadOptions reading;
      reading.ChunkRecords = kDiffChunkRecords;
      MakePluDat(
          open.List, [&diff](std::string_view piece) { diff.AddNext(piece); }, reading, as);
      diff.EndNext();
    });
    opening.Close();
    sent.Verdict();
    const std::vector<TPluChange> changes =
        diff.Finish([&](const std::function<void(std::string_view)>& take) {
          if (last) ReadFileInChunks(journal.CopiesFolder() + last->Send.Copy, take);
        });
    TBlockWriter out(io.Out);
    if (!tsv)
      out.Add(last ? Says(TText::DiffComparedWith, {HistoryLine(*last)}) + '\n'
                   : Says(TText::DiffComparedWithNone) + '\n');
    for (const TPluChange& change : changes)
      out.Add(tsv ? ChangeTsvLine(change) : ChangeLine(change) + '\n');
    if (!tsv) out.Add(DiffSummaryLine(changes) + '\n');
    return changes.empty() ? kExitOk : kExitChanges;
  });
}

int ShowCommand(const TCliIo& io, const TListArgument& list) {
  return Guarded(io.Err, [&] {
    TOpenList open(io, list);
    ShowPluList(open.List, open.Fields, UserDecimalSeparator(), io.Out);
    return kExitOk;
  });
}

int CheckCommand(const TCliIo& io, const TListArgument& list, const TFindingLimits& limits,
                 const TEncodingArgument& encoding) {
  return Guarded(io.Err, [&] {
    const TTextEncoding as = EncodingOf(encoding);
    TOpenList open(io, list);
    const TCheckSummary summary = ReportCheck(open, limits, io.Out, true, as);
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

int ShowEncodingCommand(const TCliIo& io) {
  return Guarded(io.Err, [&] {
    io.Out << TextEncodingName(ReadEncoding(SettingsFilePath())) << '\n';
    return kExitOk;
  });
}

int SetEncodingCommand(const TCliIo& io, TTextEncoding encoding) {
  return Guarded(
      io.Err,
      [&] {
        WriteEncoding(SettingsFilePath(), encoding);
        return kExitOk;
      },
      kExitCannotWrite);
}
