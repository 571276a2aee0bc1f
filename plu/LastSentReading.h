// The diff's reading of the last send's kept "PLUDAT" (TSendJournal::ReadLastSent) without
// waiting for its digest: the journal reads the copy and checks its digest on a thread of its
// own, while the caller reads the same file for the comparison and goes on with the list. A
// quick print of both readings (TBytesPrint) tells that they read the same bytes, so that what
// is compared is what was checked.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "plu/PluDiff.h"
#include "plu/SendJournal.h"

class TLastSentReading {
 public:
  // Starts the journal's reading (where no thread can start, it is done here and now).
  // REQUIRES: journal outlives this.
  explicit TLastSentReading(const TSendJournal& journal);
  // Waits for the journal's reading to end.
  ~TLastSentReading();
  TLastSentReading(const TLastSentReading&) = delete;
  TLastSentReading& operator=(const TLastSentReading&) = delete;

  // Hands the bytes of the last send's copy to take, in pieces, in order, read here beside the
  // journal's reading; returns the send, none when there is none. take must not act on the
  // bytes before Verdict. found, when set, gets the send before its copy is read. Raises what
  // ReadLastSent raises before its copy is read, what reading the copy raises (the journal's
  // error first), and whatever take raises.
  std::optional<TSendEntry> Read(const std::function<void(std::string_view)>& take,
                                 const std::function<void(const TSendEntry&)>& found = {});

  // Waits for the journal's reading and raises its error (the copy missing, damaged, ...);
  // else EPluDatFormatError "The sent PLUDAT changed while it was compared" when the two
  // readings did not read the same bytes.
  void Verdict();

  // Runs body; when it raises, the journal's error comes first, else body's own.
  template <typename Body>
  auto Checked(Body&& body) -> decltype(body()) {
    try {
      return body();
    } catch (...) {
      const std::exception_ptr own = std::current_exception();
      JournalVerdict();
      std::rethrow_exception(own);
    }
  }

 private:
  void Run();
  // Waits for the journal's reading and raises its error.
  void JournalVerdict();
  // Until the journal found the send (or found none, or failed).
  void WaitFound();

  const TSendJournal& FJournal;
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FFound = false, FEnded = false;  // under FMutex
  std::optional<TSendEntry> FEntry;     // set before FFound
  std::exception_ptr FError;            // set before FEnded
  TBytesPrint FJournalPrint, FOwnPrint;  // the journal's thread's, and Read's
  bool FOwnRead = false;
  std::thread FThread;
};
