/*
 * Reads the last send's copy twice at once: the journal's thread checks it while the caller takes
 * the same bytes for its comparison. The thread announces first the send it found, then its end
 * with any error, both under FMutex and signalled by FChanged. Read needs only the first; Verdict
 * waits for the second and then compares the prints of both readings.
 */
#include "plu/LastSentReading.h"

#include <system_error>

#include "platform/classes/FileChunks.h"

namespace {

// Ends the reading of a copy larger than its send's PLUDAT: the journal's reading says so.
struct TTooLarge {};

}  // namespace

TLastSentReading::TLastSentReading(const TSendJournal& journal) : FJournal(journal) {
  try {
    FThread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    Run();
  }
}

// The thread works on this object's members, and destroying a thread still joinable would end the
// program.
TLastSentReading::~TLastSentReading() {
  if (FThread.joinable()) FThread.join();
}

void TLastSentReading::Run() {
  std::exception_ptr error;
  try {
    FJournal.ReadLastSent([this](std::string_view piece) { FJournalPrint.Add(piece); },
                          [this](const TSendEntry& sent) {
                            {
                              const std::lock_guard<std::mutex> lock(FMutex);
                              FEntry = sent;
                              FFound = true;
                            }
                            FChanged.notify_all();
                          });
  } catch (...) {
    error = std::current_exception();
  }
  {
    // Error and end are set under one lock, so whoever sees FEnded also sees the error.
    const std::lock_guard<std::mutex> lock(FMutex);
    FError = error;
    FEnded = true;
  }
  FChanged.notify_all();
}

void TLastSentReading::WaitFound() {
  std::unique_lock<std::mutex> lock(FMutex);
  // FEnded counts as well, or a journal with no send, or one that failed early, would leave the
  // caller waiting forever.
  FChanged.wait(lock, [this] { return FFound || FEnded; });
}

std::optional<TSendEntry> TLastSentReading::Read(
    const std::function<void(std::string_view)>& take,
    const std::function<void(const TSendEntry&)>& found) {
  WaitFound();
  std::optional<TSendEntry> sent;
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (!FFound) {
      if (FError) std::rethrow_exception(FError);
      return std::nullopt;  // no send to compare with
    }
    sent = FEntry;
  }
  // A negative size sets no limit. With 10 bytes recorded and pieces of 8 and 4, the second makes
  // 12 and is refused before take sees it.
  const std::uint64_t bound = sent->Send.PluDatBytes >= 0
                                  ? static_cast<std::uint64_t>(sent->Send.PluDatBytes)
                                  : UINT64_MAX;
  FOwnRead = true;
  Checked([&] {
    if (found) found(*sent);
    try {
      std::uint64_t size = 0;
      ReadFileInChunks(FJournal.CopiesFolder() + sent->Send.Copy, [&](std::string_view piece) {
        size += piece.size();
        if (size > bound) throw TTooLarge{};
        FOwnPrint.Add(piece);
        take(piece);
      });
    } catch (const TTooLarge&) {
      JournalVerdict();  // the journal refuses such a copy
      throw EPluDatFormatError("The sent PLUDAT changed while it was compared");
    }
  });
  return sent;
}

void TLastSentReading::JournalVerdict() {
  std::unique_lock<std::mutex> lock(FMutex);
  FChanged.wait(lock, [this] { return FEnded; });
  if (FError) std::rethrow_exception(FError);
}

void TLastSentReading::Verdict() {
  JournalVerdict();
  // FJournalPrint needs no lock here: JournalVerdict has seen the end, after which the journal's
  // thread adds nothing more.
  if (FOwnRead && FOwnPrint.Value() != FJournalPrint.Value())
    throw EPluDatFormatError("The sent PLUDAT changed while it was compared");
}
