// Work in numbered pieces that may be made on several threads at once but must be used one at
// a time and in order on the calling thread: chunks of records formatted on a few threads and
// written in order by one. A TOrderedStream handed the pieces in order.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

#include "platform/sysutils/OrderedStream.h"

struct TOrderedWork {
  std::size_t Pieces = 0;
  // Threads that make pieces, the calling thread among them; 0 takes DefaultWorkThreads(). With
  // 1 the calling thread does everything and no thread is started.
  unsigned Threads = 0;
  // Makes piece `piece` into slot `slot`, on any of the threads. Slots are 0 to SlotCount - 1;
  // a slot is handed to Make only once Use is done with the piece it held, so what it holds
  // (a buffer) can be kept and reused.
  std::function<void(std::size_t piece, std::size_t slot)> Make;
  // Uses piece `piece` from slot `slot`: on the calling thread, pieces 0, 1, 2, ... in order.
  std::function<void(std::size_t piece, std::size_t slot)> Use;
  // Starts a helper thread running body; raises std::system_error when it cannot. Stands in for
  // std::thread's constructor, the default, where a test needs a thread that will not start.
  std::function<std::thread(std::function<void()> body)> StartThread;

  // The slots for a given number of threads (TOrderedStream::SlotsFor): two per thread.
  static std::size_t SlotCount(unsigned threads) { return TOrderedStream::SlotsFor(threads); }
};

// Makes and uses every piece of work. Starts up to work.Threads - 1 helper threads; when one
// cannot start it goes on with those that did (with none, the calling thread makes every
// piece). Returns once every piece is used and every helper has ended. The first error in the
// pieces' order, raised by Make (on any thread) or by Use, stops the work: the pieces before it
// are used, none after it, the helpers end, and the error is raised from here. Returns the
// threads that took part.
// REQUIRES: Make and Use are set; Make may run on several threads at once for different slots.
unsigned RunOrderedWork(const TOrderedWork& work);
