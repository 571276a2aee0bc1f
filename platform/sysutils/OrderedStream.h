// Work that arrives one piece at a time on the calling thread (a file read piece by piece),
// each piece made on any of a few threads and then used in order on the calling thread: what
// RunOrderedWork (OrderedWork.h) does for a number of pieces known beforehand.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

class TOrderedStream {
 public:
  struct TSetUp {
    // Threads that make pieces, the calling thread among them; 0 takes DefaultWorkThreads().
    // With 1 the calling thread does everything and no thread is started.
    unsigned Threads = 0;
    // Makes the piece that slot holds, on any of the threads; several slots at once.
    std::function<void(std::size_t slot)> Make;
    // Uses the piece that slot holds once made: on the calling thread, in the order handed.
    std::function<void(std::size_t slot)> Use;
  };

  // REQUIRES: Make and Use are set.
  explicit TOrderedStream(TSetUp setUp);
  // Lets the helpers finish the piece in hand and joins them; pieces not yet used are dropped.
  ~TOrderedStream();
  TOrderedStream(const TOrderedStream&) = delete;
  TOrderedStream& operator=(const TOrderedStream&) = delete;

  // The slots, two per thread: what the pieces hold (buffers) can be kept in them and reused.
  std::size_t SlotCount() const;
  // A slot free to be filled by the caller, which then hands it over. Waits for one, making and
  // using pieces meanwhile. Raises what Make raised for a piece it uses, or what Use raises;
  // the stream is then spent.
  std::size_t Free();
  // Hands a slot taken from Free over, holding the next piece: it is made, then used after
  // every piece handed before it. Helper threads start as the pieces need them (when one cannot
  // start, the work goes on with those that did).
  void Hand(std::size_t slot);
  // Makes and uses every piece handed; raises as Free.
  void Finish();

 private:
  class TState;
  std::unique_ptr<TState> F;
};
