// Work in pieces made on any of a few threads and used one at a time, in order, on the calling
// thread: blocks of a file read piece by piece, parsed on threads and merged in file order.
// RunOrderedWork (OrderedWork.h) is this for a number of pieces known beforehand.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

// The threads worth using for such work: the cores this process may run on, at most 8 (more
// only wait on the memory and the disk), at least 1.
unsigned DefaultWorkThreads();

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
    // Starts a helper thread running body; raises std::system_error when it cannot. Stands in
    // for std::thread's constructor, the default, where a test needs a thread that will not
    // start.
    std::function<std::thread(std::function<void()> body)> StartThread = {};
  };

  // The slots for a given number of threads: two per thread, so that every thread can make a
  // piece while those made before it wait for their turn. This bounds the memory the pieces
  // take, however many there are.
  static std::size_t SlotsFor(unsigned threads) { return 2 * std::size_t{threads}; }

  // REQUIRES: Make and Use are set.
  explicit TOrderedStream(TSetUp setUp);
  // Lets the helpers finish the piece in hand and joins them; pieces not yet used are dropped.
  ~TOrderedStream();
  TOrderedStream(const TOrderedStream&) = delete;
  TOrderedStream& operator=(const TOrderedStream&) = delete;

  // SlotsFor the threads: what the pieces hold (buffers) can be kept in the slots and reused.
  std::size_t SlotCount() const;
  // A slot free to be filled by the caller, which then hands it over. Waits for one, making and
  // using pieces meanwhile. Raises what Make raised for a piece it uses, or what Use raises;
  // the stream is then spent.
  std::size_t Free();
  // Hands a slot taken from Free over, holding the next piece: it is made, then used after
  // every piece handed before it. A helper thread starts with each piece handed after the
  // first, up to the threads wanted: the calling thread alone does a single piece. When one
  // cannot start, the work goes on with those that did, and no other is tried.
  void Hand(std::size_t slot);
  // Makes and uses every piece handed; raises as Free.
  void Finish();
  // The threads taking part so far: the calling thread and the helpers started.
  unsigned Threads() const;

 private:
  class TState;
  std::unique_ptr<TState> F;
};
